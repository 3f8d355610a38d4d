// Point mutation: a fixed number of positions of the whole population, each
// given a different code (any code in a head, a terminal in a tail).
#pragma once

#include "chromosome/population.hpp"
#include "evolution/breeding_areas.hpp"
#include "random/generator.hpp"

namespace stackgep {

// Draws all of the experiment's mutation points first (1-based over the
// population's codes, repeats allowed), then mutates them in order, each
// against the code there at that moment.
void mutate_points(random_generator& random, const experiment& e, population_codes codes,
                   breeding_areas& areas) noexcept;

}  // namespace stackgep
