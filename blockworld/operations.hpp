// The meaning of the function and terminal set: node values, truth, and the
// two moves (removal takes the top block away, placement puts the next needed
// letter on). Terminals are told apart by the sensor their alphabet row
// names, so these read the world only through its three sensors.
#pragma once

#include "blockworld/world.hpp"

namespace stackgep {

inline constexpr char true_value = 'V';
inline constexpr char false_value = 'F';
static_assert(role_of(true_value) == symbol_role::none && role_of(false_value) == symbol_role::none,
              "truth values are no symbols");

// "V" or "F" for a node value ("u", "t", "p", "V", "F") on the world.
[[nodiscard]] char truth_of(char value, const world& w) noexcept;

// N(x): the opposite of x's truth; no move.
[[nodiscard]] char apply_not(char x, const world& w) noexcept;

// R(x): removes the top block when x is "u" on a non-empty stack or "t" on a
// correct stack. Returns x.
char apply_remove(char x, world& w) noexcept;

// C(x): places the next needed letter when x is "p" and a letter is needed.
// Returns x.
char apply_move(char x, world& w) noexcept;

// =(x, y): "V" for equal values and for "u" against "t" on an empty or
// correct stack; "F" otherwise. No move.
[[nodiscard]] char apply_equal(char x, char y, const world& w) noexcept;

}  // namespace stackgep
