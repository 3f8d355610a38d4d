// A generation's statistics: its average fitness and the fitness of each
// chromosome relative to it, which size the roulette wheel.
#pragma once

#include <vector>

#include "evaluation/scoring.hpp"

namespace stackgep {

struct generation_statistics {
  double average_fitness = 0.0;
  std::vector<double> relative_fitness;  // one per chromosome
  double relative_fitness_sum = 0.0;
};

// The average is the index-ordered sum times the experiment's stored
// reciprocal of the population size, not a division; the relative values and
// their sum follow in index order.
void compute_statistics(const fitness_scores& scores, const experiment& e,
                        generation_statistics& statistics);
[[nodiscard]] generation_statistics compute_statistics(const fitness_scores& scores,
                                                       const experiment& e);

}  // namespace stackgep
