// Fitness: 0 to 3 points per fitness case from the stack a chromosome left,
// summed over the ten cases, and the generation's best chromosome.
#pragma once

#include <array>

#include "blockworld/fitness_cases.hpp"

namespace stackgep {

inline constexpr int max_fitness = 30;

struct fitness_scores {
  std::array<double, population_size> fitness_values{};
  double best_fitness = 0.0;
  int best_index = 0;
};

// 3 for the complete word, 2 for a correct beginning with nothing on it, 1
// for the empty stack, 0 otherwise (a failed case included).
[[nodiscard]] int score_case(const stack_cells& result) noexcept;

// Scores every chromosome, case 0 first, as a double sum; among equal best
// values the highest index wins.
void score_population(const fitness_case_areas& cases, fitness_scores& scores) noexcept;

}  // namespace stackgep
