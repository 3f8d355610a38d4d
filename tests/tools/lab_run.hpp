// Runs stackgep-lab's entry in-process with an argument vector, capturing
// both streams, in a scratch folder for the files it writes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.hpp"

namespace stackgep::lab::testing {

struct lab_run {
  int exit_code = -1;
  std::string output;
  std::string error;
};

lab_run run_tool(const std::vector<std::string>& arguments);

// A fresh folder, removed with everything in it afterwards.
class scratch_folder {
 public:
  scratch_folder();
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;

  [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
  // Names of the files in the folder, sorted.
  [[nodiscard]] std::vector<std::string> listing() const;

 private:
  std::filesystem::path path_;
};

std::filesystem::path golden_file(const std::string& folder, const std::string& name);

using stackgep::testing::first_difference;
using stackgep::testing::lines_of;
using stackgep::testing::read_file;

}  // namespace stackgep::lab::testing
