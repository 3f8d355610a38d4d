// A generation's statistics: its average fitness and the fitness of each
// chromosome relative to it, which size the roulette wheel.
#pragma once

#include <span>
#include <vector>

#include "evaluation/scoring.hpp"
#include "platform/wide_vectors.hpp"

namespace stackgep {

struct generation_statistics {
  double average_fitness = 0.0;
  std::vector<double> relative_fitness;  // one per chromosome
  double relative_fitness_sum = 0.0;
};

// The sum of the values added one by one in index order, as doubles; on the
// vector paths (`path`, one the processor has) fitness values, which are whole
// numbers, are added four lanes at a time, to the same sum.
[[nodiscard]] double sum_of_values(std::span<const double> values, vector_path path) noexcept;

// The average is the index-ordered sum times the experiment's stored
// reciprocal of the population size, not a division; the relative values and
// their sum follow in index order.
void compute_statistics(const fitness_scores& scores, const experiment& e,
                        generation_statistics& statistics);
[[nodiscard]] generation_statistics compute_statistics(const fitness_scores& scores,
                                                       const experiment& e);

}  // namespace stackgep
