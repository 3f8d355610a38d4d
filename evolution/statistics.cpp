#include "evolution/statistics.hpp"

namespace stackgep {

namespace {

// The average multiplies by this stored constant (1/30 in the classic
// experiment) instead of dividing by the population size; the two can differ
// in the last bit, and the wheel reads those bits.
constexpr double one_over_population_size = 1.0 / population_size;

}  // namespace

generation_statistics compute_statistics(const fitness_scores& scores) noexcept {
  generation_statistics statistics;
  double sum = 0.0;
  for (const double fitness : scores.fitness_values) {
    sum += fitness;
  }
  statistics.average_fitness = sum * one_over_population_size;
  double relative_sum = 0.0;
  for (int i = 0; i < population_size; ++i) {
    statistics.relative_fitness[i] = scores.fitness_values[i] / statistics.average_fitness;
    relative_sum += statistics.relative_fitness[i];
  }
  statistics.relative_fitness_sum = relative_sum;
  return statistics;
}

}  // namespace stackgep
