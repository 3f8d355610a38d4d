#include "evaluation/outcome_table/outcome_scoring.hpp"

#include <cstdint>

#include "evaluation/interpreter.hpp"
#include "evaluation/outcome_table/gene_keys.hpp"
#include "evaluation/outcome_table/outcome_fill.hpp"
#include "expression/expression_grid.hpp"
#include "platform/wide_vector_code.hpp"

namespace stackgep {

const std::array<int, stack_state_count + 1>& points_of_states() noexcept {
  static const std::array<int, stack_state_count + 1> points = [] {
    std::array<int, stack_state_count + 1> table{};
    for (int state = 0; state < stack_state_count; ++state) {
      stack_cells stack;
      if (representative_stack(state, stack)) {
        table[state] = score_case(stack);
      }
    }
    stack_cells failed;
    failed.fill(failure_marker);
    table[failed_state] = score_case(failed);
    return table;
  }();
  return points;
}

case_states states_of_cases(const case_worlds& cases) noexcept {
  case_states states{};
  for (int c = 0; c < case_count; ++c) {
    states[c] = static_cast<std::uint8_t>(state_of_stack(cases[c].stack));
  }
  return states;
}

namespace {

// Fills the unknown outcomes of gene j of chromosome k on the given states.
void fill_gene_row(const population_store& population, int k, int j, gene_outcome_row& row,
                   const case_states& states) noexcept {
  fill_outcomes(row, population.gene(k, j), states);
}

static_assert(failed_state < 0x40 && (unknown_state & 0x40) != 0,
              "a known outcome never has the bit that an unknown one has");

// The points of chromosome k on the cases, its genes' rows in `rows`.
int chromosome_points(const population_store& population, int k, gene_outcome_row* const* rows,
                      const case_states& cases) noexcept {
  case_states states = cases;
  for (int j = 0; j < gene_count; ++j) {
    gene_outcome_row& row = *rows[j];
    // Every known outcome is below 64 and an unknown one has bit 6 set, so
    // that bit of all the outcomes read tells whether one was unknown; those
    // are filled by running the gene, and the outcomes read again.
    case_states next{};
    unsigned seen = 0;
    for (int c = 0; c < case_count; ++c) {
      next[c] = row.next[states[c]];
      seen |= next[c];
    }
    if ((seen & 0x40u) != 0) {
      fill_gene_row(population, k, j, row, states);
      for (int c = 0; c < case_count; ++c) {
        next[c] = row.next[states[c]];
      }
    }
    states = next;
  }
  const std::array<int, stack_state_count + 1>& points = points_of_states();
  int points_sum = 0;
  for (const std::uint8_t state : states) {
    points_sum += points[state];
  }
  return points_sum;
}

// The points of every final state as bytes, one cache line.
struct alignas(64) state_points {
  std::array<std::uint8_t, 64> points{};
};
static_assert(stack_state_count + 1 <= 64, "a byte permutation reaches every state");

const state_points& points_as_bytes() noexcept {
  static const state_points table = [] {
    state_points bytes;
    for (int state = 0; state <= stack_state_count; ++state) {
      bytes.points[state] = static_cast<std::uint8_t>(points_of_states()[state]);
    }
    return bytes;
  }();
  return table;
}

STACKGEP_WIDE_VECTORS_BEGIN

// As chromosome_points, the cases in the low lanes of one register: a row's
// outcomes are the first bytes of its cache line, so one byte permutation
// reads a gene's outcomes on all the cases' states.
int chromosome_points_wide(const population_store& population, int k, gene_outcome_row* const* rows,
                           const case_states& cases) noexcept {
  static_assert(case_count <= 16, "the points are summed over the low sixteen lanes");
  constexpr __mmask64 case_lanes = (__mmask64{1} << case_count) - 1;
  const __m512i unknown_bit = _mm512_set1_epi8(0x40);
  __m512i states = _mm512_maskz_loadu_epi8(case_lanes, cases.data());
  for (int j = 0; j < gene_count; ++j) {
    gene_outcome_row& row = *rows[j];
    __m512i next = _mm512_maskz_permutexvar_epi8(
        case_lanes, states, _mm512_load_si512(static_cast<const void*>(row.next.data())));
    if (_mm512_test_epi8_mask(next, unknown_bit) != 0) {
      case_states known{};
      _mm512_mask_storeu_epi8(known.data(), case_lanes, states);
      fill_gene_row(population, k, j, row, known);
      next = _mm512_maskz_permutexvar_epi8(
          case_lanes, states, _mm512_load_si512(static_cast<const void*>(row.next.data())));
    }
    states = next;
  }
  const __m512i points = _mm512_maskz_permutexvar_epi8(
      case_lanes, states,
      _mm512_load_si512(static_cast<const void*>(points_as_bytes().points.data())));
  const __m128i sums = _mm_sad_epu8(_mm512_castsi512_si128(points), _mm_setzero_si128());
  return _mm_cvtsi128_si32(sums) + _mm_extract_epi32(sums, 2);
}

STACKGEP_WIDE_VECTORS_END

}  // namespace

void score_population_by_outcomes(const population_store& population, const case_states& cases,
                                  gene_outcome_cache& cache, fitness_scores& scores) noexcept {
  start_scores(scores);
  cache.make_room(gene_total);
  // Every gene's key is made, then every gene's row found, before any row is
  // read, so that the memory reads of the ninety index entries and rows
  // overlap instead of each waiting for the one before.
  std::array<std::uint32_t, gene_total> keys{};
  expressed_keys(population.codes(), keys);
  for (const std::uint32_t key : keys) {
    cache.prefetch(key);
  }
  std::array<gene_outcome_row*, gene_total> rows{};
  for (int g = 0; g < gene_total; ++g) {
    rows[g] = &cache.row_for(keys[g]);
    __builtin_prefetch(rows[g]);
  }
  const bool wide = wide_vectors_available();
  for (int k = 0; k < population_size; ++k) {
    gene_outcome_row* const* genes = rows.data() + gene_index(k, 0);
    // Whole points summed as integers: every partial sum is a small integer
    // that a double holds exactly, so this is the same value as adding them
    // one by one as doubles.
    const int points_sum = wide ? chromosome_points_wide(population, k, genes, cases)
                                : chromosome_points(population, k, genes, cases);
    enter_fitness(scores, k, static_cast<double>(points_sum));
  }
}

}  // namespace stackgep
