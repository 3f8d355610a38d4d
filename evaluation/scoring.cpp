/*
 * Grades each final stack by the length of its correct run, then sums the points per chromosome
 * over the cases.
 */
#include "evaluation/scoring.hpp"

namespace stackgep {

int score_case(const stack_cells& result) noexcept {
  const int m = correct_run(result);
  if (m == stack_capacity) {
    return classic::solved_case_points;
  }
  if (m == 0) {
    return result[0] == empty_cell ? 1 : 0;
  }
  // Here m is neither 0 nor stack_capacity, so result[m] is the cell just past the correct run.
  return result[m] == empty_cell ? 2 : 0;
}

void score_population(const final_stacks& results, int case_count,
                      fitness_scores& scores) noexcept {
  start_scores(scores);
  const int population = static_cast<int>(scores.fitness_values.size());
  for (int k = 0; k < population; ++k) {
    double sum = 0.0;
    for (int c = 0; c < case_count; ++c) {
      sum += score_case(results[static_cast<std::size_t>(work_index(c, k, population))]);
    }
    enter_fitness(scores, k, sum);
  }
}

}  // namespace stackgep
