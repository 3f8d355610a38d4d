// Opening the report file: appended to, created when absent, and a failure
// told on the console without stopping the program.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

namespace stackgep {

// Opens `file_name` for appending as a text file. When the stream fails to
// open, the console gets the line "Unable to open <name> for appending." and
// the returned stream stays failed, so every later write to it is lost.
std::ofstream open_report_file(const std::string& file_name, std::ostream& console);

}  // namespace stackgep
