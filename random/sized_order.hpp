// The draws of one random fitness case, apart from what they mean for the
// stack: a size and an order of nine values.
#pragma once

#include <array>
#include <cstdint>

namespace stackgep {

// A size and an order, drawn as a random fitness case draws its stack: first
// a draw modulo 10 in 1..9, the size; then draws modulo 10 until each of the
// values 0..8 has come, a draw of 9 or of a value come before passed over, and
// the values in the order they first came.
struct sized_order {
  static constexpr int values = 9;
  std::uint8_t size;
  std::array<std::uint8_t, values> order;
};

}  // namespace stackgep
