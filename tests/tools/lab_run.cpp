#include "lab_run.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "tools/lab/lab.hpp"

namespace stackgep::lab::testing {

lab_run run_tool(const std::vector<std::string>& arguments) {
  std::ostringstream output;
  std::ostringstream error;
  lab_run run;
  run.exit_code = run_lab(arguments, {output, error});
  run.output = output.str();
  run.error = error.str();
  return run;
}

scratch_folder::scratch_folder() {
  std::random_device entropy;
  path_ = std::filesystem::temp_directory_path() /
          ("stackgep-lab-test-" + std::to_string(entropy()) + std::to_string(entropy()));
  std::filesystem::create_directories(path_);
}

scratch_folder::~scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> scratch_folder::listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path golden_file(const std::string& folder, const std::string& name) {
  return std::filesystem::path(STACKGEP_GOLDEN) / folder / name;
}

}  // namespace stackgep::lab::testing
