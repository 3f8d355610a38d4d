// The report file: appended to, created when absent, and a failure to open
// it told on the console without stopping the program; and the notice that
// the report gets when a run dies out.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

#include "program/watched_output.hpp"

namespace stackgep {

// Writes the console line "Unable to open <name> for appending.".
void tell_unable_to_open(const std::string& file_name, std::ostream& console);

// Opens `file_name` for appending as a text file. When the stream fails to
// open, the console gets the "Unable to open" line and the returned stream
// stays failed, so every later write to it is lost.
std::ofstream open_report_file(const std::string& file_name, std::ostream& console);

// The report file of a program start. When it cannot be opened every write to
// it is lost without a word, as the program defines; once opened, a write,
// flush or close that fails is remembered.
class report_file {
 public:
  // Opens `file_name` for appending as a text file, created when absent.
  explicit report_file(const std::string& file_name);
  report_file(const report_file&) = delete;
  report_file& operator=(const report_file&) = delete;

  [[nodiscard]] bool is_open() const noexcept { return file_.is_open(); }
  [[nodiscard]] std::ostream& stream() noexcept { return stream_; }
  // Flushes and closes the file, remembering a failure to do so; later
  // writes are lost.
  void close();
  // Whether a write to the opened file, or its close, failed.
  [[nodiscard]] bool failed() const noexcept { return watch_.failed(); }
  [[nodiscard]] const std::string& reason() const noexcept { return watch_.reason(); }

 private:
  std::filebuf file_;
  watched_buffer watch_;
  std::ostream stream_;
};

// Every fresh population of a program start opens the report file once more
// and writes nothing: the file is created when absent, and a failure to open
// it is told on the console again.
void reopen_report_file(const std::string& file_name, std::ostream& console);

// The notice of a run that died out, then an empty line.
void write_extinction_notice(std::ostream& report);

}  // namespace stackgep
