// The one-time report of the first perfect chromosome of a program start: its
// fitness cases and its expression tree go to the report file, and the user is
// asked whether to go on.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "blockworld/fitness_cases.hpp"
#include "evaluation/scoring.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

// The genes' trees joined by "=" from the left, =(=(gene 0, gene 1), gene 2)
// for three genes, drawn level by level, one line per level of the joined
// tree, symbols side by side: genes + head lines (7 in the classic
// experiment), some of them empty. `grids` holds the genes' grids one after
// another.
[[nodiscard]] std::vector<std::string> draw_expression_tree(chromosome_grids grids, int genes,
                                                            grid_shape shape);

enum class user_answer { go_on, quit };

// Streams the solution report and its question use.
struct solution_channel {
  std::ostream& report;
  std::istream& input;
  std::ostream& console;
};

// Acts only when the best fitness is a solution (the maximum fitness) and no
// solution has been reported yet in this program start: writes the report,
// asks the question and reads one non-blank character. "n" or "N" asks the
// program to end; any other character, or no input at all, lets it go on.
user_answer report_solution(const fitness_scores& scores, chromosome_grids best_grids,
                            const case_worlds& cases, bool& solution_reported,
                            const solution_channel& channel, const experiment& e);

}  // namespace stackgep
