#include "lab_run.hpp"

#include <sstream>

#include "chromosome/symbols.hpp"

#include "tools/lab/lab.hpp"

namespace stackgep::lab::testing {

lab_run run_tool(const std::vector<std::string>& arguments) {
  return run_tool(arguments, "");
}

lab_run run_tool(const std::vector<std::string>& arguments, const std::string& input) {
  std::istringstream input_stream(input);
  std::ostringstream output;
  std::ostringstream error;
  lab_run run;
  run.exit_code = run_lab(arguments, {output, error, &input_stream});
  run.output = output.str();
  run.error = error.str();
  return run;
}

std::filesystem::path golden_file(const std::string& folder, const std::string& name) {
  return std::filesystem::path(STACKGEP_GOLDEN) / folder / name;
}

chromosome_symbols random_chromosome(std::mt19937& rng) {
  static const std::string head_symbols = "NRCAAutp";
  static const std::string tail_symbols = "utp";
  chromosome_symbols chromosome{};
  for (int p = 0; p < chromosome_length; ++p) {
    const std::string& from = p % gene_length < head_length ? head_symbols : tail_symbols;
    chromosome[static_cast<std::size_t>(p)] =
        from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  }
  return chromosome;
}

std::vector<chromosome_symbols> recorded_chromosomes(const std::string& folder) {
  // A trace line: run, generation, fitness values, best index, the codes of
  // the whole population, outcome.
  std::vector<chromosome_symbols> chromosomes;
  for (const std::string& line : lines_of(read_file(golden_file(folder, "trace.txt")))) {
    std::istringstream fields(line);
    std::string skipped;
    std::string codes;
    fields >> skipped >> skipped >> skipped >> skipped >> codes;
    for (std::size_t first = 0; first + chromosome_length <= codes.size();
         first += chromosome_length) {
      chromosome_symbols chromosome{};
      for (int p = 0; p < chromosome_length; ++p) {
        symbol_of_code(codes[first + static_cast<std::size_t>(p)] - '0',
                       chromosome[static_cast<std::size_t>(p)]);
      }
      chromosomes.push_back(chromosome);
    }
  }
  return chromosomes;
}

}  // namespace stackgep::lab::testing
