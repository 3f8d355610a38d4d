#include "random/vector_draws.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/wide_vector_code.hpp"
#include "random/draw_runs.hpp"
#include "random/generator.hpp"

namespace stackgep::vector_draws {

namespace {

constexpr int lanes = 16;

constexpr random_generator::jump_table<lanes> jumps = random_generator::jumps_ahead<lanes>();
// Jumps to every state of a window, from the state before it.
constexpr random_generator::jump_table<draw_window::size> window_jumps =
    random_generator::jumps_ahead<draw_window::size>();

// A raw draw x modulo `magnitude`, computed as
// x - magnitude * ((x * multiply) >> shift), which needs no division.
struct reduction {
  std::uint32_t magnitude;
  std::uint32_t multiply;
  std::uint32_t shift;
};

constexpr reduction reduction_by(std::uint32_t magnitude, std::uint32_t shift) {
  if (magnitude == 32768u) {
    return {magnitude, 0u, 0u};
  }
  return {magnitude, ((1u << shift) + magnitude - 1u) / magnitude, shift};
}

constexpr bool reduces_every_draw(reduction r) {
  for (std::uint32_t x = 0; x < 32768u; ++x) {
    if (x - r.magnitude * ((x * r.multiply) >> r.shift) != x % r.magnitude) {
      return false;
    }
  }
  return true;
}

constexpr std::array<reduction, 5> reductions = {reduction_by(10, 18), reduction_by(100, 19),
                                                 reduction_by(1000, 25), reduction_by(10000, 26),
                                                 reduction_by(32768, 0)};
static_assert(reduces_every_draw(reductions[0]));
static_assert(reduces_every_draw(reductions[1]));
static_assert(reduces_every_draw(reductions[2]));
static_assert(reduces_every_draw(reductions[3]));
static_assert(reduces_every_draw(reductions[4]));

constexpr int class_of(int magnitude) noexcept {
  for (int c = 0; c < static_cast<int>(reductions.size()); ++c) {
    if (reductions[static_cast<std::size_t>(c)].magnitude ==
        static_cast<std::uint32_t>(magnitude)) {
      return c;
    }
  }
  return static_cast<int>(reductions.size()) - 1;
}

static_assert(reductions.size() == draw_window::classes);
static_assert([] {
  for (const int hi : {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 32767, 32768}) {
    if (magnitude_class_of(hi) != class_of(magnitude_of(hi))) {
      return false;
    }
  }
  return true;
}());

reduction reduction_for(int magnitude) noexcept {
  return reductions[static_cast<std::size_t>(class_of(magnitude))];
}

// The state `draws` draws (0..64) after `state`.
std::uint32_t state_after(std::uint32_t state, int draws) noexcept {
  const auto k = static_cast<std::size_t>(draws);
  return window_jumps.multiply[k] * state + window_jumps.add[k];
}

}  // namespace

STACKGEP_WIDE_VECTORS_BEGIN

namespace {
namespace wide {

__m512i load_lanes(const std::uint32_t* values) noexcept {
  return _mm512_loadu_si512(static_cast<const void*>(values));
}

// Draws in 16-bit lanes, 32 at a time: raw values reduced with
// the high half of a 16-bit product (every multiplier fits 16 bits).
__m512i reduce_halves(__m512i raw, reduction r) noexcept {
  const __m512i high = _mm512_mulhi_epu16(raw, _mm512_set1_epi16(static_cast<short>(r.multiply)));
  const __m512i quotient =
      _mm512_srl_epi16(high, _mm_cvtsi32_si128(r.shift > 16 ? static_cast<int>(r.shift) - 16 : 0));
  return _mm512_sub_epi16(
      raw, _mm512_mullo_epi16(quotient, _mm512_set1_epi16(static_cast<short>(r.magnitude))));
}

// Sixteen consecutive raw draws at a time: the states after each of them, and
// their values reduced.
class draw_block {
 public:
  draw_block(std::uint32_t state, reduction r) noexcept
      : states_(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_set1_epi32(static_cast<int>(state)),
                                                    load_lanes(jumps.multiply.data() + 1)),
                                 load_lanes(jumps.add.data() + 1))),
        reduction_(r) {}

  // The values of the draws that leave `states`, reduced.
  // Each raw value fills the low half of its 32-bit lane and the high half
  // is 0, so the 16-bit reduction of the window, on both halves, leaves the
  // high half 0 and costs no 32-bit multiply.
  [[nodiscard]] __m512i values_of(__m512i states) const noexcept {
    return reduce_halves(_mm512_and_si512(_mm512_srli_epi32(states, 16), _mm512_set1_epi32(0x7FFF)),
                         reduction_);
  }

  // The states `blocks` blocks of sixteen draws on (at most four blocks), by
  // one jump from these: blocks read this way wait on none before them.
  [[nodiscard]] __m512i states_ahead(int blocks) const noexcept {
    if (blocks == 0) {
      return states_;
    }
    const auto k = static_cast<std::size_t>(lanes * blocks);
    return _mm512_add_epi32(
        _mm512_mullo_epi32(states_, _mm512_set1_epi32(static_cast<int>(window_jumps.multiply[k]))),
        _mm512_set1_epi32(static_cast<int>(window_jumps.add[k])));
  }

  // On `blocks` blocks of sixteen draws at once.
  void skip(int blocks) noexcept { states_ = states_ahead(blocks); }

 private:
  __m512i states_;
  reduction reduction_;
};

// The state in lane `lane` of `states`.
std::uint32_t state_in(__m512i states, int lane) noexcept {
  return static_cast<std::uint32_t>(
      _mm512_cvtsi512_si32(_mm512_permutexvar_epi32(_mm512_set1_epi32(lane), states)));
}

int count_of(__mmask16 mask) noexcept {
  return static_cast<int>(_mm_popcnt_u32(mask));
}

// The lane of the n-th (from 1) set bit of `mask`.
int lane_of_nth(__mmask16 mask, int n) noexcept {
  return static_cast<int>(_tzcnt_u32(_pdep_u32(1u << (n - 1), mask)));
}

// Stores the first `count` lanes of `values` selected by `selected`, packed,
// at out[0..count).
void store_packed(int* out, __mmask16 selected, __m512i values, int count) noexcept {
  _mm512_mask_storeu_epi32(out, static_cast<__mmask16>((1u << count) - 1u),
                           _mm512_maskz_compress_epi32(selected, values));
}

// The raw values of a window's 64 draws in 16-bit lanes, draws 0..31 and
// 32..63.
using raw_window = __m512i[2];

// The raw values of the 64 draws after `before`. Every block of sixteen
// states comes from `before` by its own jump, so that no block's multiply
// waits on the block before.
void raw_draws(std::uint32_t before, raw_window& raw) noexcept {
  const __m512i start = _mm512_set1_epi32(static_cast<int>(before));
  __m256i blocks[4];
  for (int q = 0; q < 4; ++q) {
    const __m512i states = _mm512_add_epi32(
        _mm512_mullo_epi32(start, load_lanes(window_jumps.multiply.data() + 16 * q + 1)),
        load_lanes(window_jumps.add.data() + 16 * q + 1));
    blocks[q] = _mm512_cvtepi32_epi16(
        _mm512_and_si512(_mm512_srli_epi32(states, 16), _mm512_set1_epi32(0x7FFF)));
  }
  raw[0] = _mm512_inserti64x4(_mm512_castsi256_si512(blocks[0]), blocks[1], 1);
  raw[1] = _mm512_inserti64x4(_mm512_castsi256_si512(blocks[2]), blocks[3], 1);
}

// A window of 64 draws modulo 10 for change_runs: the state before them,
// their values, and 1 << value of each in 16-bit lanes (draws 0..31 and
// 32..63).
struct allowed_window {
  alignas(64) std::uint8_t values[64];
  __m512i low_bits;
  __m512i high_bits;
  std::uint32_t before;
};

void fill_window(allowed_window& window, std::uint32_t before) noexcept {
  raw_window raw;
  raw_draws(before, raw);
  const __m512i low = reduce_halves(raw[0], reductions[0]);
  const __m512i high = reduce_halves(raw[1], reductions[0]);
  _mm256_store_si256(reinterpret_cast<__m256i*>(window.values), _mm512_cvtepi16_epi8(low));
  _mm256_store_si256(reinterpret_cast<__m256i*>(window.values + 32), _mm512_cvtepi16_epi8(high));
  const __m512i one = _mm512_set1_epi16(1);
  window.low_bits = _mm512_sllv_epi16(one, low);
  window.high_bits = _mm512_sllv_epi16(one, high);
  window.before = before;
}

// The draws of the window whose values lie in `allowed`, one bit each.
std::uint64_t allowed_in(const allowed_window& window, unsigned allowed) noexcept {
  const __m512i set = _mm512_set1_epi16(static_cast<short>(allowed));
  return (static_cast<std::uint64_t>(_mm512_test_epi16_mask(window.high_bits, set)) << 32) |
         _mm512_test_epi16_mask(window.low_bits, set);
}

// Reduces the window's draws, their raw values in `raw`, in the classes
// from..to - 1.
void reduce_window(draw_window& window, const raw_window& raw, int from, int to) noexcept {
  for (int c = 0; c < draw_window::classes; ++c) {
    if (c >= from && c < to) {
      const reduction r = reductions[static_cast<std::size_t>(c)];
      std::uint16_t* out = window.reduced[static_cast<std::size_t>(c)].data();
      _mm512_store_si512(static_cast<void*>(out), reduce_halves(raw[0], r));
      _mm512_store_si512(static_cast<void*>(out + 32), reduce_halves(raw[1], r));
    }
  }
}

void load_raw(const std::uint16_t* from, raw_window& raw) noexcept {
  raw[0] = _mm512_load_si512(static_cast<const void*>(from));
  raw[1] = _mm512_load_si512(static_cast<const void*>(from + 32));
}

void store_raw(std::uint16_t* to, const raw_window& raw) noexcept {
  _mm512_store_si512(static_cast<void*>(to), raw[0]);
  _mm512_store_si512(static_cast<void*>(to + 32), raw[1]);
}

// The window's 64 draws as bytes, values beyond 255 saturated to 255, which
// lies beyond every range of different values.
using window_bytes = __m512i;

window_bytes bytes_of(const std::uint16_t* reduced) noexcept {
  const __m256i first =
      _mm512_cvtusepi16_epi8(_mm512_load_si512(static_cast<const void*>(reduced)));
  const __m256i second =
      _mm512_cvtusepi16_epi8(_mm512_load_si512(static_cast<const void*>(reduced + 32)));
  return _mm512_inserti64x4(_mm512_castsi256_si512(first), second, 1);
}

// The window's draws equal to `value`, one bit each.
std::uint64_t drawn_as(window_bytes bytes, int value) noexcept {
  return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(static_cast<char>(value)));
}

// The window's draws of at most `last`, one bit each.
std::uint64_t drawn_up_to(window_bytes bytes, int last) noexcept {
  return _mm512_cmple_epu8_mask(bytes, _mm512_set1_epi8(static_cast<char>(last)));
}

// The 64 draws whose raw values are `raw` modulo 10 as bytes, stored at
// to[0..64) as well.
window_bytes tens_of(const raw_window& raw, std::uint8_t* to) noexcept {
  const window_bytes bytes = _mm512_inserti64x4(
      _mm512_castsi256_si512(_mm512_cvtepi16_epi8(reduce_halves(raw[0], reductions[0]))),
      _mm512_cvtepi16_epi8(reduce_halves(raw[1], reductions[0])), 1);
  _mm512_store_si512(static_cast<void*>(to), bytes);
  return bytes;
}

#include "random/vector_draw_loops.inc"

int window_between(draw_window& window, int magnitude_class, int lo, int hi) noexcept {
  const std::uint16_t* values = reduced_draws(window, magnitude_class);
  const __m512i low = _mm512_set1_epi16(static_cast<short>(lo));
  const __m512i span = _mm512_set1_epi16(static_cast<short>(hi - lo));
  for (;;) {
    keep_drawing(window);
    const __m512i first = _mm512_load_si512(static_cast<const void*>(values));
    const __m512i second = _mm512_load_si512(static_cast<const void*>(values + 32));
    const std::uint64_t in_range =
        (static_cast<std::uint64_t>(_mm512_cmple_epu16_mask(_mm512_sub_epi16(second, low), span))
         << 32) |
        _mm512_cmple_epu16_mask(_mm512_sub_epi16(first, low), span);
    const std::uint64_t candidates = in_range & (~std::uint64_t{0} << window.next);
    if (candidates != 0) {
      const int lane = static_cast<int>(_tzcnt_u64(candidates));
      window.next = lane + 1;
      return values[lane];
    }
    window.next = draw_window::size;
  }
}

void run_between(std::uint32_t& state, int magnitude, int lo, int hi, int* values,
                 int count) noexcept {
  const __m512i low = _mm512_set1_epi32(lo);
  const __m512i span = _mm512_set1_epi32(hi - lo);
  keep_until(state, reduction_for(magnitude), values, count, [low, span](__m512i block) {
    return _mm512_cmple_epu32_mask(_mm512_sub_epi32(block, low), span);
  });
}

}  // namespace wide
}  // namespace

STACKGEP_WIDE_VECTORS_END

namespace {

// Lanes of a 256-bit register selected by an 8-bit mask, packed to its front:
// for every mask, the numbers of its selected lanes in order, a byte each.
// This table does what the 512-bit compress instruction does.
constexpr std::array<std::uint64_t, 256> packed_lane_order = [] {
  std::array<std::uint64_t, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    int placed = 0;
    for (unsigned lane = 0; lane < 8; ++lane) {
      if ((mask >> lane & 1u) != 0) {
        table[mask] |= std::uint64_t{lane} << (8 * placed++);
      }
    }
  }
  return table;
}();

}  // namespace

STACKGEP_AVX2_VECTORS_BEGIN

namespace {
namespace avx2 {

constexpr int lanes = 8;

__m256i load_lanes(const std::uint32_t* values) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
}

// Sixteen draws in 16-bit lanes reduced with the high half of a 16-bit
// product, as the 512-bit form.
__m256i reduce_halves(__m256i raw, reduction r) noexcept {
  const __m256i high = _mm256_mulhi_epu16(raw, _mm256_set1_epi16(static_cast<short>(r.multiply)));
  const __m256i quotient =
      _mm256_srl_epi16(high, _mm_cvtsi32_si128(r.shift > 16 ? static_cast<int>(r.shift) - 16 : 0));
  return _mm256_sub_epi16(
      raw, _mm256_mullo_epi16(quotient, _mm256_set1_epi16(static_cast<short>(r.magnitude))));
}

// Eight consecutive raw draws at a time: the states after each of them, and
// their values reduced.
class draw_block {
 public:
  draw_block(std::uint32_t state, reduction r) noexcept
      : states_(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(state)),
                                                    load_lanes(jumps.multiply.data() + 1)),
                                 load_lanes(jumps.add.data() + 1))),
        reduction_(r) {}

  // The values of the draws that leave `states`, reduced.
  // Each raw value fills the low half of its 32-bit lane and the high half
  // is 0, so the 16-bit reduction of the window, on both halves, leaves the
  // high half 0 and costs no 32-bit multiply.
  [[nodiscard]] __m256i values_of(__m256i states) const noexcept {
    return reduce_halves(_mm256_and_si256(_mm256_srli_epi32(states, 16), _mm256_set1_epi32(0x7FFF)),
                         reduction_);
  }

  // The states `blocks` blocks of eight draws on (at most eight blocks), by
  // one jump from these: blocks read this way wait on none before them.
  [[nodiscard]] __m256i states_ahead(int blocks) const noexcept {
    if (blocks == 0) {
      return states_;
    }
    const auto k = static_cast<std::size_t>(lanes * blocks);
    return _mm256_add_epi32(
        _mm256_mullo_epi32(states_, _mm256_set1_epi32(static_cast<int>(window_jumps.multiply[k]))),
        _mm256_set1_epi32(static_cast<int>(window_jumps.add[k])));
  }

  // On `blocks` blocks of eight draws at once.
  void skip(int blocks) noexcept { states_ = states_ahead(blocks); }

 private:
  __m256i states_;
  reduction reduction_;
};

// The state in lane `lane` of `states`.
std::uint32_t state_in(__m256i states, int lane) noexcept {
  return static_cast<std::uint32_t>(
      _mm256_cvtsi256_si32(_mm256_permutevar8x32_epi32(states, _mm256_set1_epi32(lane))));
}

// The lanes whose 32-bit values are all ones, one bit each.
unsigned lane_mask(__m256i flags) noexcept {
  return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(flags)));
}

// The sixteen-bit lanes of two registers whose values are all ones, one bit
// each, the lanes of `first` in the low half.
unsigned halfword_mask(__m256i first, __m256i second) noexcept {
  const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(first, second), 0xD8);
  return static_cast<unsigned>(_mm256_movemask_epi8(bytes));
}

// Sixteen 16-bit lanes from the eight 32-bit lanes of `first`, then of
// `second`, each below 65536.
__m256i narrow(__m256i first, __m256i second) noexcept {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
}

// Thirty-two bytes from the sixteen 16-bit lanes of `first`, then of
// `second`, values beyond 255 saturated to 255.
__m256i narrow_bytes(__m256i first, __m256i second) noexcept {
  // Packing works within 128-bit halves: the quarters come out in the order
  // 0, 2, 1, 3.
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
}

int count_of(unsigned mask) noexcept {
  return static_cast<int>(_mm_popcnt_u32(mask));
}

// The lane of the n-th (from 1) set bit of the 8-bit `mask`, read from the
// table of packed lanes: the bit deposit that the 512-bit form uses is
// microcoded, some hundred cycles, on AMD processors before Zen 3, which
// have AVX2.
int lane_of_nth(unsigned mask, int n) noexcept {
  return static_cast<int>(packed_lane_order[mask] >> (8 * (n - 1)) & 0xFFu);
}

// Stores the first `count` lanes of `values` selected by `selected`, packed,
// at out[0..count).
void store_packed(int* out, unsigned selected, __m256i values, int count) noexcept {
  const __m256i order =
      _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(packed_lane_order[selected])));
  if (count == lanes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permutevar8x32_epi32(values, order));
    return;
  }
  const __m256i first_lanes =
      _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  _mm256_maskstore_epi32(out, first_lanes, _mm256_permutevar8x32_epi32(values, order));
}

// x <= bound in every 32-bit lane, both taken as unsigned.
__m256i at_most(__m256i x, __m256i bound) noexcept {
  return _mm256_cmpeq_epi32(_mm256_min_epu32(x, bound), x);
}

// The raw values of a window's 64 draws in 16-bit lanes, sixteen draws a
// register.
using raw_window = __m256i[4];

// The raw values of the 64 draws after `before`. Every block of eight states
// comes from `before` by its own jump, so that no block's multiply waits on
// the block before.
void raw_draws(std::uint32_t before, raw_window& raw) noexcept {
  const __m256i start = _mm256_set1_epi32(static_cast<int>(before));
  for (int q = 0; q < 4; ++q) {
    __m256i halves[2];
    for (int h = 0; h < 2; ++h) {
      const int first = 16 * q + 8 * h;
      const __m256i states = _mm256_add_epi32(
          _mm256_mullo_epi32(start, load_lanes(window_jumps.multiply.data() + first + 1)),
          load_lanes(window_jumps.add.data() + first + 1));
      halves[h] = _mm256_and_si256(_mm256_srli_epi32(states, 16), _mm256_set1_epi32(0x7FFF));
    }
    raw[q] = narrow(halves[0], halves[1]);
  }
}

// A window of 64 draws modulo 10 for change_runs: the state before them, and
// their values as bytes, in memory and in two registers of 32 draws.
struct allowed_window {
  alignas(64) std::uint8_t values[64];
  __m256i bytes[2];
  std::uint32_t before;
};

void fill_window(allowed_window& window, std::uint32_t before) noexcept {
  raw_window raw;
  raw_draws(before, raw);
  for (int half = 0; half < 2; ++half) {
    window.bytes[half] = narrow_bytes(reduce_halves(raw[2 * half], reductions[0]),
                                      reduce_halves(raw[2 * half + 1], reductions[0]));
    _mm256_store_si256(reinterpret_cast<__m256i*>(window.values + 32 * half), window.bytes[half]);
  }
  window.before = before;
}

// The draws of the window whose values lie in `allowed`, one bit each: a
// byte shuffle looks every value up in a table of the sixteen values 0..15,
// all ones where the value is allowed.
std::uint64_t allowed_in(const allowed_window& window, unsigned allowed) noexcept {
  const __m256i value_bits =
      _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                       32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  // Byte v of each half holds the byte of `allowed` that has bit v.
  const __m256i spread =
      _mm256_shuffle_epi8(_mm256_set1_epi16(static_cast<short>(allowed)),
                          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0,
                                           0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
  const __m256i table = _mm256_cmpeq_epi8(_mm256_and_si256(spread, value_bits), value_bits);
  const auto in_set = [table](__m256i bytes) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_shuffle_epi8(table, bytes)));
  };
  return static_cast<std::uint64_t>(in_set(window.bytes[1])) << 32 | in_set(window.bytes[0]);
}

void reduce_window(draw_window& window, const raw_window& raw, int from, int to) noexcept {
  for (int c = 0; c < draw_window::classes; ++c) {
    if (c >= from && c < to) {
      const reduction r = reductions[static_cast<std::size_t>(c)];
      std::uint16_t* out = window.reduced[static_cast<std::size_t>(c)].data();
      for (int q = 0; q < 4; ++q) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + 16 * q), reduce_halves(raw[q], r));
      }
    }
  }
}

void load_raw(const std::uint16_t* from, raw_window& raw) noexcept {
  for (int q = 0; q < 4; ++q) {
    raw[q] = _mm256_load_si256(reinterpret_cast<const __m256i*>(from + 16 * q));
  }
}

void store_raw(std::uint16_t* to, const raw_window& raw) noexcept {
  for (int q = 0; q < 4; ++q) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(to + 16 * q), raw[q]);
  }
}

// The window's 64 draws as bytes in two registers, values beyond 255
// saturated to 255, which lies beyond every range of different values.
struct window_bytes {
  __m256i first;
  __m256i second;
};

window_bytes bytes_of(const std::uint16_t* reduced) noexcept {
  const auto load = [reduced](int at) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(reduced + at));
  };
  return window_bytes{narrow_bytes(load(0), load(16)), narrow_bytes(load(32), load(48))};
}

// The window's draws equal to `value`, one bit each.
std::uint64_t drawn_as(const window_bytes& bytes, int value) noexcept {
  const __m256i v = _mm256_set1_epi8(static_cast<char>(value));
  const auto low =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes.first, v)));
  const auto high =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes.second, v)));
  return static_cast<std::uint64_t>(high) << 32 | low;
}

// The window's draws of at most `last`, one bit each.
std::uint64_t drawn_up_to(const window_bytes& bytes, int last) noexcept {
  const __m256i top = _mm256_set1_epi8(static_cast<char>(last));
  const auto in_range = [top](__m256i x) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(x, top), x)));
  };
  return static_cast<std::uint64_t>(in_range(bytes.second)) << 32 | in_range(bytes.first);
}

window_bytes tens_of(const raw_window& raw, std::uint8_t* to) noexcept {
  const auto tens = [&raw](int q) { return reduce_halves(raw[q], reductions[0]); };
  const window_bytes bytes{narrow_bytes(tens(0), tens(1)), narrow_bytes(tens(2), tens(3))};
  _mm256_store_si256(reinterpret_cast<__m256i*>(to), bytes.first);
  _mm256_store_si256(reinterpret_cast<__m256i*>(to + 32), bytes.second);
  return bytes;
}

#include "random/vector_draw_loops.inc"

int window_between(draw_window& window, int magnitude_class, int lo, int hi) noexcept {
  const std::uint16_t* values = reduced_draws(window, magnitude_class);
  const __m256i low = _mm256_set1_epi16(static_cast<short>(lo));
  const __m256i span = _mm256_set1_epi16(static_cast<short>(hi - lo));
  const auto in_range = [low, span](const std::uint16_t* from) {
    const __m256i offset =
        _mm256_sub_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(from)), low);
    return _mm256_cmpeq_epi16(_mm256_min_epu16(offset, span), offset);
  };
  for (;;) {
    keep_drawing(window);
    std::uint64_t found = 0;
    for (int pair = 0; pair < 2; ++pair) {
      found |= std::uint64_t{halfword_mask(in_range(values + 32 * pair),
                                           in_range(values + 32 * pair + 16))}
               << (32 * pair);
    }
    const std::uint64_t candidates = found & (~std::uint64_t{0} << window.next);
    if (candidates != 0) {
      const int lane = static_cast<int>(_tzcnt_u64(candidates));
      window.next = lane + 1;
      return values[lane];
    }
    window.next = draw_window::size;
  }
}

void run_between(std::uint32_t& state, int magnitude, int lo, int hi, int* values,
                 int count) noexcept {
  const __m256i low = _mm256_set1_epi32(lo);
  const __m256i span = _mm256_set1_epi32(hi - lo);
  keep_until(state, reduction_for(magnitude), values, count, [low, span](__m256i block) {
    return lane_mask(at_most(_mm256_sub_epi32(block, low), span));
  });
}

}  // namespace avx2
}  // namespace

STACKGEP_AVX2_VECTORS_END

// Each routine runs the form of its path: the 512-bit one on avx512, the
// 256-bit one on avx2.

void open_window(draw_window& window, vector_path path, std::uint32_t state) noexcept {
  window.path = path;
  window.classes_ready = draw_window::opening_classes;
  if (path == vector_path::avx512) {
    wide::store_raw_ahead(window, state);
    wide::refill(window, state);
  } else {
    avx2::store_raw_ahead(window, state);
    avx2::refill(window, state);
  }
}

std::uint32_t window_state(const draw_window& window) noexcept {
  return state_after(window.before, window.next);
}

int window_between(draw_window& window, int magnitude_class, int lo, int hi) noexcept {
  return window.path == vector_path::avx512 ? wide::window_between(window, magnitude_class, lo, hi)
                                            : avx2::window_between(window, magnitude_class, lo, hi);
}

void window_distinct(draw_window& window, int magnitude, int last, int* values,
                     int count) noexcept {
  if (window.path == vector_path::avx512) {
    wide::window_distinct(window, magnitude, last, values, count);
  } else {
    avx2::window_distinct(window, magnitude, last, values, count);
  }
}

void window_distinct_wide(draw_window& window, int magnitude, int last, int* values,
                          int count) noexcept {
  if (window.path == vector_path::avx512) {
    wide::window_distinct_wide(window, magnitude, last, values, count);
  } else {
    avx2::window_distinct_wide(window, magnitude, last, values, count);
  }
}

void run_between(vector_path path, std::uint32_t& state, int magnitude, int lo, int hi, int* values,
                 int count) noexcept {
  if (path == vector_path::avx512) {
    wide::run_between(state, magnitude, lo, hi, values, count);
  } else {
    avx2::run_between(state, magnitude, lo, hi, values, count);
  }
}

void change_runs(vector_path path, std::uint32_t& state, const int* places,
                 const std::uint16_t* sets, std::uint8_t* out, int count) noexcept {
  if (path == vector_path::avx512) {
    wide::change_runs(state, places, sets, out, count);
  } else {
    avx2::change_runs(state, places, sets, out, count);
  }
}

void sized_orders(vector_path path, std::uint32_t& state, sized_order* orders, int count) noexcept {
  if (path == vector_path::avx512) {
    wide::sized_orders(state, orders, count);
  } else {
    avx2::sized_orders(state, orders, count);
  }
}

}  // namespace stackgep::vector_draws
