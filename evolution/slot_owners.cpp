#include "evolution/slot_owners.hpp"

#include <algorithm>

#include "platform/wide_vector_code.hpp"

namespace stackgep {

namespace {

// Slots the vector form may store past a chromosome's last slot: two pieces
// of sixteen.
constexpr int overrun = 32;
// A table is kept for wheels of more chromosomes than this, counting the
// bounds below the spins costing no more on smaller ones; and of at most this
// many nominal slots per chromosome.
constexpr int fewest_chromosomes = 65;
constexpr double most_slots_per_chromosome = 32.0;
// Slots a wheel's last bound may lie past its nominal size: the shares are
// truncated, so the bounds sum to about the nominal size or less.
constexpr int spare_slots = 16;

// Whether the chromosome whose last slot is `to` can be entered, the slots
// up to from - 1 being owned by those before it: its bound does not lie below
// the one before, and not past the wheel's last.
constexpr bool enters(int from, int to, int last) noexcept {
  return to >= from - 1 && to <= last;
}

// One slot at a time.
bool fill_one_by_one(std::span<const int> wheel, std::uint16_t* owners, int last) noexcept {
  int from = 1;
  for (std::size_t c = 0; c < wheel.size(); ++c) {
    const int to = wheel[c];
    if (!enters(from, to, last)) {
      return false;
    }
    std::fill(owners + from, owners + to + 1, static_cast<std::uint16_t>(c));
    from = to + 1;
  }
  return true;
}

STACKGEP_AVX2_VECTORS_BEGIN

// Each chromosome stores its number over the 32 slots from its first, then
// sixteen at a time on to its last: most shares end within the first two
// pieces, so the loop beyond them is seldom taken. Slots stored past a
// chromosome's last belong to those after it, which store them again; those
// past the wheel's last are never read.
bool fill_avx2(std::span<const int> wheel, std::uint16_t* owners, int last) noexcept {
  int from = 1;
  for (std::size_t c = 0; c < wheel.size(); ++c) {
    const int to = wheel[c];
    if (!enters(from, to, last)) {
      return false;
    }
    const __m256i owner = _mm256_set1_epi16(static_cast<short>(c));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(owners + from), owner);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(owners + from + 16), owner);
    for (int s = from + 32; s <= to; s += 16) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(owners + s), owner);
    }
    from = to + 1;
  }
  return true;
}

STACKGEP_AVX2_VECTORS_END

}  // namespace

std::size_t slot_owner_entries(int population, double wheel_size) noexcept {
  if (population < fewest_chromosomes || wheel_size > most_slots_per_chromosome * population) {
    return 0;
  }
  return static_cast<std::size_t>(wheel_size) + 1 + spare_slots + overrun;
}

bool fill_slot_owners(std::span<const int> wheel, std::span<std::uint16_t> owners,
                      vector_path path) noexcept {
  if (wheel.empty()) {
    return false;
  }
  const int last = wheel.back();
  if (last < 1 || static_cast<std::size_t>(last) + 1 + overrun > owners.size()) {
    return false;
  }
  if (path == vector_path::none) {
    return fill_one_by_one(wheel, owners.data(), last);
  }
  return fill_avx2(wheel, owners.data(), last);
}

}  // namespace stackgep
