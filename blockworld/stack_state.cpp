/*
 * Turns lettered stacks into state indexes and back, and keeps one sample world per state in a
 * table built on first use.
 */
#include "blockworld/stack_state.hpp"

#include <algorithm>

namespace stackgep {

int state_of_stack(const stack_cells& stack) noexcept {
  const int height = stack_height(stack);
  // A run longer than the height would give an index among the next height's states, hence the
  // cap.
  return state_index(height, std::min(correct_run(stack), height));
}

bool representative_stack(int state, stack_cells& stack) noexcept {
  const state_stack in_state = stack_in_state(state);
  const int height = in_state.height;
  const int correct = in_state.correct;
  stack.fill(empty_cell);
  for (int slot = 0; slot < correct; ++slot) {
    stack[slot] = target_word[slot];
  }
  if (correct == height) {
    return true;
  }
  // Above the correct run: the remaining letters rotated by one, so the first
  // of them is out of place.
  const int remaining = stack_capacity - correct;
  // A single remaining letter can only go in its own place: height 9 with correct 8.
  if (remaining < 2) {
    return false;
  }
  for (int slot = correct; slot < height; ++slot) {
    // With correct 2 and height 4, remaining is 7, so slots 2 and 3 take the word's letters 3 and
    // 4.
    stack[slot] = target_word[correct + (slot - correct + 1) % remaining];
  }
  return true;
}

const std::array<state_world, stack_state_count>& representative_worlds() noexcept {
  static const std::array<state_world, stack_state_count> worlds = [] {
    std::array<state_world, stack_state_count> table{};
    for (int state = 0; state < stack_state_count; ++state) {
      stack_cells stack;
      table[state].exists = representative_stack(state, stack);
      if (table[state].exists) {
        table[state].start = make_world(stack);
      }
    }
    return table;
  }();
  return worlds;
}

}  // namespace stackgep
