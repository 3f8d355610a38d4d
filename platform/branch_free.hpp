// Keeping data-dependent decisions out of the branch predictor's way.
#pragma once

namespace stackgep {

// A 0-or-1 flag hidden from the optimiser, so that arithmetic with it stays
// arithmetic: a loop that counts or selects by a flag that is true at random
// would otherwise often be compiled into a branch on it, mispredicted about as
// often as the flag changes.
[[nodiscard]] inline int as_data(bool flag) noexcept {
  int value = flag ? 1 : 0;
  asm("" : "+r"(value));
  return value;
}

}  // namespace stackgep
