#include "evolution/statistics.hpp"

#include <cstddef>

#include "platform/wide_vector_code.hpp"

namespace stackgep {

namespace {

double sum_one_by_one(std::span<const double> values) noexcept {
  double sum = 0.0;
  for (const double value : values) {
    sum += value;
  }
  return sum;
}

// Values of magnitude below 2^31, at most 2^22 of them: their partial sums
// stay below 2^53.
constexpr double whole_bound = 2147483648.0;
constexpr std::size_t most_whole_values = std::size_t{1} << 22;

STACKGEP_AVX2_VECTORS_BEGIN

// Where every value is a whole number below whole_bound and they are at most
// most_whole_values, every partial sum in any order is a whole number below
// 2^53, which a double holds exactly: four lanes of sums then give the exact
// sum, which is also what adding them one by one gives. Otherwise they are
// added one by one. The four lanes make four chains of additions, a quarter
// as long as the one chain of the sum one by one.
double sum_of_values_avx2(std::span<const double> values) noexcept {
  const std::size_t count = values.size();
  const __m256d bound = _mm256_set1_pd(whole_bound);
  const __m256d sign = _mm256_set1_pd(-0.0);
  __m256d sums = _mm256_setzero_pd();
  __m256d whole = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d v = _mm256_loadu_pd(values.data() + i);
    const __m256d truncated = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    whole = _mm256_and_pd(whole, _mm256_cmp_pd(truncated, v, _CMP_EQ_OQ));
    whole = _mm256_and_pd(whole, _mm256_cmp_pd(_mm256_andnot_pd(sign, v), bound, _CMP_LT_OQ));
    sums = _mm256_add_pd(sums, v);
  }
  bool all_whole = _mm256_movemask_pd(whole) == 0xF && count <= most_whole_values;
  double rest = 0.0;
  for (; i < count; ++i) {
    const double v = values[i];
    const double truncated = _mm_cvtsd_f64(
        _mm_round_sd(_mm_setzero_pd(), _mm_set_sd(v), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    all_whole = all_whole && truncated == v && v < whole_bound && v > -whole_bound;
    rest += v;
  }
  if (!all_whole) {
    return sum_one_by_one(values);
  }
  const __m128d pairs = _mm_add_pd(_mm256_castpd256_pd128(sums), _mm256_extractf128_pd(sums, 1));
  return _mm_cvtsd_f64(_mm_add_sd(pairs, _mm_unpackhi_pd(pairs, pairs))) + rest;
}

STACKGEP_AVX2_VECTORS_END

}  // namespace

double sum_of_values(std::span<const double> values, vector_path path) noexcept {
  if (path != vector_path::none) {
    return sum_of_values_avx2(values);
  }
  return sum_one_by_one(values);
}

void compute_statistics(const fitness_scores& scores, const experiment& e,
                        generation_statistics& statistics) {
  const std::size_t population = scores.fitness_values.size();
  statistics.relative_fitness.resize(population);
  // A multiplication by the stored reciprocal (1/30 in the classic
  // experiment): it can differ from dividing in the last bit, which the wheel
  // reads.
  statistics.average_fitness =
      sum_of_values(scores.fitness_values, vectors_in_use()) * e.population_reciprocal;
  double relative_sum = 0.0;
  for (std::size_t i = 0; i < population; ++i) {
    statistics.relative_fitness[i] = scores.fitness_values[i] / statistics.average_fitness;
    relative_sum += statistics.relative_fitness[i];
  }
  statistics.relative_fitness_sum = relative_sum;
}

generation_statistics compute_statistics(const fitness_scores& scores, const experiment& e) {
  generation_statistics statistics;
  compute_statistics(scores, e, statistics);
  return statistics;
}

}  // namespace stackgep
