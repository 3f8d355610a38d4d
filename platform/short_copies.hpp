// Copying short runs whose length is known only at run time (a chromosome's
// codes, a gene's symbols) without a call to the library's memmove: the run
// is copied in pieces of 32 bytes, the last piece overlapping the one before
// it; a run shorter than 32 bytes as two pieces of the largest of 16, 8, 4
// bytes it holds, the second overlapping the first, or byte by byte below
// four bytes. Nothing outside the run is read or written. Exchanging two
// short runs works the same way, with every piece read before any is written.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace stackgep {

// Calls `pieces` with the largest piece of 16, 8 or 4 bytes that a run of
// `bytes` (at most 32) holds, as a constant, or `one_by_one` for a run of
// fewer than four bytes.
template <typename Pieces, typename OneByOne>
inline void by_largest_piece(std::size_t bytes, Pieces pieces, OneByOne one_by_one) noexcept {
  if (bytes >= 16) {
    pieces(std::integral_constant<std::size_t, 16>{});
  } else if (bytes >= 8) {
    pieces(std::integral_constant<std::size_t, 8>{});
  } else if (bytes >= 4) {
    pieces(std::integral_constant<std::size_t, 4>{});
  } else {
    one_by_one();
  }
}

// Copies from[0..count) to to[0..count); the two must not overlap.
template <typename T>
inline void copy_short_run(const T* from, T* to, int count) noexcept {
  static_assert(std::is_trivially_copyable_v<T> && 32 % sizeof(T) == 0,
                "a piece is a whole number of elements");
  if (count <= 0) {
    return;
  }
  const auto* in = reinterpret_cast<const unsigned char*>(from);
  auto* out = reinterpret_cast<unsigned char*>(to);
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(T);
  const auto two_pieces = [in, out, bytes](auto piece) {
    std::memcpy(out, in, piece);
    std::memcpy(out + bytes - piece, in + bytes - piece, piece);
  };
  if (bytes >= 32) {
    std::size_t first = 0;
    for (; first + 32 < bytes; first += 32) {
      std::memcpy(out + first, in + first, 32);
    }
    std::memcpy(out + bytes - 32, in + bytes - 32, 32);
  } else {
    by_largest_piece(bytes, two_pieces, [in, out, bytes] { std::copy_n(in, bytes, out); });
  }
}

// Exchanges a[0..count) and b[0..count), which must not overlap. A run of up
// to 32 bytes is exchanged through registers: both runs are read in two
// pieces before either is written. A longer one goes through a buffer of
// `most` elements (count <= most) by three short copies.
template <int most, typename T>
inline void swap_short_runs(T* a, T* b, int count) noexcept {
  // Holding count to the buffer also shows the compiler that no copy below
  // passes its end.
  count = std::min(count, most);
  if (count <= 0) {
    return;
  }
  auto* x = reinterpret_cast<unsigned char*>(a);
  auto* y = reinterpret_cast<unsigned char*>(b);
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(T);
  // Through a buffer, the second piece written to it overlaps the first, and
  // reading it back straight after has to wait for both writes to reach the
  // cache: a load that spans two recent stores is not served from them.
  const auto two_pieces = [x, y, bytes](auto piece) {
    std::array<unsigned char, decltype(piece)::value> x_first;
    std::array<unsigned char, decltype(piece)::value> x_last;
    std::array<unsigned char, decltype(piece)::value> y_first;
    std::array<unsigned char, decltype(piece)::value> y_last;
    std::memcpy(x_first.data(), x, piece);
    std::memcpy(x_last.data(), x + bytes - piece, piece);
    std::memcpy(y_first.data(), y, piece);
    std::memcpy(y_last.data(), y + bytes - piece, piece);
    std::memcpy(x, y_first.data(), piece);
    std::memcpy(x + bytes - piece, y_last.data(), piece);
    std::memcpy(y, x_first.data(), piece);
    std::memcpy(y + bytes - piece, x_last.data(), piece);
  };
  if (bytes > 32) {
    T kept[most];
    copy_short_run(a, kept, count);
    copy_short_run(b, a, count);
    copy_short_run(kept, b, count);
  } else {
    by_largest_piece(bytes, two_pieces, [x, y, bytes] { std::swap_ranges(x, x + bytes, y); });
  }
}

}  // namespace stackgep
