// The block world as the interpreter sees it. Values never carry letters: a
// gene reads a stack only through "is it empty", "is it correct" and "is a
// letter needed", a removal takes the top block away and a placement puts the
// next needed letter on a correct stack. So what a gene does to a stack
// depends only on the stack's height h and the length m of its correct bottom
// run, and the points of a final stack depend only on those two as well: 55
// states (h = 0..9, m = 0..h; the state h = 9, m = 8 has no stack).
#pragma once

#include <array>
#include <cstdint>

#include "blockworld/world.hpp"

namespace stackgep {

// Heights 0..9 of the classic word, each with correct runs 0..h.
inline constexpr int stack_state_count = (stack_capacity + 1) * (stack_capacity + 2) / 2;
// Outcome values beside the states: the case failed, or not yet known.
inline constexpr std::uint8_t failed_state = stack_state_count;
inline constexpr std::uint8_t unknown_state = 0xFF;

[[nodiscard]] constexpr int state_index(int height, int correct) noexcept {
  return height * (height + 1) / 2 + correct;
}

// The state of a stack: its height and its correct bottom run.
[[nodiscard]] int state_of_stack(const stack_cells& stack) noexcept;

// A stack in the given state: the first m letters of the word, then letters
// of the word out of place. Returns false for the state without a stack.
bool representative_stack(int state, stack_cells& stack) noexcept;

// The world on a state's representative stack, made once for every state.
struct state_world {
  world start;
  bool exists = false;  // false for the state without a stack
};
[[nodiscard]] const std::array<state_world, stack_state_count>& representative_worlds() noexcept;

}  // namespace stackgep
