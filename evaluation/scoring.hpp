// Fitness: points per fitness case from the stack a chromosome left, summed
// over the cases, and the generation's best chromosome. Both ways of
// evaluating a population (evaluation/evaluator.hpp) enter their sums by
// enter_fitness's rule for the best: one by one through enter_fitness, or all
// at once through enter_point_sums, which gives the same scores.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "blockworld/world.hpp"
#include "settings/experiment.hpp"

namespace stackgep {

struct fitness_scores {
  // One per chromosome of the population.
  std::vector<double> fitness_values;
  double best_fitness = 0.0;
  int best_index = 0;

  fitness_scores() = default;
  explicit fitness_scores(int population) : fitness_values(static_cast<std::size_t>(population)) {}
};

// Chromosome k's place on case c among the final stacks (and the working
// worlds that leave them): case by case.
[[nodiscard]] constexpr int work_index(int fitness_case, int chromosome, int population) noexcept {
  return fitness_case * population + chromosome;
}

// One final stack per case and chromosome, at work_index.
using final_stacks = std::vector<stack_cells>;

// solved_case_points (3) for the complete word, 2 for a correct beginning
// with nothing on it, 1 for the empty stack, 0 otherwise (a failed case
// included).
[[nodiscard]] int score_case(const stack_cells& result) noexcept;

// Every fitness 0 and chromosome 0 the best, before the first is entered.
inline void start_scores(fitness_scores& scores) noexcept {
  std::fill(scores.fitness_values.begin(), scores.fitness_values.end(), 0.0);
  scores.best_fitness = 0.0;
  scores.best_index = 0;
}

// Enters chromosome k's fitness; chromosomes are entered in index order. A sum
// at least as high as the best so far becomes the best, so among equal best
// values the highest index wins.
inline void enter_fitness(fitness_scores& scores, int chromosome, double sum) noexcept {
  scores.fitness_values[static_cast<std::size_t>(chromosome)] = sum;
  if (sum >= scores.best_fitness) {
    scores.best_fitness = sum;
    scores.best_index = chromosome;
  }
}

// The scores of whole point sums, one per chromosome in index order: the
// values, best and best index that start_scores and enter_fitness give sum by
// sum. The best is chosen without a branch on the sums, so that a caller
// working out the sums of later chromosomes never waits for a mispredicted
// comparison of an earlier one. An int converts to a double exactly and keeps
// its order, so the integer comparisons choose as the double ones would.
inline void enter_point_sums(fitness_scores& scores, std::span<const int> sums) noexcept {
  int best_sum = 0;
  int best_index = 0;
  for (std::size_t k = 0; k < sums.size(); ++k) {
    scores.fitness_values[k] = static_cast<double>(sums[k]);
    const bool best = sums[k] >= best_sum;
    best_sum = best ? sums[k] : best_sum;
    best_index = best ? static_cast<int>(k) : best_index;
  }
  scores.best_fitness = static_cast<double>(best_sum);
  scores.best_index = best_index;
}

// Whether a best fitness makes its run a success (and its chromosome the
// solution to report): it reaches the experiment's maximum fitness, which in
// the classic experiment is the most a chromosome can score.
[[nodiscard]] inline bool is_solution(double best_fitness, const experiment& e) noexcept {
  return best_fitness >= static_cast<double>(e.max_fitness);
}

// Scores every chromosome of `scores` from its final stacks on `case_count`
// cases, case 0 first, as a double sum.
void score_population(const final_stacks& results, int case_count, fitness_scores& scores) noexcept;

}  // namespace stackgep
