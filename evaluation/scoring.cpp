#include "evaluation/scoring.hpp"

namespace stackgep {

int score_case(const stack_cells& result) noexcept {
  const int m = correct_run(result);
  if (m == stack_capacity) {
    return solved_case_points;
  }
  if (m == 0) {
    return result[0] == empty_cell ? 1 : 0;
  }
  return result[m] == empty_cell ? 2 : 0;
}

void score_population(const final_stacks& results, fitness_scores& scores) noexcept {
  start_scores(scores);
  for (int k = 0; k < population_size; ++k) {
    double sum = 0.0;
    for (int c = 0; c < case_count; ++c) {
      sum += score_case(results[work_index(c, k)]);
    }
    enter_fitness(scores, k, sum);
  }
}

}  // namespace stackgep
