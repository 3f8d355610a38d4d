// The starting stacks of a generation's fitness cases: random ones, then the
// empty stack.
#pragma once

#include <vector>

#include "blockworld/world.hpp"
#include "random/generator.hpp"
#include "random/sized_order.hpp"

namespace stackgep {

// The cases of one generation: the experiment's random cases, then the
// empty stack; sized once.
using case_worlds = std::vector<world>;

// Makes `w` the world, sensors set and no moves made, on the random starting
// stack that a sized order draws: its size is the height, and its order, a
// permutation of the word's letter positions drawn by rejection (all of them
// drawn whatever the height), gives the letters from the bottom up.
void reset_case_world(world& w, const sized_order& drawn) noexcept;

// Draws the random cases (all but the last of `cases`), one sized order
// each, and leaves the last case empty, each with its sensors.
void draw_fitness_cases(random_generator& random, case_worlds& cases) noexcept;

}  // namespace stackgep
