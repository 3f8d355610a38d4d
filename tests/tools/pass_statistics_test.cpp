// The statistics of a pass's population: the spread of its fitness, its
// perfect and distinct chromosomes, and how much of each is expressed.
#include "tools/lab/pass_statistics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "lab_run.hpp"

namespace stackgep::lab::testing {
namespace {

using classic::chromosome_length;
using classic::gene_count;
using classic::gene_length;
using classic::head_length;
using classic::population_size;

TEST(pass_statistics, a_gene_expresses_its_root_and_the_arguments_its_functions_take) {
  struct row {
    const char* gene;
    int expressed;
  };
  const row rows[] = {
      {"uAANtuuut", 1},                    // a terminal root reads nothing more
      {"Nuuuuuuuu", 2}, {"ARNuuuuuu", 5},  // A(R(u), N(u))
      {"AAtRtuutp", 6},                    // A(A(R(u), t), t), gene 0 of seed 1's solution
      {"AAAAuuuuu", 9},                    // the whole gene
      {"CpAAAuuut", 2},
  };
  for (const row& r : rows) {
    EXPECT_EQ(expressed_length(std::string_view(r.gene)), r.expressed) << r.gene;
    EXPECT_EQ(expressed_length_from_head(std::string_view(r.gene), head_length), r.expressed)
        << r.gene;
  }
  // Every gene of evolved populations and of random ones, read from the head
  // as by the walk.
  std::vector<std::string> chromosomes = recorded_chromosomes("seed-2-answer-y");
  std::mt19937 rng(3);
  for (int i = 0; i < 20000; ++i) {
    chromosomes.push_back(random_chromosome(rng));
  }
  for (const std::string& chromosome : chromosomes) {
    for (int g = 0; g < gene_count; ++g) {
      const std::span<const char> gene(chromosome.data() + g * gene_length, gene_length);
      ASSERT_EQ(expressed_length_from_head(gene, head_length), expressed_length(gene))
          << std::string(gene.begin(), gene.end());
    }
  }
}

TEST(pass_statistics, the_median_from_a_histogram_is_the_median_of_the_sorted_values) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<double> values(static_cast<std::size_t>(1 + trial % 40));
    for (double& value : values) {
      // Whole fitness values mostly; now and then one outside the histogram.
      value = trial % 7 == 0 ? std::uniform_real_distribution<double>(-5, 90)(rng)
                             : static_cast<double>(rng() % 31);
    }
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const double expected = (sorted[(sorted.size() - 1) / 2] + sorted[sorted.size() / 2]) / 2.0;
    ASSERT_EQ(median_of(values), expected) << "trial " << trial;
  }
}

TEST(pass_statistics, the_sorted_count_of_distinct_chromosomes_agrees_with_a_set) {
  // Evolved populations, where copies are common, and the same with every
  // chromosome made equal to its neighbour now and then.
  const std::vector<std::string> recorded = recorded_chromosomes("seed-1-answer-y");
  constexpr population_shape shape{population_size, gene_count, gene_length, head_length};
  ASSERT_GE(recorded.size(), 3000u);
  for (std::size_t first = 0; first + population_size <= 3000; first += population_size) {
    std::string symbols;
    for (int c = 0; c < population_size; ++c) {
      const std::string& chromosome = recorded[first + static_cast<std::size_t>(c)];
      symbols.append(chromosome.begin(), chromosome.end());
    }
    EXPECT_EQ(distinct_chromosomes(symbols, shape), distinct_chromosomes_by_set(symbols, shape));
    for (int c = 1; c < population_size; c += 3) {
      std::copy_n(symbols.begin() + (c - 1) * chromosome_length, chromosome_length,
                  symbols.begin() + c * chromosome_length);
    }
    EXPECT_EQ(distinct_chromosomes(symbols, shape), distinct_chromosomes_by_set(symbols, shape));
  }
}

TEST(pass_statistics, the_fitness_of_a_small_population_is_summed_up) {
  // Three chromosomes of one gene of three symbols, a head of one.
  constexpr population_shape shape{3, 1, 3, 1};
  const std::vector<double> fitness = {30, 10, 20};
  const pass_statistics odd = statistics_of_pass(fitness, "Nuuuuuuuu", shape, 30);
  EXPECT_EQ(odd.fitness_min, 10);
  EXPECT_EQ(odd.fitness_median, 20);
  EXPECT_EQ(odd.fitness_max, 30);
  EXPECT_EQ(odd.fitness_mean, 20);
  EXPECT_DOUBLE_EQ(odd.fitness_sd, std::sqrt(200.0 / 3.0));  // divided by the count
  EXPECT_EQ(odd.perfect_count, 1);
  EXPECT_EQ(odd.distinct_chromosomes, 2);  // "Nuu" "uuu" "uuu"
  EXPECT_DOUBLE_EQ(odd.mean_expressed_size, 4.0 / 3.0);

  constexpr population_shape four{4, 1, 1, 0};
  const std::vector<double> even = {4, 1, 3, 30};
  const pass_statistics s = statistics_of_pass(even, "utpu", four, 30);
  EXPECT_EQ(s.fitness_median, 3.5);  // the mean of the two middle values
  EXPECT_EQ(s.distinct_chromosomes, 3);
  EXPECT_EQ(s.mean_expressed_size, 1);
}

}  // namespace
}  // namespace stackgep::lab::testing
