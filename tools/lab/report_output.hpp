// The report file of a replayed program start. The engine appends to a file
// it opens by name, again at every fresh population, so it is handed a file of
// the tool's own: for a regular report, the new version beside it, begun with
// the old bytes and renamed onto it when the start is over; for standard
// output, a device or a FIFO, a scratch file whose bytes go there at the end.
// Either way an interrupted replay leaves the report as it was.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "tools/lab/output_file.hpp"

namespace stackgep::lab {

class report_output {
 public:
  // Throws usage_error or io_error as output_file does.
  report_output(const output_target& target, std::ostream& standard_output);

  // The name the engine appends to.
  [[nodiscard]] const std::string& file_name() const noexcept { return file_name_; }

  // A console line of the engine about the file, naming it as the user did.
  [[nodiscard]] std::string as_given(const std::string& line) const;

  // Throws io_error naming the report and the reason.
  void commit();

 private:
  output_file file_;
  std::unique_ptr<temporary_file> scratch_;
  std::string file_name_;
};

}  // namespace stackgep::lab
