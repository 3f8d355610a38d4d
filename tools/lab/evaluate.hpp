// Trying a chromosome by hand: its expression tree as the report file draws
// it, and what it leaves on each starting stack.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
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
  std::vector<std::string> tree;
  std::vector<case_result> cases;
  int fitness = 0;
};

[[nodiscard]] chromosome_evaluation evaluate_chromosome(chromosome_symbols chromosome,
                                                        const std::vector<stack_cells>& starts,
                                                        const experiment& e);

// The starting stacks that the first generation of the program start whose
// clock read `seed` is scored on (ten in the classic experiment).
[[nodiscard]] std::vector<stack_cells> first_generation_cases(std::uint32_t seed,
                                                              const experiment& e);

// The tree under "Expression Tree: " as in the report file, then one line per
// case and the fitness; for other settings than the classic ones, a first
// line naming those that differ.
[[nodiscard]] std::string evaluation_text(const chromosome_evaluation& evaluation,
                                          const experiment& e);

// {"tree": [...], "cases": [{"start", "final", "failed", "points"}...],
// "fitness": n, "settings": {...}, "seed": the clock seed of the cases or
// null}, ended by a line feed.
[[nodiscard]] std::string evaluation_json(const chromosome_evaluation& evaluation,
                                          const experiment& e, std::optional<std::uint32_t> seed);
// The tree, cases and fitness alone.
[[nodiscard]] nlohmann::ordered_json evaluation_object(const chromosome_evaluation& evaluation);

}  // namespace stackgep::lab
