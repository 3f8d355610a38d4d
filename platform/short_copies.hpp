// Copying short runs whose length is known only at run time (a chromosome's
// codes, a gene's symbols) without a call to the library's memmove: the run
// is copied in pieces of 32 bytes, the last piece overlapping the one before
// it, so nothing outside the run is read or written.
#pragma once

#include <algorithm>
#include <cstring>

namespace stackgep {

// Copies from[0..count) to to[0..count); the two must not overlap.
template <typename T>
inline void copy_short_run(const T* from, T* to, int count) noexcept {
  constexpr int piece = static_cast<int>(32 / sizeof(T));
  static_assert(piece * sizeof(T) == 32, "a piece is a whole number of elements");
  if (count < piece) {
    std::copy_n(from, count, to);
    return;
  }
  int first = 0;
  for (; first + piece < count; first += piece) {
    std::memcpy(to + first, from + first, 32);
  }
  std::memcpy(to + count - piece, from + count - piece, 32);
}

// Exchanges a[0..count) and b[0..count), which must not overlap, through a
// buffer of `most` elements (count <= most) by three short copies.
template <int most, typename T>
inline void swap_short_runs(T* a, T* b, int count) noexcept {
  T kept[most];
  copy_short_run(a, kept, count);
  copy_short_run(b, a, count);
  copy_short_run(kept, b, count);
}

}  // namespace stackgep
