#include "evolution/selection.hpp"

#include <algorithm>

#include "random/draw_runs.hpp"

namespace stackgep {

roulette_wheel build_roulette_wheel(const std::array<double, population_size>& fitness_values,
                                    double average_fitness, double relative_fitness_sum) noexcept {
  // Mathematically the fitness sum, but this product can differ from it in the
  // last bits, and the wheel depends on those bits.
  const double divisor = average_fitness * relative_fitness_sum;
  // Each bound truncates a sum that holds the bound before it, a chain of
  // conversions thirty long. Mostly the truncation of that sum is the bound
  // before plus the truncated share, so those whole-number sums are taken as
  // the wheel and then checked, each against the exact sum of its share and
  // the bound before, all independently of one another; where one differs,
  // the chain is followed bound by bound.
  std::array<double, population_size> shares{};
  bool whole = true;
  for (int i = 0; i < population_size; ++i) {
    shares[i] = fitness_values[i] * wheel_size / divisor;
    whole = whole && shares[i] >= 0.0 && shares[i] < 1e7;
  }
  roulette_wheel wheel{};
  if (whole) {
    int bound = 0;
    for (int i = 0; i < population_size; ++i) {
      bound += static_cast<int>(shares[i]);
      wheel[i] = bound;
    }
    bool exact = true;
    for (int i = 0; i < population_size; ++i) {
      const int below = i == 0 ? 0 : wheel[i - 1];
      exact = exact && static_cast<int>(shares[i] + static_cast<double>(below)) == wheel[i];
    }
    if (exact) {
      return wheel;
    }
  }
  int bound = 0;
  for (int i = 0; i < population_size; ++i) {
    bound = static_cast<int>(shares[i] + static_cast<double>(bound));
    wheel[i] = bound;
  }
  return wheel;
}

int chromosome_at(const roulette_wheel& wheel, int spin) noexcept {
  // The bounds never decrease, so the first chromosome whose bound reaches the
  // spin comes after exactly the bounds below it; counting them needs no
  // branch.
  int below = 0;
  for (const int bound : wheel) {
    below += bound < spin ? 1 : 0;
  }
  return below < population_size ? below : population_size - 1;
}

void select_by_roulette(const fitness_scores& scores, const generation_statistics& statistics,
                        random_generator& random, population_codes& codes) noexcept {
  const roulette_wheel wheel = build_roulette_wheel(
      scores.fitness_values, statistics.average_fitness, statistics.relative_fitness_sum);
  const int total = wheel[population_size - 1];
  std::array<int, population_size> spins{};
  random_run_between(random, 1, total, 0, spins);
  const population_codes old = codes;
  for (int k = 0; k < population_size; ++k) {
    const int selected = chromosome_at(wheel, spins[k]);
    std::copy_n(old.begin() + population_index(selected, 0, 0), chromosome_length,
                codes.begin() + population_index(k, 0, 0));
  }
}

void insert_elite(int generation_index, const run_records& records,
                  population_store& population) noexcept {
  if (generation_index < 1) {
    return;
  }
  population.place_chromosome(0, records.best_chromosome_history[generation_index - 1]);
}

}  // namespace stackgep
