#include "lab_run.hpp"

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

std::filesystem::path golden_file(const std::string& folder, const std::string& name) {
  return std::filesystem::path(STACKGEP_GOLDEN) / folder / name;
}

}  // namespace stackgep::lab::testing
