// A generation's statistics: its average fitness and the fitness of each
// chromosome relative to it, which size the roulette wheel.
#pragma once

#include <array>

#include "evaluation/scoring.hpp"
#include "settings/classic.hpp"

namespace stackgep {

struct generation_statistics {
  double average_fitness = 0.0;
  std::array<double, population_size> relative_fitness{};
  double relative_fitness_sum = 0.0;
};

// The average is the index-ordered sum times the stored constant
// 1 / population_size, not a division; the relative values and their sum
// follow in index order.
[[nodiscard]] generation_statistics compute_statistics(const fitness_scores& scores) noexcept;

}  // namespace stackgep
