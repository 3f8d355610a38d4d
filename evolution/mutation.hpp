// Point mutation: a fixed number of positions of the whole population, each
// given a different code (any code in a head, a terminal in a tail).
#pragma once

#include "chromosome/symbols.hpp"
#include "random/generator.hpp"

namespace stackgep {

inline constexpr int mutation_points = 60;

// Draws all 60 positions first (1-based over the 810 codes, repeats allowed),
// then mutates them in order, each against the code there at that moment.
void mutate_points(random_generator& random, population_store& population) noexcept;

}  // namespace stackgep
