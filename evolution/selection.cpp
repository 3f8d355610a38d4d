#include "evolution/selection.hpp"

#include <algorithm>

#include "random/draw_runs.hpp"

namespace stackgep {

void build_roulette_wheel(std::span<const double> fitness_values, double average_fitness,
                          double relative_fitness_sum, double wheel_size, std::span<double> shares,
                          std::span<int> wheel) noexcept {
  const std::size_t population = fitness_values.size();
  // Mathematically the fitness sum, but this product can differ from it in the
  // last bits, and the wheel depends on those bits.
  const double divisor = average_fitness * relative_fitness_sum;
  // Each bound truncates a sum that holds the bound before it, a chain of
  // conversions as long as the population. Mostly the truncation of that sum
  // is the bound before plus the truncated share, so those whole-number sums
  // are taken as the wheel and then checked, each against the exact sum of
  // its share and the bound before, all independently of one another; where
  // one differs, the chain is followed bound by bound.
  bool whole = true;
  for (std::size_t i = 0; i < population; ++i) {
    shares[i] = fitness_values[i] * wheel_size / divisor;
    whole = whole && shares[i] >= 0.0 && shares[i] < 1e7;
  }
  if (whole) {
    int bound = 0;
    for (std::size_t i = 0; i < population; ++i) {
      bound += static_cast<int>(shares[i]);
      wheel[i] = bound;
    }
    bool exact = true;
    for (std::size_t i = 0; i < population; ++i) {
      const int below = i == 0 ? 0 : wheel[i - 1];
      exact = exact && static_cast<int>(shares[i] + static_cast<double>(below)) == wheel[i];
    }
    if (exact) {
      return;
    }
  }
  int bound = 0;
  for (std::size_t i = 0; i < population; ++i) {
    bound = static_cast<int>(shares[i] + static_cast<double>(bound));
    wheel[i] = bound;
  }
}

int chromosome_at(std::span<const int> wheel, int spin) noexcept {
  const int population = static_cast<int>(wheel.size());
  // The bounds never decrease, so the first chromosome whose bound reaches the
  // spin comes after exactly the bounds below it. A small wheel counts them
  // without a branch; a large one finds the first by bisection.
  constexpr int counted_wheel = 64;
  int below = 0;
  if (population <= counted_wheel) {
    for (const int bound : wheel) {
      below += bound < spin ? 1 : 0;
    }
  } else {
    below = static_cast<int>(std::lower_bound(wheel.begin(), wheel.end(), spin) - wheel.begin());
  }
  return below < population ? below : population - 1;
}

void select_by_roulette(const fitness_scores& scores, const generation_statistics& statistics,
                        random_generator& random, const experiment& e, population_codes codes,
                        breeding_areas& areas) noexcept {
  build_roulette_wheel(scores.fitness_values, statistics.average_fitness,
                       statistics.relative_fitness_sum, e.wheel_size, areas.shares, areas.wheel);
  const int total = areas.wheel.back();
  random_run_between(random, 1, total, 0, areas.spins);
  std::copy(codes.begin(), codes.end(), areas.population_copy.begin());
  const auto length = static_cast<std::size_t>(e.chromosome_length);
  for (int k = 0; k < e.population; ++k) {
    const int selected = chromosome_at(areas.wheel, areas.spins[static_cast<std::size_t>(k)]);
    std::copy_n(areas.population_copy.begin() + e.population_index(selected, 0, 0), length,
                codes.begin() + e.population_index(k, 0, 0));
  }
}

void insert_elite(int generation_index, const run_records& records,
                  population_store& population) noexcept {
  if (generation_index < 1) {
    return;
  }
  population.place_chromosome(0, records.best_chromosome(generation_index - 1));
}

}  // namespace stackgep
