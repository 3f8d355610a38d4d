// The ten starting stacks of a generation (nine random, one empty) and a
// working copy of each for every chromosome.
#pragma once

#include <array>

#include "blockworld/world.hpp"
#include "expression/expression_grid.hpp"
#include "random/draw_stream.hpp"
#include "random/generator.hpp"

namespace stackgep {

inline constexpr int random_case_count = case_count - 1;

// Chromosome k's working world on case c.
[[nodiscard]] constexpr int work_index(int fitness_case, int chromosome) noexcept {
  return fitness_case * population_size + chromosome;
}

struct fitness_case_areas {
  std::array<world, case_count> cases{};
  std::array<world, case_count * population_size> work{};
  std::array<stack_cells, case_count * population_size> result_stacks{};
};

// Draws one random starting stack: its height, then a permutation of the nine
// letter positions by rejection (all nine drawn whatever the height).
[[nodiscard]] stack_cells draw_case_stack(draw_stream& draws) noexcept;
[[nodiscard]] stack_cells draw_case_stack(random_generator& random) noexcept;

// Draws cases 0..8 and leaves case 9 empty, with their sensors.
void draw_fitness_cases(random_generator& random, std::array<world, case_count>& cases) noexcept;

// Draws the cases, gives every chromosome its copy of every case and clears
// the results.
void build_fitness_cases(random_generator& random, fitness_case_areas& areas) noexcept;

}  // namespace stackgep
