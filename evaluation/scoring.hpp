// Fitness: points per fitness case from the stack a chromosome left, summed
// over the cases, and the generation's best chromosome. Both ways of
// evaluating a population (evaluation/evaluator.hpp) enter their sums through
// enter_fitness, so they share one rule for the best.
#pragma once

#include <array>

#include "blockworld/world.hpp"
#include "settings/classic.hpp"

namespace stackgep {

struct fitness_scores {
  std::array<double, population_size> fitness_values{};
  double best_fitness = 0.0;
  int best_index = 0;
};

// Chromosome k's place on case c among the final stacks (and the working
// worlds that leave them): case by case.
[[nodiscard]] constexpr int work_index(int fitness_case, int chromosome) noexcept {
  return fitness_case * population_size + chromosome;
}

using final_stacks = std::array<stack_cells, case_count * population_size>;

// solved_case_points (3) for the complete word, 2 for a correct beginning
// with nothing on it, 1 for the empty stack, 0 otherwise (a failed case
// included).
[[nodiscard]] int score_case(const stack_cells& result) noexcept;

// Every fitness 0 and chromosome 0 the best, before the first is entered.
inline void start_scores(fitness_scores& scores) noexcept {
  scores.fitness_values.fill(0.0);
  scores.best_fitness = 0.0;
  scores.best_index = 0;
}

// Enters chromosome k's fitness; chromosomes are entered in index order. A sum
// at least as high as the best so far becomes the best, so among equal best
// values the highest index wins.
inline void enter_fitness(fitness_scores& scores, int chromosome, double sum) noexcept {
  scores.fitness_values[chromosome] = sum;
  if (sum >= scores.best_fitness) {
    scores.best_fitness = sum;
    scores.best_index = chromosome;
  }
}

// Scores every chromosome from its final stacks, case 0 first, as a double
// sum.
void score_population(const final_stacks& results, fitness_scores& scores) noexcept;

}  // namespace stackgep
