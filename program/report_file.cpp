#include "program/report_file.hpp"

namespace stackgep {

std::ofstream open_report_file(const std::string& file_name, std::ostream& console) {
  std::ofstream report(file_name, std::ios::out | std::ios::app);
  if (!report) {
    console << "Unable to open " << file_name << " for appending." << '\n' << std::flush;
  }
  return report;
}

}  // namespace stackgep
