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

std::filesystem::path golden_file(const std::string& folder, const std::string& name);

using stackgep::testing::first_difference;
using stackgep::testing::lines_of;
using stackgep::testing::read_file;
using stackgep::testing::scratch_folder;

}  // namespace stackgep::lab::testing
