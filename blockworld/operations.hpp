// The meaning of the function and terminal set: node values, truth, and the
// two moves (removal takes the top block away, placement puts the next needed
// letter on). Terminals are told apart by the sensor their alphabet row
// names, so these read a stack only through three questions: has it a top
// block, is it a correct stack with a block, is a letter needed. Both kinds
// of stack answer them: a world of lettered blocks, and a stack known only
// by its state (blockworld/stack_state.hpp), on which the operations give the
// same values and the same states.
#pragma once

#include "blockworld/world.hpp"

namespace stackgep {

inline constexpr char true_value = 'V';
inline constexpr char false_value = 'F';
static_assert(role_of(true_value) == symbol_role::none && role_of(false_value) == symbol_role::none,
              "truth values are no symbols");

// The three questions and the two moves on a world; each move counts itself
// in w.moves.
[[nodiscard]] inline bool has_top(const world& w) noexcept { return w.top_block != no_block; }
[[nodiscard]] inline bool is_correct_with_block(const world& w) noexcept {
  return w.top_correct_block != no_correct_block;
}
[[nodiscard]] inline bool needs_letter(const world& w) noexcept {
  return w.next_needed_block != no_needed_block;
}
void remove_top(world& w) noexcept;
void place_needed(world& w) noexcept;

// The stack is empty or a correct stack: no block is out of place.
template <typename Stack>
[[nodiscard]] bool nothing_out_of_place(const Stack& s) noexcept {
  return !has_top(s) || is_correct_with_block(s);
}

// "V" or "F" for a node value ("u", "t", "p", "V", "F") on the stack; any
// other value is its own truth.
template <typename Stack>
[[nodiscard]] char truth_of(char value, const Stack& s) noexcept {
  switch (sensor_read_by(value)) {
    case sensor::current_stack:
      return has_top(s) ? true_value : false_value;
    case sensor::top_correct_block:
      return nothing_out_of_place(s) ? true_value : false_value;
    case sensor::next_needed_block:
      return needs_letter(s) ? true_value : false_value;
    case sensor::none:
      break;
  }
  return value;
}

// N(x): the opposite of x's truth; no move.
template <typename Stack>
[[nodiscard]] char apply_not(char x, const Stack& s) noexcept {
  return truth_of(x, s) == false_value ? true_value : false_value;
}

// R(x): removes the top block when x is "u" on a non-empty stack or "t" on a
// correct stack. Returns x.
template <typename Stack>
char apply_remove(char x, Stack& s) noexcept {
  const sensor read = sensor_read_by(x);
  if ((read == sensor::current_stack && has_top(s)) ||
      (read == sensor::top_correct_block && is_correct_with_block(s))) {
    remove_top(s);
  }
  return x;
}

// C(x): places the next needed letter when x is "p" and a letter is needed.
// Returns x.
template <typename Stack>
char apply_move(char x, Stack& s) noexcept {
  if (sensor_read_by(x) == sensor::next_needed_block && needs_letter(s)) {
    place_needed(s);
  }
  return x;
}

// =(x, y): "V" for equal values and for "u" against "t" on an empty or
// correct stack; "F" otherwise. No move.
template <typename Stack>
[[nodiscard]] char apply_equal(char x, char y, const Stack& s) noexcept {
  if (x == y) {
    return true_value;
  }
  const sensor a = sensor_read_by(x);
  const sensor b = sensor_read_by(y);
  if ((a == sensor::current_stack && b == sensor::top_correct_block) ||
      (a == sensor::top_correct_block && b == sensor::current_stack)) {
    return nothing_out_of_place(s) ? true_value : false_value;
  }
  return false_value;
}

}  // namespace stackgep
