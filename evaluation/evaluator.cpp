#include "evaluation/evaluator.hpp"

#include "evaluation/outcome_table/outcome_cache.hpp"
#include "evaluation/outcome_table/outcome_scoring.hpp"
#include "evaluation/population_run.hpp"
#include "expression/do_until.hpp"

namespace stackgep {

// The grids of every gene and their case copies.
struct population_evaluator::exact_areas {
  expression_areas expression;
  do_until_areas do_until;
  case_copies copies;
};

population_evaluator::population_evaluator(evaluation_mode mode)
    : mode_(mode),
      exact_(mode == evaluation_mode::exact ? std::make_unique<exact_areas>() : nullptr),
      outcomes_(mode == evaluation_mode::tabled ? std::make_unique<gene_outcome_cache>()
                                                : nullptr) {}

population_evaluator::~population_evaluator() = default;

chromosome_grids population_evaluator::evaluate(random_generator& random,
                                                const population_store& population,
                                                case_worlds& cases, fitness_scores& scores) {
  if (mode_ == evaluation_mode::exact) {
    exact_areas& areas = *exact_;
    express_population(population, areas.expression);
    decompose_population(areas.expression, areas.do_until);
    draw_fitness_cases(random, cases);
    copy_for_cases(areas.expression, areas.do_until, cases, areas.copies);
    execute_population(areas.expression, areas.do_until, areas.copies);
    score_population(areas.copies.result_stacks, scores);
    return chromosome_grids(
        areas.expression.expression_grid.data() + gene_index(scores.best_index, 0) * grid_cells,
        gene_count * grid_cells);
  }
  draw_fitness_cases(random, cases);
  score_population_by_outcomes(population, states_of_cases(cases), *outcomes_, scores);
  // Only the solution report reads the grids, and only of a perfect chromosome.
  if (scores.best_fitness == static_cast<double>(max_fitness)) {
    for (int j = 0; j < gene_count; ++j) {
      translate_gene(population.gene(scores.best_index, j),
                     grid_view(best_grids_.data() + j * grid_cells, grid_cells));
    }
  }
  return best_grids_;
}

}  // namespace stackgep
