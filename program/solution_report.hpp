// The one-time report of the first perfect chromosome of a program start: its
// fitness cases and its expression tree go to the report file, and the user is
// asked whether to go on.
#pragma once

#include <array>
#include <istream>
#include <ostream>
#include <string>

#include "blockworld/fitness_cases.hpp"
#include "evaluation/scoring.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

// The top "=", the inner "=" beside gene 2's root, then every level of genes
// 0 and 1.
inline constexpr int tree_drawing_lines = grid_levels + 2;

// The three gene trees joined by "=" as =(=(gene 0, gene 1), gene 2), drawn
// level by level, one line per level, symbols side by side.
[[nodiscard]] std::array<std::string, tree_drawing_lines> draw_expression_tree(
    chromosome_grids grids);

enum class user_answer { go_on, quit };

// Streams the solution report and its question use.
struct solution_channel {
  std::ostream& report;
  std::istream& input;
  std::ostream& console;
};

// Acts only when the best fitness is exactly the maximum and no solution has
// been reported yet in this program start: writes the report, asks the
// question and reads one non-blank character. "n" or "N" asks the program to
// end; any other character, or no input at all, lets it go on.
user_answer report_solution(const fitness_scores& scores, chromosome_grids best_grids,
                            const case_worlds& cases, bool& solution_reported,
                            const solution_channel& channel);

}  // namespace stackgep
