// Trying a chromosome by hand: its expression tree as the report file draws
// it, and what it leaves on each starting stack.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "evaluation/single_run.hpp"
#include "evolution/run_records.hpp"
#include "program/solution_report.hpp"

namespace stackgep::lab {

struct case_result {
  stack_cells start{};
  case_outcome outcome;
  int points = 0;
};

struct chromosome_evaluation {
  std::array<std::string, tree_drawing_lines> tree;
  std::vector<case_result> cases;
  int fitness = 0;
};

[[nodiscard]] chromosome_evaluation evaluate_chromosome(const chromosome_symbols& chromosome,
                                                        const std::vector<stack_cells>& starts);

// The ten starting stacks that the first generation of the program start
// whose clock read `seed` is scored on.
[[nodiscard]] std::vector<stack_cells> first_generation_cases(std::uint32_t seed);

// The tree under "Expression Tree: " as in the report file, then one line per
// case and the fitness.
[[nodiscard]] std::string evaluation_text(const chromosome_evaluation& evaluation);

// {"tree": [...], "cases": [{"start", "final", "failed", "points"}...],
// "fitness": n}, ended by a line feed.
[[nodiscard]] std::string evaluation_json(const chromosome_evaluation& evaluation);
[[nodiscard]] nlohmann::ordered_json evaluation_object(const chromosome_evaluation& evaluation);

}  // namespace stackgep::lab
