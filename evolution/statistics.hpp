// The close of a pass of the generation loop: average and relative fitness,
// then exactly one outcome (breed, refill or replace generation 0, or
// extinction).
#pragma once

#include <array>
#include <ostream>

#include "chromosome/initial_population.hpp"
#include "chromosome/symbols.hpp"
#include "evaluation/scoring.hpp"
#include "evolution/run_records.hpp"
#include "random/generator.hpp"

namespace stackgep {

// A first generation needs this many chromosomes of positive fitness to breed.
inline constexpr int viable_minimum = 15;

struct generation_statistics {
  double average_fitness = 0.0;
  std::array<double, population_size> relative_fitness{};
  double relative_fitness_sum = 0.0;
};

enum class generation_outcome {
  bred,         // records written, next population bred, generation + 1
  refilled,     // a weak generation 0 kept its viable chromosomes, the rest fresh
  regenerated,  // a dead generation 0 replaced by a fresh population
  extinct,      // a later generation with average 0: the run ends
};

// The average is the index-ordered sum times the stored constant 1/30, not a
// division by 30; the relative values and their sum follow in index order.
[[nodiscard]] generation_statistics compute_statistics(const fitness_scores& scores) noexcept;

// Which outcome a pass takes.
[[nodiscard]] generation_outcome decide_outcome(const fitness_scores& scores,
                                                double average_fitness,
                                                int generation_index) noexcept;

// Everything of the run that closing a generation reads or changes.
struct generation_context {
  const fitness_scores& scores;
  population_store& population;
  run_records& records;
  int& generation_index;
  random_generator& random;
  const report_channel& channel;  // for fresh populations
  std::ostream& report;           // for the extinction notice
};

// Keeps the viable chromosomes of generation 0 packed in rows 0..n-1 and
// takes rows n..29 from a fresh population.
void refill_first_generation(const generation_context& context);

// Selection, the transpositions, mutation and the recombinations, in their
// fixed order, then the symbols from the codes and the next generation index.
void breed_next_population(const generation_context& context,
                           const generation_statistics& statistics);

// Computes the statistics and takes the pass's one outcome.
generation_outcome finish_generation(const generation_context& context,
                                     generation_statistics& statistics);

}  // namespace stackgep
