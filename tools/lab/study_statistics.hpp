// The statistics of a study, apart from running program starts: success
// generations, the cumulative probability of success, the computational
// effort, the confidence interval and the spread of success rates.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "chromosome/population.hpp"
#include "evolution/run_records.hpp"

namespace stackgep::lab {

// A run that never recorded the maximum fitness.
inline constexpr int never_succeeded = -1;
// The probability of success that the computational effort asks for.
inline constexpr double effort_confidence = 0.99;
// The two-sided 95% quantile of the standard normal distribution.
inline constexpr double normal_quantile_95 = 1.959963984540054;

// One value per generation of the experiment.
using generation_curve = std::vector<double>;

// The first generation whose recorded best fitness is a solution's (the
// maximum fitness), or never_succeeded.
[[nodiscard]] int success_generation(const run_records& records, const experiment& e) noexcept;

// How many runs first succeeded at each generation, out of how many runs.
struct success_tally {
  success_tally() = default;
  explicit success_tally(int generations)
      : first_successes(static_cast<std::size_t>(generations)) {}

  std::vector<std::int64_t> first_successes;
  std::int64_t runs = 0;

  void add_run(int success_generation) noexcept;
  void add(const success_tally& other);
  [[nodiscard]] std::int64_t successful_runs() const noexcept;
};

// P(i): the fraction of runs whose success generation is i or earlier; all
// zero when there are no runs.
[[nodiscard]] generation_curve cumulative_success(const success_tally& tally);

// R(z) = ceil(ln(1 - z) / ln(1 - p)): independent runs needed to succeed at
// least once with probability z. None when p is 0; 1 when p is 1.
[[nodiscard]] std::optional<std::int64_t> runs_required(double p, double z) noexcept;

// Chromosome evaluations of R runs that each stop after generation i:
// population size x (i + 1) x R.
[[nodiscard]] constexpr std::int64_t evaluations_until(int generation, std::int64_t runs,
                                                       int population) noexcept {
  return std::int64_t{population} * (generation + 1) * runs;
}

struct computational_effort {
  std::int64_t evaluations = 0;  // population size x (i + 1) x R(z)
  int generation = 0;            // i, the first generation where the minimum is reached
  std::int64_t runs = 0;         // R(z) at that generation
};

// The minimum over the generations of population size x (i + 1) x R(z); none
// when no run ever succeeded.
[[nodiscard]] std::optional<computational_effort> minimum_effort(const generation_curve& p,
                                                                 double z, int population) noexcept;

struct proportion_interval {
  double low = 0.0;
  double high = 0.0;
};

// The Wilson score interval for a success probability from `successes` of
// `trials` independent trials; [0, 1] when there are no trials.
[[nodiscard]] proportion_interval wilson_interval(std::int64_t successes, std::int64_t trials,
                                                  double quantile) noexcept;

struct spread {
  double mean = 0.0;
  double standard_deviation = 0.0;  // the sample one (n - 1); 0 for fewer than two values
  double min = 0.0;
  double max = 0.0;
};

// Summed in order, so the same values give the same bits.
[[nodiscard]] spread spread_of(std::span<const double> values) noexcept;

}  // namespace stackgep::lab
