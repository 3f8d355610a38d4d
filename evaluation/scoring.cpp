#include "evaluation/scoring.hpp"

namespace stackgep {

int score_case(const stack_cells& result) noexcept {
  const int m = correct_run(result);
  if (m == stack_capacity) {
    return 3;
  }
  if (m == 0) {
    return result[0] == empty_cell ? 1 : 0;
  }
  return result[m] == empty_cell ? 2 : 0;
}

void score_population(const fitness_case_areas& cases, fitness_scores& scores) noexcept {
  scores.fitness_values.fill(0.0);
  scores.best_fitness = 0.0;
  scores.best_index = 0;
  for (int k = 0; k < population_size; ++k) {
    double sum = 0.0;
    for (int c = 0; c < case_count; ++c) {
      sum += score_case(cases.result_stacks[work_index(c, k)]);
    }
    scores.fitness_values[k] = sum;
    if (sum >= scores.best_fitness) {
      scores.best_fitness = sum;
      scores.best_index = k;
    }
  }
}

}  // namespace stackgep
