// Output files that appear whole or not at all.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace stackgep::lab {

// Writes to a temporary file beside the target and renames it onto the target
// on commit, so a failure or an interruption never leaves half a file under
// the target's name. Created before the long work starts, so an unwritable
// target is reported before any time is spent.
class output_file {
 public:
  // Throws usage_error naming `option` when the temporary file cannot be made.
  output_file(std::filesystem::path target, std::string_view option);
  ~output_file();
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  [[nodiscard]] std::ostream& stream() noexcept { return stream_; }

  // Flushes, closes and renames onto the target; throws usage_error when any
  // of these fails, removing the temporary file.
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::string option_;
  std::ofstream stream_;
  bool committed_ = false;
};

}  // namespace stackgep::lab
