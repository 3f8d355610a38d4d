// Opening the report file: appended to, created when absent, and a failure
// told on the console without stopping the program; and the notice that the
// report gets when a run dies out.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

namespace stackgep {

// Opens `file_name` for appending as a text file. When the stream fails to
// open, the console gets the line "Unable to open <name> for appending." and
// the returned stream stays failed, so every later write to it is lost.
std::ofstream open_report_file(const std::string& file_name, std::ostream& console);

// Every fresh population of a program start opens the report file once more
// and writes nothing: the file is created when absent, and a failure to open
// it is told on the console again.
void reopen_report_file(const std::string& file_name, std::ostream& console);

// The notice of a run that died out, then an empty line.
void write_extinction_notice(std::ostream& report);

}  // namespace stackgep
