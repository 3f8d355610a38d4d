/*
 * Report writes pass from an ostream through a watched buffer into a file buffer, so the first
 * write, flush or close that fails leaves its reason behind.
 */
#include "program/report_file.hpp"

#include <cerrno>

namespace stackgep {

void tell_unable_to_open(const std::string& file_name, std::ostream& console) {
  console << "Unable to open " << file_name << " for appending." << '\n' << std::flush;
}

std::ofstream open_report_file(const std::string& file_name, std::ostream& console) {
  std::ofstream report(file_name, std::ios::out | std::ios::app);
  if (!report) {
    tell_unable_to_open(file_name, console);
  }
  return report;
}

// The stream starts without a buffer and therefore bad; attaching the watched buffer with rdbuf
// also clears that state.
report_file::report_file(const std::string& file_name) : watch_(&file_), stream_(nullptr) {
  if (file_.open(file_name, std::ios::out | std::ios::app) != nullptr) {
    stream_.rdbuf(&watch_);
  } else {
    // A stream without a buffer is failed from the start: every write is lost.
    stream_.setstate(std::ios::badbit);
  }
}

void report_file::close() {
  if (!file_.is_open()) {
    return;
  }
  // Goes through the watched buffer, so a failed flush is recorded before the close and its reason
  // is kept.
  stream_.flush();
  errno = 0;
  if (file_.close() == nullptr) {
    watch_.record_failure(errno);
  }
  // Later writes stop at the stream, so they record no failure.
  stream_.setstate(std::ios::badbit);
}

void reopen_report_file(const std::string& file_name, std::ostream& console) {
  const std::ofstream reopened = open_report_file(file_name, console);
}

void write_extinction_notice(std::ostream& report) {
  // As Windows-1252 bytes whatever this file's encoding.
  report << "Popula\xE7\xE3o exclu\xED"
            "da!"
         << '\n'
         << '\n'
         << std::flush;
}

}  // namespace stackgep
