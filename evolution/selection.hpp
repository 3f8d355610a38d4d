// Roulette selection of the next population and elitism, which puts the
// previous generation's best chromosome back into row 0.
#pragma once

#include <array>

#include "chromosome/population.hpp"
#include "evaluation/scoring.hpp"
#include "evolution/run_records.hpp"
#include "evolution/statistics.hpp"
#include "random/generator.hpp"

namespace stackgep {

using roulette_wheel = std::array<int, population_size>;

// Entry i is the inclusive upper slot bound of chromosome i on a wheel of
// nominally wheel_size slots. The divisor is average x relative sum, and each
// bound truncates the quotient plus the previous bound, both as doubles; the
// bounds depend on the last bits of that arithmetic, so it is kept exactly.
[[nodiscard]] roulette_wheel build_roulette_wheel(
    const std::array<double, population_size>& fitness_values, double average_fitness,
    double relative_fitness_sum) noexcept;

// The chromosome that owns slot `spin`: the first whose bound reaches it.
[[nodiscard]] int chromosome_at(const roulette_wheel& wheel, int spin) noexcept;

// Draws a spin for every row, then fills every row with a copy of the
// chromosome its spin selected.
void select_by_roulette(const fitness_scores& scores, const generation_statistics& statistics,
                        random_generator& random, population_codes& codes) noexcept;

// From generation 1 on: row 0 becomes the previous generation's recorded best
// chromosome, its codes taken from the recorded symbols ("A" becomes code 4).
void insert_elite(int generation_index, const run_records& records,
                  population_store& population) noexcept;

}  // namespace stackgep
