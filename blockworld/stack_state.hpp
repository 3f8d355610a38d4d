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

// A stack known only by its state, and the moves made on it: the three
// questions the operations ask of a stack, and the two moves, on the height
// and the correct bottom run alone. A removal leaves the run below the new
// height; a placement puts the next letter of the word on a correct stack.
struct state_stack {
  int height = 0;
  int correct = 0;
  int moves = 0;
};
[[nodiscard]] inline bool has_top(const state_stack& s) noexcept { return s.height > 0; }
[[nodiscard]] inline bool is_correct_with_block(const state_stack& s) noexcept {
  return s.height > 0 && s.correct == s.height;
}
[[nodiscard]] inline bool needs_letter(const state_stack& s) noexcept {
  return s.correct == s.height && s.height < stack_capacity;
}
inline void remove_top(state_stack& s) noexcept {
  --s.height;
  s.correct = s.correct < s.height ? s.correct : s.height;
  ++s.moves;
}
inline void place_needed(state_stack& s) noexcept {
  ++s.height;
  ++s.correct;
  ++s.moves;
}

// The stack of a state; the state of a stack by its state index.
[[nodiscard]] constexpr state_stack stack_in_state(int state) noexcept {
  int height = 0;
  while (state_index(height + 1, 0) <= state) {
    ++height;
  }
  return state_stack{height, state - state_index(height, 0), 0};
}
[[nodiscard]] constexpr int state_of(const state_stack& s) noexcept {
  return state_index(s.height, s.correct);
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
