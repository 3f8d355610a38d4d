/*
 * Scores a population on freshly drawn cases by one of two paths fixed at construction. The exact
 * path expresses genes into grids, splits out their loops, runs them on the cases and scores the
 * resulting stacks. The tabled path reduces each case to a state number and hands genes and states
 * to the outcome scorer, so grids are made only for a reported solution.
 */
#include "evaluation/evaluator.hpp"

#include "evaluation/outcome_table/outcome_scoring.hpp"
#include "evaluation/population_run.hpp"
#include "expression/do_until.hpp"

namespace stackgep {

// The grids of every gene and their case copies.
struct population_evaluator::exact_areas {
  explicit exact_areas(const experiment& e) : expression(e), do_until(e), copies(e) {}

  expression_areas expression;
  do_until_areas do_until;
  case_copies copies;
};

// Only the chosen mode's areas are allocated; the other pointer stays null, so evaluate() must
// branch on mode_ before dereferencing either.
population_evaluator::population_evaluator(evaluation_mode mode, const experiment& e)
    : mode_(mode),
      experiment_(e),
      shape_(e.head),
      exact_(mode == evaluation_mode::exact ? std::make_unique<exact_areas>(e) : nullptr),
      outcomes_(mode == evaluation_mode::tabled ? std::make_unique<outcome_scorer>(e) : nullptr),
      case_states_(static_cast<std::size_t>(e.case_count)),
      best_grids_(static_cast<std::size_t>(e.genes * shape_.cells), empty_cell) {}

// Defined here because the unique_ptr members need the complete types to delete them.
population_evaluator::~population_evaluator() = default;

chromosome_grids population_evaluator::evaluate(random_generator& random,
                                                const population_store& population,
                                                case_worlds& cases, fitness_scores& scores,
                                                bool solution_grids_wanted) {
  const experiment& e = experiment_;
  const auto chromosome_cells = static_cast<std::size_t>(e.genes * shape_.cells);
  if (mode_ == evaluation_mode::exact) {
    exact_areas& areas = *exact_;
    express_population(population, e, areas.expression);
    decompose_population(areas.expression, areas.do_until);
    draw_fitness_cases(random, cases);
    execute_population(areas.expression, areas.do_until, cases, e, areas.copies);
    score_population(areas.copies.result_stacks, e.case_count, scores);
    return chromosome_grids(
        areas.expression.expression_grid.data() + e.gene_index(scores.best_index, 0) * shape_.cells,
        chromosome_cells);
  }
  draw_fitness_cases(random, cases);
  states_of_cases(cases, case_states_);
  outcomes_->score(population, case_states_, scores);
  // Only the solution report reads the grids, and only of a solution.
  if (solution_grids_wanted && is_solution(scores.best_fitness, e)) {
    // Gene j fills cells from j * shape_.cells on: with 16 cells a gene, gene 2 starts at cell 32.
    for (int j = 0; j < e.genes; ++j) {
      translate_gene(
          population.gene(scores.best_index, j), shape_,
          grid_view(best_grids_.data() + j * shape_.cells, static_cast<std::size_t>(shape_.cells)));
    }
  }
  // Without a translation in this call, these are still the initial empty cells or an earlier
  // solution's grids.
  return best_grids_;
}

}  // namespace stackgep
