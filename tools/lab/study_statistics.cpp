/*
 * Turns the recorded best fitness of runs into the figures of a study. A run is reduced to the
 * first generation that solved it, a tally counts runs by that generation, and tallies can be
 * added together before the curve is taken. The running sum of a tally over its runs is the
 * success curve, and the effort search asks at each generation of that curve how many runs would
 * be needed and what they cost. The interval and the spread stand apart and work on plain numbers.
 */
#include "tools/lab/study_statistics.hpp"

#include <algorithm>
#include <cmath>

#include "evaluation/scoring.hpp"

namespace stackgep::lab {

// The index in the history is the generation number, so the scan stops at the first hit. An empty
// history gives never_succeeded.
int success_generation(const run_records& records, const experiment& e) noexcept {
  for (std::size_t g = 0; g < records.best_fitness_history.size(); ++g) {
    if (is_solution(records.best_fitness_history[g], e)) {
      return static_cast<int>(g);
    }
  }
  return never_succeeded;
}

// A successful generation must be below the size of first_successes, since the index is not
// checked here. A default-constructed tally has no slots and can take only failed runs.
void success_tally::add_run(int success_generation) noexcept {
  ++runs;
  if (success_generation != never_succeeded) {
    ++first_successes[static_cast<std::size_t>(success_generation)];
  }
}

// Growing to the longer of the two lets a default-constructed tally serve as the start of a sum.
void success_tally::add(const success_tally& other) {
  runs += other.runs;
  if (first_successes.size() < other.first_successes.size()) {
    first_successes.resize(other.first_successes.size());
  }
  for (std::size_t g = 0; g < other.first_successes.size(); ++g) {
    first_successes[g] += other.first_successes[g];
  }
}

std::int64_t success_tally::successful_runs() const noexcept {
  std::int64_t total = 0;
  for (const std::int64_t count : first_successes) {
    total += count;
  }
  return total;
}

// With 4 runs and first successes {1, 0, 2} the curve is 0.25, 0.25, 0.75; it stops short of 1 by
// the share of runs that failed.
generation_curve cumulative_success(const success_tally& tally) {
  generation_curve p(tally.first_successes.size());
  if (tally.runs == 0) {
    return p;
  }
  const auto runs = static_cast<double>(tally.runs);
  std::int64_t succeeded = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    succeeded += tally.first_successes[i];
    p[i] = static_cast<double>(succeeded) / runs;
  }
  return p;
}

std::optional<std::int64_t> runs_required(double p, double z) noexcept {
  if (p <= 0.0) {
    return std::nullopt;
  }
  // One run is enough once a single run succeeds with the wanted confidence.
  if (p >= z) {
    // This also keeps p = 1 away from the division below, where its logarithm would be minus
    // infinity.
    return 1;
  }
  // The two logarithms may be rounded differently (one folded by the
  // compiler, one computed by the library), so a ratio that is a whole number
  // in exact arithmetic can come out a hair above it; that hair is not
  // rounded up to one more run.
  constexpr double rounding_slack = 1e-9;
  // For z = 0.99, p = 0.5 gives 6.64 and so 7 runs, while p = 0.9 gives 2 exactly, the case the
  // slack protects.
  const double ratio = std::log1p(-z) / std::log1p(-p);
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(ratio - rounding_slack)));
}

std::optional<computational_effort> minimum_effort(const generation_curve& p, double z,
                                                   int population) noexcept {
  std::optional<computational_effort> best;
  for (int i = 0; i < static_cast<int>(p.size()); ++i) {
    const std::optional<std::int64_t> runs = runs_required(p[static_cast<std::size_t>(i)], z);
    // Before the first success p is 0 and no number of runs would do, so the generation is no
    // candidate.
    if (!runs) {
      continue;
    }
    const std::int64_t evaluations = evaluations_until(i, *runs, population);
    // The strict comparison keeps the earliest generation on a tie. With a population of 50, z =
    // 0.99 and p = {0, 0.5, 0.9}, generation 1 costs 50 x 2 x 7 = 700 and generation 2 costs 50 x
    // 3 x 2 = 300, so generation 2 wins.
    if (!best || evaluations < best->evaluations) {
      best = computational_effort{evaluations, i, *runs};
    }
  }
  return best;
}

proportion_interval wilson_interval(std::int64_t successes, std::int64_t trials,
                                    double quantile) noexcept {
  if (trials <= 0) {
    return {0.0, 1.0};
  }
  const auto n = static_cast<double>(trials);
  const double share = static_cast<double>(successes) / n;
  const double q2 = quantile * quantile;
  const double centre = (share + q2 / (2.0 * n)) / (1.0 + q2 / n);
  const double half =
      quantile / (1.0 + q2 / n) * std::sqrt(share * (1.0 - share) / n + q2 / (4.0 * n * n));
  // The clamp removes what rounding may push outside [0, 1]. No successes in 10 trials at a
  // quantile of 1.96 give about [0, 0.278], not an interval of no width.
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

spread spread_of(std::span<const double> values) noexcept {
  spread s;
  if (values.empty()) {
    return s;
  }
  double sum = 0.0;
  for (const double v : values) {
    sum += v;
  }
  const auto n = static_cast<double>(values.size());
  s.mean = sum / n;
  // A single value keeps the deviation of 0, as n - 1 would be a division by zero.
  if (values.size() > 1) {
    double squares = 0.0;
    for (const double v : values) {
      squares += (v - s.mean) * (v - s.mean);
    }
    s.standard_deviation = std::sqrt(squares / (n - 1.0));
  }
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  s.min = *low;
  s.max = *high;
  return s;
}

}  // namespace stackgep::lab
