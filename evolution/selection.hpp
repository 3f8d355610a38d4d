// Roulette selection of the next population and elitism, which puts the
// previous generation's best chromosome back into row 0.
#pragma once

#include <span>

#include "chromosome/population.hpp"
#include "evaluation/scoring.hpp"
#include "evolution/breeding_areas.hpp"
#include "evolution/run_records.hpp"
#include "evolution/statistics.hpp"
#include "platform/wide_vectors.hpp"
#include "random/generator.hpp"

namespace stackgep {

// Writes into `wheel` (one entry per chromosome) the inclusive upper slot
// bound of each chromosome on a wheel of nominally wheel_size slots, using
// `shares` (as many) for the shares. The divisor is average x relative sum,
// and each bound truncates the quotient plus the previous bound, both as
// doubles; the bounds depend on the last bits of that arithmetic, so it is
// kept exactly. With vectors (`path`, one the processor has) four bounds are
// made at a time where every share is a whole number's worth below 1e7 and
// each bound proves equal to that chain.
void build_roulette_wheel(std::span<const double> fitness_values, double average_fitness,
                          double relative_fitness_sum, double wheel_size, std::span<double> shares,
                          std::span<int> wheel, vector_path path = vectors_in_use()) noexcept;

// The chromosome that owns slot `spin`: the first whose bound reaches it.
[[nodiscard]] int chromosome_at(std::span<const int> wheel, int spin) noexcept;

// Draws a spin for every row, then fills every row of `codes` with a copy of
// the chromosome of `old` (another area of the population's size) that its
// spin selected; the vector forms of `path` (one the processor has) count the
// bounds, or read each spin's chromosome from a table of the wheel's slots
// (evolution/slot_owners.hpp), and copy the rows.
void select_by_roulette(const fitness_scores& scores, const generation_statistics& statistics,
                        random_generator& random, const experiment& e, const_population_codes old,
                        population_codes codes, breeding_areas& areas,
                        vector_path path = vectors_in_use()) noexcept;

// From generation 1 on: row 0 becomes the previous generation's recorded best
// chromosome, its codes taken from the recorded symbols ("A" becomes code 4).
void insert_elite(int generation_index, const run_records& records,
                  population_store& population) noexcept;

}  // namespace stackgep
