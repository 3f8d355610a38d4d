#include "program/report_file.hpp"

namespace stackgep {

std::ofstream open_report_file(const std::string& file_name, std::ostream& console) {
  std::ofstream report(file_name, std::ios::out | std::ios::app);
  if (!report) {
    console << "Unable to open " << file_name << " for appending." << '\n' << std::flush;
  }
  return report;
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
