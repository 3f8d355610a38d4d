#include "evolution/selection.hpp"

#include <algorithm>
#include <array>

#include "evolution/slot_owners.hpp"
#include "platform/short_copies.hpp"
#include "platform/wide_vector_code.hpp"
#include "random/draw_runs.hpp"

namespace stackgep {

namespace {

// Wheels of at most this many chromosomes count the bounds below a spin;
// larger ones bisect.
constexpr int counted_wheel = 64;
// The vector forms compare each bound with sixteen or eight spins at a time,
// which costs less than a bisection's unforeseeable branches on wheels of up
// to this many chromosomes.
constexpr int vector_counted_wheel = 512;
// Without vectors, a table of the wheel's slots costs less than bisecting
// for each spin on wheels of more chromosomes than this (about the same at
// 200, 1% less at 300, 2.5% less at 600 and 1000 of a whole start).
constexpr int bisected_wheel = 256;

STACKGEP_AVX2_VECTORS_BEGIN

// The whole-number wheel of build_roulette_wheel four chromosomes at a time:
// the shares by the same multiplication and division; each bound the sum of
// the truncated shares so far, summed within a register by two shifts; each
// checked to be its share plus the bound before, truncated. Returns false
// when a share lies outside 0 <= share < 1e7 or a check fails (the wheel is
// then left in part); the shares are written either way. The lanes past the
// last chromosome have a share of 0, which neither fails a check nor moves a
// bound, and are not stored.
bool whole_wheel_avx2(const double* fitness_values, int population, double wheel_size,
                      double divisor, double* shares, int* wheel) noexcept {
  const __m256d size = _mm256_set1_pd(wheel_size);
  const __m256d by = _mm256_set1_pd(divisor);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d limit = _mm256_set1_pd(1e7);
  const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
  __m256d whole = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  __m128i exact = _mm_set1_epi32(-1);
  __m128i before = _mm_setzero_si128();  // the bounds of the four before, the last in lane 3
  for (int first = 0; first < population; first += 4) {
    const __m128i in_use = _mm_cmpgt_epi32(_mm_set1_epi32(population - first), lanes);
    const __m256i in_use_wide = _mm256_cvtepi32_epi64(in_use);
    const __m256d share = _mm256_div_pd(
        _mm256_mul_pd(_mm256_maskload_pd(fitness_values + first, in_use_wide), size), by);
    // A masked store takes many cycles on some processors (AMD's among
    // them), so only the last four, where some lanes lie past the
    // population, go through one.
    const bool whole_four = first + 4 <= population;
    if (whole_four) {
      _mm256_storeu_pd(shares + first, share);
    } else {
      _mm256_maskstore_pd(shares + first, in_use_wide, share);
    }
    whole = _mm256_and_pd(whole, _mm256_and_pd(_mm256_cmp_pd(share, zero, _CMP_GE_OQ),
                                               _mm256_cmp_pd(share, limit, _CMP_LT_OQ)));
    __m128i bounds = _mm256_cvttpd_epi32(share);
    bounds = _mm_add_epi32(bounds, _mm_slli_si128(bounds, 4));
    bounds = _mm_add_epi32(bounds, _mm_slli_si128(bounds, 8));
    bounds = _mm_add_epi32(bounds, _mm_shuffle_epi32(before, 0xFF));
    if (whole_four) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(wheel + first), bounds);
    } else {
      _mm_maskstore_epi32(wheel + first, in_use, bounds);
    }
    const __m128i below = _mm_alignr_epi8(bounds, before, 12);
    exact = _mm_and_si128(
        exact, _mm_cmpeq_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(share, _mm256_cvtepi32_pd(below))),
                               bounds));
    before = bounds;
  }
  return _mm256_movemask_pd(whole) == 0xF && _mm_movemask_epi8(exact) == 0xFFFF;
}

STACKGEP_AVX2_VECTORS_END

}  // namespace

void build_roulette_wheel(std::span<const double> fitness_values, double average_fitness,
                          double relative_fitness_sum, double wheel_size, std::span<double> shares,
                          std::span<int> wheel, vector_path path) noexcept {
  const std::size_t population = fitness_values.size();
  // Mathematically the fitness sum, but this product can differ from it in the
  // last bits, and the wheel depends on those bits.
  const double divisor = average_fitness * relative_fitness_sum;
  // Every vector path runs the 256-bit form: a wheel is some thirty doubles.
  if (path != vector_path::none &&
      whole_wheel_avx2(fitness_values.data(), static_cast<int>(population), wheel_size, divisor,
                       shares.data(), wheel.data())) {
    return;
  }
  // Each bound truncates a sum that holds the bound before it, a chain of
  // conversions as long as the population. Mostly the truncation of that sum
  // is the bound before plus the truncated share, so those whole-number sums
  // are taken as the wheel and then checked, each against the exact sum of
  // its share and the bound before, all independently of one another; where
  // one differs, the chain is followed bound by bound.
  // The shares first, and the check after, so that the divisions, which
  // depend on none before them, are made two at a time.
  for (std::size_t i = 0; i < population; ++i) {
    shares[i] = fitness_values[i] * wheel_size / divisor;
  }
  bool whole = true;
  for (std::size_t i = 0; i < population; ++i) {
    whole &= shares[i] >= 0.0 && shares[i] < 1e7;
  }
  if (whole) {
    int bound = 0;
    for (std::size_t i = 0; i < population; ++i) {
      bound += static_cast<int>(shares[i]);
      wheel[i] = bound;
    }
    bool exact = true;
    for (std::size_t i = 0; i < population; ++i) {
      const int below = i == 0 ? 0 : wheel[i - 1];
      exact = exact && static_cast<int>(shares[i] + static_cast<double>(below)) == wheel[i];
    }
    if (exact) {
      return;
    }
  }
  int bound = 0;
  for (std::size_t i = 0; i < population; ++i) {
    bound = static_cast<int>(shares[i] + static_cast<double>(bound));
    wheel[i] = bound;
  }
}

int chromosome_at(std::span<const int> wheel, int spin) noexcept {
  const int population = static_cast<int>(wheel.size());
  // The bounds never decrease, so the first chromosome whose bound reaches the
  // spin comes after exactly the bounds below it. A small wheel counts them
  // without a branch; a large one finds the first by bisection, also without
  // a branch on the bounds: each step keeps the upper half of the bounds
  // left when the last bound of the lower half lies below the spin, so the
  // spins' steps never wait on a mispredicted comparison.
  int below = 0;
  if (population <= counted_wheel) {
    for (const int bound : wheel) {
      below += bound < spin ? 1 : 0;
    }
  } else {
    int left = population;
    while (left > 1) {
      const int half = left / 2;
      below += wheel[static_cast<std::size_t>(below + half - 1)] < spin ? half : 0;
      left -= half;
    }
    below += wheel[static_cast<std::size_t>(below)] < spin ? 1 : 0;
  }
  return below < population ? below : population - 1;
}

namespace {

STACKGEP_WIDE_VECTORS_BEGIN

// Every row a copy of the chromosome its spin selects, as chromosome_at
// finds it: the spins are taken sixteen at a time, each of the wheel's bounds
// compared with sixteen spins at once, and each spin counts the bounds below
// it, a step that waits only on one addition. The codes are copied 64 at a
// time, the last ones through a mask.
void select_rows_wide(const int* wheel, int population, const int* spins, const stored_code* old,
                      stored_code* rows, int length) noexcept {
  const int rest = length % 64;
  const __mmask64 rest_lanes = rest == 0 ? 0 : ~__mmask64{0} >> (64 - rest);
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i last = _mm512_set1_epi32(population - 1);
  for (int first = 0; first < population; first += 16) {
    const __mmask16 in_use = _mm512_cmplt_epi32_mask(lanes, _mm512_set1_epi32(population - first));
    const __m512i spin = _mm512_maskz_loadu_epi32(in_use, spins + first);
    __m512i below = _mm512_setzero_si512();
    for (int b = 0; b < population; ++b) {
      below = _mm512_mask_add_epi32(
          below, _mm512_cmpgt_epi32_mask(spin, _mm512_set1_epi32(wheel[b])), below, one);
    }
    alignas(64) int selected[16];
    _mm512_store_si512(static_cast<void*>(selected), _mm512_min_epi32(below, last));
    const int end = std::min(16, population - first);
    for (int n = 0; n < end; ++n) {
      const stored_code* from = old + selected[n] * length;
      stored_code* to = rows + (first + n) * length;
      int c = 0;
      for (; c + 64 <= length; c += 64) {
        _mm512_storeu_si512(static_cast<void*>(to + c),
                            _mm512_loadu_si512(static_cast<const void*>(from + c)));
      }
      _mm512_mask_storeu_epi8(to + c, rest_lanes, _mm512_maskz_loadu_epi8(rest_lanes, from + c));
    }
  }
}

STACKGEP_WIDE_VECTORS_END

STACKGEP_AVX2_VECTORS_BEGIN

// As select_rows_wide. Where the wheel's slots fit a table of their owners
// (`owners`), each spin reads its chromosome there. Otherwise the spins are
// taken eight to a register and four registers at a time: each of the wheel's
// bounds is compared with 32 spins at once, and each spin counts the bounds
// below it, a step that waits only on one subtraction; four counts side by
// side keep that step from making each bound wait on the one before. The
// rows are short copies.
void select_rows_avx2(const int* wheel, int population, std::span<std::uint16_t> owners,
                      const int* spins, const stored_code* old, stored_code* rows,
                      int length) noexcept {
  if (fill_slot_owners(std::span<const int>(wheel, static_cast<std::size_t>(population)), owners,
                       vector_path::avx2)) {
    for (int k = 0; k < population; ++k) {
      copy_short_run(old + owners[static_cast<std::size_t>(spins[k])] * length, rows + k * length,
                     length);
    }
    return;
  }
  constexpr int groups = 4;
  constexpr int block = 8 * groups;
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i last = _mm256_set1_epi32(population - 1);
  for (int first = 0; first < population; first += block) {
    __m256i spin[groups];
    __m256i below[groups];
    for (int g = 0; g < groups; ++g) {
      const __m256i in_use =
          _mm256_cmpgt_epi32(_mm256_set1_epi32(population - first - 8 * g), lanes);
      spin[g] = _mm256_maskload_epi32(spins + first + 8 * g, in_use);
      below[g] = _mm256_setzero_si256();
    }
    for (int b = 0; b < population; ++b) {
      const __m256i bound = _mm256_set1_epi32(wheel[b]);
      for (std::size_t g = 0; g < groups; ++g) {
        below[g] = _mm256_sub_epi32(below[g], _mm256_cmpgt_epi32(spin[g], bound));
      }
    }
    alignas(32) std::array<int, block> selected;
    for (std::size_t g = 0; g < groups; ++g) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(selected.data() + 8 * g),
                         _mm256_min_epi32(below[g], last));
    }
    const int end = std::min(block, population - first);
    for (int n = 0; n < end; ++n) {
      copy_short_run(old + selected[static_cast<std::size_t>(n)] * length,
                     rows + (first + n) * length, length);
    }
  }
}

STACKGEP_AVX2_VECTORS_END

}  // namespace

void select_by_roulette(const fitness_scores& scores, const generation_statistics& statistics,
                        random_generator& random, const experiment& e,
                        const_population_codes old_codes, population_codes codes,
                        breeding_areas& areas, vector_path path) noexcept {
  const std::span<int> wheel(areas.wheel.data(), static_cast<std::size_t>(e.population));
  build_roulette_wheel(scores.fitness_values, statistics.average_fitness,
                       statistics.relative_fitness_sum, e.wheel_size, areas.shares, wheel);
  const int total = wheel.back();
  random_run_between(random, 1, total, 0, areas.spins);
  // Read through locals: the copies may change any memory as far as the
  // compiler knows.
  const int population = e.population;
  const int length = e.chromosome_length;
  const stored_code* old = old_codes.data();
  const int* spins = areas.spins.data();
  stored_code* rows = codes.data();
  if (path == vector_path::avx512 && population <= vector_counted_wheel) {
    select_rows_wide(areas.wheel.data(), population, spins, old, rows, length);
    return;
  }
  // On the 256-bit path, wheels of more than 512 chromosomes as well where
  // their slots fit a table.
  if (path == vector_path::avx2 &&
      (population <= vector_counted_wheel || !areas.slot_owners.empty())) {
    select_rows_avx2(areas.wheel.data(), population, areas.slot_owners, spins, old, rows, length);
    return;
  }
  // Elsewhere, each spin's chromosome is read from a table of the wheel's
  // slots where one is kept (without vectors, on large wheels only), and
  // found by chromosome_at otherwise.
  if ((path != vector_path::none || population > bisected_wheel) &&
      fill_slot_owners(wheel, areas.slot_owners, path)) {
    const std::uint16_t* owners = areas.slot_owners.data();
    for (int k = 0; k < population; ++k) {
      copy_short_run(old + owners[spins[k]] * length, rows + k * length, length);
    }
    return;
  }
  for (int k = 0; k < population; ++k) {
    const int selected = chromosome_at(wheel, spins[k]);
    copy_short_run(old + selected * length, rows + k * length, length);
  }
}

void insert_elite(int generation_index, const run_records& records,
                  population_store& population) noexcept {
  if (generation_index < 1) {
    return;
  }
  population.place_chromosome(0, records.best_chromosome(generation_index - 1));
}

}  // namespace stackgep
