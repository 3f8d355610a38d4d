#include "evolution/statistics.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/populations.hpp"

namespace stackgep {
namespace {

using testing::scores_of;

const experiment& classic = classic_experiment();
constexpr int population_size = 30;

std::vector<double> all_equal(double fitness) {
  return std::vector<double>(population_size, fitness);
}

TEST(statistics, thirty_equal_values_average_to_that_value_with_relative_fitness_one) {
  for (const double f : {1.0, 7.0, 29.0, 30.0}) {
    SCOPED_TRACE(f);
    const generation_statistics statistics = compute_statistics(scores_of(all_equal(f)), classic);
    EXPECT_EQ(statistics.average_fitness, f);
    for (const double relative : statistics.relative_fitness) {
      EXPECT_EQ(relative, 1.0);
    }
    EXPECT_EQ(statistics.relative_fitness_sum, 30.0);
  }
}

TEST(statistics, the_average_multiplies_by_one_thirtieth_and_sums_in_index_order) {
  // A sum of 23 is one where times 1/30 and divided by 30 differ in the last bit.
  std::vector<double> values(population_size);
  values[4] = 23.0;
  const generation_statistics lone = compute_statistics(scores_of(values), classic);
  // Guards the input itself: if both formulas gave the same double, the check below could not tell
  // them apart.
  ASSERT_NE(23.0 * (1.0 / 30.0), 23.0 / 30.0);
  EXPECT_EQ(lone.average_fitness, 23.0 * (1.0 / 30.0));
  EXPECT_EQ(lone.relative_fitness[4], 23.0 / lone.average_fitness);
  EXPECT_EQ(lone.relative_fitness[5], 0.0);

  // Fitness 1 for twenty chromosomes and 3 for ten.
  for (int k = 0; k < population_size; ++k) {
    values[k] = k < 20 ? 1.0 : 3.0;
  }
  // The sum is 20 * 1 + 10 * 3 = 50, and 50 * (1 / 30) rounds to the average expected below.
  const generation_statistics mixed = compute_statistics(scores_of(values), classic);
  EXPECT_EQ(mixed.average_fitness, 1.6666666666666667);
  EXPECT_EQ(mixed.relative_fitness[0], 1.0 / 1.6666666666666667);
  EXPECT_EQ(mixed.relative_fitness[29], 3.0 / 1.6666666666666667);
  // In exact arithmetic 20 * 0.6 + 10 * 1.8 is 30; the excess is rounding from the quotients and
  // their additions, so adding them in another order may miss it.
  EXPECT_EQ(mixed.relative_fitness_sum, 30.000000000000004);
}

TEST(statistics, another_population_multiplies_by_its_own_stored_reciprocal) {
  experiment_settings settings;
  settings.population = 49;
  const experiment e(settings);
  // A sum where times 1/49 and divided by 49 differ in the last bit.
  std::vector<double> values(49);
  values[0] = 5.0;
  ASSERT_NE(5.0 * (1.0 / 49.0), 5.0 / 49.0);
  const generation_statistics statistics = compute_statistics(scores_of(values), e);
  EXPECT_EQ(statistics.average_fitness, 5.0 * (1.0 / 49.0));
  ASSERT_EQ(statistics.relative_fitness.size(), 49u);
  EXPECT_EQ(statistics.relative_fitness[0], 5.0 / statistics.average_fitness);
}

TEST(statistics, every_path_sums_the_values_as_adding_them_one_by_one_does) {
  const auto one_by_one = [](const std::vector<double>& values) {
    double sum = 0.0;
    for (const double value : values) {
      sum += value;
    }
    return sum;
  };
  std::vector<std::vector<double>> cases = {
      {},
      {5.0},
      {1.0, 2.0, 3.0},                         // fewer than four
      {-0.0, -0.0, -0.0, -0.0, -0.0},          // a sum of -0s is +0 one by one
      {3.0, -3.0, 7.0, -7.0},                  // and so is a sum of 0 from others
      {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7},     // not whole: the order matters
      {1e16, 1.0, -1e16, 1.0, 1.0},            // whole, but beyond the bound
      {2147483647.0, 2147483647.0, 1.0, 1.0},  // whole, just within it
      {2147483648.0, 1.0, 1.0, 1.0},           // just beyond it
      {1.0, 2.0, 3.0, 4.0, 0.5},               // the last one not whole
      {1.0, std::numeric_limits<double>::quiet_NaN(), 2.0, 3.0},
      {1.0, std::numeric_limits<double>::infinity(), 2.0, 3.0, 4.0},
  };
  std::vector<double> points(101);
  for (std::size_t k = 0; k < points.size(); ++k) {
    points[k] = static_cast<double>(k * 37 % 52);
  }
  cases.push_back(points);
  for (const vector_path path : processor_paths()) {
    for (const std::vector<double>& values : cases) {
      SCOPED_TRACE(::testing::PrintToString(values));
      const double expected = one_by_one(values);
      const double sum = sum_of_values(values, path);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(sum), std::bit_cast<std::uint64_t>(expected))
          << vector_path_name(path) << ": " << sum << " for " << expected;
    }
  }
}

}  // namespace
}  // namespace stackgep
