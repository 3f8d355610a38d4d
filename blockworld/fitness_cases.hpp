// The starting stacks of a generation's fitness cases: random ones, then the
// empty stack.
#pragma once

#include <vector>

#include "blockworld/world.hpp"
#include "random/draw_stream.hpp"
#include "random/generator.hpp"

namespace stackgep {

// The cases of one generation: the experiment's random cases, then the
// empty stack; sized once.
using case_worlds = std::vector<world>;

// Draws one random starting stack: its height, then a permutation of the
// word's letter positions by rejection (all of them drawn whatever the
// height).
[[nodiscard]] stack_cells draw_case_stack(draw_stream& draws) noexcept;

// Draws the random cases (all but the last of `cases`) on one stream of
// draws and leaves the last case empty, each with its sensors.
void draw_fitness_cases(random_generator& random, case_worlds& cases) noexcept;

}  // namespace stackgep
