// Random chromosomes that keep a function at every gene's root and terminals
// in every tail, drawn in a fixed order.
#pragma once

#include "chromosome/population.hpp"
#include "random/generator.hpp"

namespace stackgep {

// Overwrites every code with a random population. The draws run block by
// block (chromosomes 0..9, 10..19, 20..29 of the classic population, a block
// being as many gene rows as there are chromosomes): first the roots, then
// the other head positions of the same genes, then their tails.
void draw_population_codes(random_generator& random, const experiment& e, population_codes codes);

// A fresh population: the codes drawn as above, and the symbols made from
// them.
void draw_population(random_generator& random, const experiment& e, population_store& population);

}  // namespace stackgep
