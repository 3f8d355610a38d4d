/*
 * Gives the engine a file name to append to and moves what it wrote to the user's target in
 * commit(). The constructor uses the temporary file that file_ keeps beside the target when there
 * is one, and otherwise makes a scratch file; commit() tells the two cases apart by whether
 * scratch_ is set.
 */
#include "tools/lab/report_output.hpp"

#include <sys/stat.h>

#include <cstring>
#include <system_error>

namespace stackgep::lab {

report_output::report_output(const output_target& target, std::ostream& standard_output)
    : file_(target, standard_output, output_file::start::with_existing_content) {
  if (const std::optional<std::string> beside = file_.temporary_path()) {
    file_name_ = *beside;
    return;
  }
  try {
    scratch_ = std::make_unique<temporary_file>(std::filesystem::temp_directory_path(),
                                                "stackgep-lab-report", S_IRUSR | S_IWUSR);
  } catch (const std::system_error& error) {
    throw io_error(target.option +
                   ": cannot make a scratch file for the report: " + error.code().message());
  }
  file_name_ = scratch_->path();
}

std::string report_output::as_given(const std::string& line) const {
  std::string given = line;
  // The search resumes behind the inserted argument, so an argument that itself contains
  // file_name_ is not replaced again.
  for (std::size_t at = given.find(file_name_); at != std::string::npos;
       at = given.find(file_name_, at + file_.target().argument.size())) {
    given.replace(at, file_name_.size(), file_.target().argument);
  }
  return given;
}

void report_output::commit() {
  if (scratch_) {
    if (const int error = copy_content(scratch_->descriptor(), file_.stream()); error != 0) {
      throw io_error(file_.target().option +
                     ": reading the scratch file of the report failed: " + std::strerror(error));
    }
  }
  file_.commit();
}

}  // namespace stackgep::lab
