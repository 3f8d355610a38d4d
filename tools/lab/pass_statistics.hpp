// The statistics of the population of one evaluated pass, a row of a study's
// generation table: the spread of its fitness, how many chromosomes are
// perfect, how many are different, and how much of them is expressed.
#pragma once

#include <span>

namespace stackgep::lab {

// How a population's symbols are laid out: chromosome after chromosome, each
// gene after gene, each gene a head and then a tail of terminals.
struct population_shape {
  int chromosomes = 0;
  int genes = 0;
  int gene_length = 0;
  int head_length = 0;

  [[nodiscard]] int chromosome_length() const noexcept { return genes * gene_length; }
};

struct pass_statistics {
  double fitness_min = 0.0;
  double fitness_median = 0.0;  // the mean of the two middle values of an even count
  double fitness_max = 0.0;
  double fitness_mean = 0.0;  // the sum in chromosome order over the count
  double fitness_sd = 0.0;    // of the population itself: divided by the count
  int perfect_count = 0;      // chromosomes of the maximum fitness
  int distinct_chromosomes = 0;
  // The symbols each chromosome's expression reads, over all its genes,
  // averaged over the chromosomes.
  double mean_expressed_size = 0.0;

  friend bool operator==(const pass_statistics&, const pass_statistics&) = default;
};

// The symbols a gene's expression reads: the root, then level by level the
// arguments its functions take, until no function waits for one.
[[nodiscard]] int expressed_length(std::span<const char> gene) noexcept;

// The same for a gene whose tail holds terminals only, as every gene of a
// population does, from its head alone: the head is walked without a branch,
// and what still waits for an argument after it is read from the tail.
[[nodiscard]] int expressed_length_from_head(std::span<const char> gene, int head_length) noexcept;

// The median of the values: the middle one, or the mean of the two middle
// ones. Whole numbers 0..63 (fitness values) are counted in a histogram;
// any other values are sorted.
[[nodiscard]] double median_of(std::span<const double> values);

// The chromosomes that differ, counted in a small open-addressed set of
// their hashes, equal hashes told apart by the symbols.
[[nodiscard]] int distinct_chromosomes(std::span<const char> symbols, population_shape shape);

// The same by putting every chromosome in a set: the definition the fast
// count is held to.
[[nodiscard]] int distinct_chromosomes_by_set(std::span<const char> symbols,
                                              population_shape shape);

[[nodiscard]] pass_statistics statistics_of_pass(std::span<const double> fitness,
                                                 std::span<const char> symbols,
                                                 population_shape shape, double max_fitness);

}  // namespace stackgep::lab
