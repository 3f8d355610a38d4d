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

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path golden_file(const std::string& folder, const std::string& name) {
  return std::filesystem::path(STACKGEP_GOLDEN) / folder / name;
}

std::string first_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) {
    return "";
  }
  const auto [at_expected, at_actual] =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto at = static_cast<std::size_t>(at_expected - expected.begin());
  const auto line = 1 + std::count(expected.begin(), at_expected, '\n');
  const std::size_t from = at < 40 ? 0 : at - 40;
  std::ostringstream message;
  message << "first difference at byte " << at << " (line " << line << "); expected "
          << expected.size() << " bytes, got " << actual.size() << "\n  expected: ..."
          << expected.substr(from, 100) << "\n  actual:   ..."
          << actual.substr(std::min(from, actual.size()), 100);
  return message.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace stackgep::lab::testing
