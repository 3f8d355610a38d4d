// Where program starts lie on the generator's cycle. The generator steps its
// 32-bit state by s' = 214013 s + 2531011 (mod 2^32), which passes through all
// 2^32 states before it repeats: a seed is a place on that one cycle, and a
// program start that makes D draws uses the D states after its seed. Two
// starts whose stretches of the cycle meet make some of the same draws.
#pragma once

#include <cstdint>
#include <span>

namespace stackgep::lab {

// The states on the cycle.
inline constexpr std::uint64_t cycle_length = std::uint64_t{1} << 32;

// The state `steps` draws after `state`, by jumps of 2^k draws.
[[nodiscard]] std::uint32_t state_after(std::uint32_t state, std::uint64_t steps) noexcept;

// The number of draws n, 0 <= n < 2^32, that lead from `from` to `to`. Bit k of
// n is found from bit k of the states: 2^k draws leave the low k bits of a
// state as they were and change bit k, so at most 32 jumps find it.
[[nodiscard]] std::uint32_t cycle_distance(std::uint32_t from, std::uint32_t to) noexcept;

// The draws of one program start: the `draws` states after `seed`.
struct cycle_stretch {
  std::uint32_t seed = 0;
  std::uint64_t draws = 0;
};

// How far the starts of a study share draws.
struct overlap_count {
  std::int64_t starts = 0;
  std::int64_t pairs = 0;              // starts x (starts - 1) / 2
  std::int64_t overlapping_pairs = 0;  // pairs whose stretches share at least one state
  std::int64_t same_seed_pairs = 0;    // of those, pairs that start at the same state
  std::uint64_t shared_draws = 0;      // the states two starts share, added over the pairs
  std::uint64_t fewest_draws = 0;
  std::uint64_t most_draws = 0;
};

// Counts the pairs of stretches that meet on the cycle, exactly: the
// stretches sorted by their place on the cycle, each is compared with those
// that begin inside it.
[[nodiscard]] overlap_count count_overlaps(std::span<const cycle_stretch> stretches);

// The same by comparing every pair: the definition the fast count is held to.
[[nodiscard]] overlap_count count_overlaps_pairwise(std::span<const cycle_stretch> stretches);

}  // namespace stackgep::lab
