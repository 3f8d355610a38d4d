#include "evolution/statistics.hpp"

namespace stackgep {

void compute_statistics(const fitness_scores& scores, const experiment& e,
                        generation_statistics& statistics) {
  const std::size_t population = scores.fitness_values.size();
  statistics.relative_fitness.resize(population);
  double sum = 0.0;
  for (const double fitness : scores.fitness_values) {
    sum += fitness;
  }
  // A multiplication by the stored reciprocal (1/30 in the classic
  // experiment): it can differ from dividing in the last bit, which the wheel
  // reads.
  statistics.average_fitness = sum * e.population_reciprocal;
  double relative_sum = 0.0;
  for (std::size_t i = 0; i < population; ++i) {
    statistics.relative_fitness[i] = scores.fitness_values[i] / statistics.average_fitness;
    relative_sum += statistics.relative_fitness[i];
  }
  statistics.relative_fitness_sum = relative_sum;
}

generation_statistics compute_statistics(const fitness_scores& scores, const experiment& e) {
  generation_statistics statistics;
  compute_statistics(scores, e, statistics);
  return statistics;
}

}  // namespace stackgep
