#include "blockworld/fitness_cases.hpp"

#include <algorithm>

namespace stackgep {

stack_cells draw_case_stack(random_generator& random) noexcept {
  stack_cells stack;
  stack.fill(empty_cell);
  const int height = random_between(random, 1, stack_capacity, 0);
  // The positions taken so far, one bit each, kept in a register so that a
  // repeat is seen without waiting for the store of the last position.
  unsigned taken = 0;
  int previous = 0;
  for (int i = 0; i < stack_capacity;) {
    const int r = random_between(random, 0, stack_capacity - 1, previous);
    // A rejected draw still becomes the previous draw of the next call.
    previous = r;
    // Accepting or rejecting without a branch: a repeated position does not
    // advance, so the letter it writes is overwritten by the next accepted one.
    const unsigned bit = 1u << r;
    const bool fresh = (taken & bit) == 0;
    taken |= bit;
    if (i < height) {
      stack[i] = target_word[r];
    }
    i += fresh ? 1 : 0;
  }
  return stack;
}

void draw_fitness_cases(random_generator& random, std::array<world, case_count>& cases) noexcept {
  for (int c = 0; c < random_case_count; ++c) {
    cases[c] = make_world(draw_case_stack(random));
  }
  cases[random_case_count] = make_world(stack_of(""));
}

void build_fitness_cases(random_generator& random, fitness_case_areas& areas) noexcept {
  draw_fitness_cases(random, areas.cases);
  for (int c = 0; c < case_count; ++c) {
    for (int k = 0; k < population_size; ++k) {
      areas.work[work_index(c, k)] = areas.cases[c];
    }
  }
  for (stack_cells& result : areas.result_stacks) {
    result.fill(0);
  }
}

}  // namespace stackgep
