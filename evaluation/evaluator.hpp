// Evaluating the population of a pass: its fitness cases are drawn and every
// chromosome is scored on them, in one of two ways that give the same values.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "blockworld/fitness_cases.hpp"
#include "chromosome/population.hpp"
#include "evaluation/scoring.hpp"
#include "expression/expression_grid.hpp"
#include "random/generator.hpp"

namespace stackgep {

// `exact` expresses every gene into its grids and runs the interpreter on
// every chromosome and case (evaluation/population_run.hpp); `tabled` looks up
// what each gene does to each case's stack state in a cache filled by that
// same interpreter (evaluation/outcome_table/).
enum class evaluation_mode { tabled, exact };

class outcome_scorer;

// Evaluates the populations of one experiment in one mode, with the areas of
// that mode only, allocated once.
class population_evaluator {
 public:
  population_evaluator(evaluation_mode mode, const experiment& e);
  ~population_evaluator();
  population_evaluator(const population_evaluator&) = delete;
  population_evaluator& operator=(const population_evaluator&) = delete;

  // Draws the pass's fitness cases into `cases` and scores every chromosome
  // of `population` on them into `scores`. Returns the expression grids of
  // the best chromosome, which hold it only when the mode is exact, or when
  // it is a solution and `solution_grids_wanted` (a program reports only its
  // first solution, and a run goes on after it: later solutions' grids are
  // not written).
  chromosome_grids evaluate(random_generator& random, const population_store& population,
                            case_worlds& cases, fitness_scores& scores,
                            bool solution_grids_wanted = true);

 private:
  struct exact_areas;

  evaluation_mode mode_;
  experiment experiment_;
  grid_shape shape_;
  std::unique_ptr<exact_areas> exact_;
  std::unique_ptr<outcome_scorer> outcomes_;
  std::vector<std::uint8_t> case_states_;
  std::vector<char> best_grids_;
};

}  // namespace stackgep
