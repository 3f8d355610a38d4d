#include "evolution/selection.hpp"

#include <algorithm>

#include "platform/short_copies.hpp"
#include "platform/wide_vector_code.hpp"
#include "random/draw_runs.hpp"

namespace stackgep {

namespace {

// Wheels of at most this many chromosomes count the bounds below a spin;
// larger ones bisect.
constexpr int counted_wheel = 64;
// The vector forms count sixteen or eight bounds at a time, which costs less
// than a bisection's unforeseeable branches on wheels of up to this many
// chromosomes.
constexpr int vector_counted_wheel = 512;

}  // namespace

void build_roulette_wheel(std::span<const double> fitness_values, double average_fitness,
                          double relative_fitness_sum, double wheel_size, std::span<double> shares,
                          std::span<int> wheel) noexcept {
  const std::size_t population = fitness_values.size();
  // Mathematically the fitness sum, but this product can differ from it in the
  // last bits, and the wheel depends on those bits.
  const double divisor = average_fitness * relative_fitness_sum;
  // Each bound truncates a sum that holds the bound before it, a chain of
  // conversions as long as the population. Mostly the truncation of that sum
  // is the bound before plus the truncated share, so those whole-number sums
  // are taken as the wheel and then checked, each against the exact sum of
  // its share and the bound before, all independently of one another; where
  // one differs, the chain is followed bound by bound.
  bool whole = true;
  for (std::size_t i = 0; i < population; ++i) {
    shares[i] = fitness_values[i] * wheel_size / divisor;
    whole = whole && shares[i] >= 0.0 && shares[i] < 1e7;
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
  // without a branch; a large one finds the first by bisection.
  int below = 0;
  if (population <= counted_wheel) {
    for (const int bound : wheel) {
      below += bound < spin ? 1 : 0;
    }
  } else {
    below = static_cast<int>(std::lower_bound(wheel.begin(), wheel.end(), spin) - wheel.begin());
  }
  return below < population ? below : population - 1;
}

namespace {

STACKGEP_WIDE_VECTORS_BEGIN

// Every row a copy of the chromosome its spin selects, as chromosome_at
// finds it: the wheel's bounds below a spin are counted sixteen at a time (the
// wheel is padded with the largest int to a multiple of sixteen), and the
// codes copied 64 at a time, the last ones through a mask.
void select_rows_wide(const int* padded_wheel, int padded_length, int population, const int* spins,
                      const stored_code* old, stored_code* rows, int length) noexcept {
  const int rest = length % 64;
  const __mmask64 rest_lanes = rest == 0 ? 0 : ~__mmask64{0} >> (64 - rest);
  for (int k = 0; k < population; ++k) {
    const __m512i spin = _mm512_set1_epi32(spins[k]);
    int below = 0;
    for (int first = 0; first < padded_length; first += 16) {
      below += static_cast<int>(_mm_popcnt_u32(_mm512_cmplt_epi32_mask(
          _mm512_loadu_si512(static_cast<const void*>(padded_wheel + first)), spin)));
    }
    const stored_code* from = old + (below < population ? below : population - 1) * length;
    stored_code* to = rows + k * length;
    int n = 0;
    for (; n + 64 <= length; n += 64) {
      _mm512_storeu_si512(static_cast<void*>(to + n),
                          _mm512_loadu_si512(static_cast<const void*>(from + n)));
    }
    _mm512_mask_storeu_epi8(to + n, rest_lanes, _mm512_maskz_loadu_epi8(rest_lanes, from + n));
  }
}

STACKGEP_WIDE_VECTORS_END

STACKGEP_AVX2_VECTORS_BEGIN

// As select_rows_wide, eight bounds at a time; the rows are short copies.
void select_rows_avx2(const int* padded_wheel, int padded_length, int population, const int* spins,
                      const stored_code* old, stored_code* rows, int length) noexcept {
  for (int k = 0; k < population; ++k) {
    const __m256i spin = _mm256_set1_epi32(spins[k]);
    int below = 0;
    for (int first = 0; first < padded_length; first += 8) {
      const __m256i bounds =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(padded_wheel + first));
      below += static_cast<int>(_mm_popcnt_u32(static_cast<unsigned>(
          _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(spin, bounds))))));
    }
    copy_short_run(old + (below < population ? below : population - 1) * length, rows + k * length,
                   length);
  }
}

STACKGEP_AVX2_VECTORS_END

}  // namespace

void select_by_roulette(const fitness_scores& scores, const generation_statistics& statistics,
                        random_generator& random, const experiment& e, population_codes codes,
                        breeding_areas& areas, vector_path path) noexcept {
  const std::span<int> wheel(areas.wheel.data(), static_cast<std::size_t>(e.population));
  build_roulette_wheel(scores.fitness_values, statistics.average_fitness,
                       statistics.relative_fitness_sum, e.wheel_size, areas.shares, wheel);
  const int total = wheel.back();
  random_run_between(random, 1, total, 0, areas.spins);
  std::copy(codes.begin(), codes.end(), areas.population_copy.begin());
  // Read through locals: the copies may change any memory as far as the
  // compiler knows.
  const int population = e.population;
  const int length = e.chromosome_length;
  const stored_code* old = areas.population_copy.data();
  const int* spins = areas.spins.data();
  stored_code* rows = codes.data();
  if (path == vector_path::avx512 && population <= vector_counted_wheel) {
    select_rows_wide(areas.wheel.data(), static_cast<int>(areas.wheel.size()), population, spins,
                     old, rows, length);
    return;
  }
  if (path == vector_path::avx2 && population <= vector_counted_wheel) {
    select_rows_avx2(areas.wheel.data(), static_cast<int>(areas.wheel.size()), population, spins,
                     old, rows, length);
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
