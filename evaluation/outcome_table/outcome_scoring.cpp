#include "evaluation/outcome_table/outcome_scoring.hpp"

#include <algorithm>
#include <cstdint>

#include "evaluation/interpreter.hpp"
#include "evaluation/outcome_table/gene_keys.hpp"
#include "evaluation/outcome_table/outcome_class.hpp"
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

void states_of_cases(const case_worlds& cases, std::span<std::uint8_t> states) noexcept {
  for (std::size_t c = 0; c < cases.size(); ++c) {
    states[c] = static_cast<std::uint8_t>(state_of_stack(cases[c].stack));
  }
}

namespace {

// Fills the unknown outcomes of gene j of chromosome k on the given states.
void fill_gene_row(const population_store& population, int k, int j, gene_outcome_row& row,
                   case_states states, int iteration_limit) noexcept {
  fill_outcomes(row, population.gene(k, j), states, iteration_limit);
}

// The most cases a chromosome's states are kept for on the stack.
constexpr int most_case_count = most_cases + 1;

static_assert(failed_state < 0x40 && (unknown_state & 0x40) != 0,
              "a known outcome never has the bit that an unknown one has");

// The points of chromosome k on the cases, its genes' rows in `rows`.
int chromosome_points(const population_store& population, int k, int genes,
                      gene_outcome_row* const* rows, case_states cases,
                      int iteration_limit) noexcept {
  const int case_count = static_cast<int>(cases.size());
  // Each gene reads the states the one before it left and writes its own to
  // the other buffer, so that no states are copied (a copy of a run length
  // known only at run time is a call to the library's memmove).
  std::array<std::array<std::uint8_t, most_case_count>, 2> buffers;
  const std::uint8_t* states = cases.data();
  for (int j = 0; j < genes; ++j) {
    gene_outcome_row& row = *rows[j];
    std::uint8_t* next = buffers[static_cast<std::size_t>(j % 2)].data();
    // Every known outcome is below 64 and an unknown one has bit 6 set, so
    // that bit of all the outcomes read tells whether one was unknown; those
    // are filled by running the gene, and the outcomes read again.
    unsigned seen = 0;
    for (int c = 0; c < case_count; ++c) {
      next[c] = row.next[states[c]];
      seen |= next[c];
    }
    if ((seen & 0x40u) != 0) {
      fill_gene_row(population, k, j, row,
                    case_states(states, static_cast<std::size_t>(case_count)), iteration_limit);
      for (int c = 0; c < case_count; ++c) {
        next[c] = row.next[states[c]];
      }
    }
    states = next;
  }
  const std::array<int, stack_state_count + 1>& points = points_of_states();
  int points_sum = 0;
  for (int c = 0; c < case_count; ++c) {
    points_sum += points[states[c]];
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

// The most cases whose states fit the byte lanes of one register.
constexpr int wide_case_limit = 64;

STACKGEP_WIDE_VECTORS_BEGIN

// As chromosome_points, the cases in the lanes of one register: a row's
// outcomes are the first bytes of its cache line, so one byte permutation
// reads a gene's outcomes on all the cases' states. At most 64 cases.
int chromosome_points_wide(const population_store& population, int k, int genes,
                           gene_outcome_row* const* rows, case_states cases,
                           int iteration_limit) noexcept {
  const int case_count = static_cast<int>(cases.size());
  const __mmask64 case_lanes = case_count >= 64 ? ~__mmask64{0} : (__mmask64{1} << case_count) - 1;
  const __m512i unknown_bit = _mm512_set1_epi8(0x40);
  __m512i states = _mm512_maskz_loadu_epi8(case_lanes, cases.data());
  for (int j = 0; j < genes; ++j) {
    gene_outcome_row& row = *rows[j];
    __m512i next = _mm512_maskz_permutexvar_epi8(
        case_lanes, states, _mm512_load_si512(static_cast<const void*>(row.next.data())));
    if (_mm512_test_epi8_mask(next, unknown_bit) != 0) {
      alignas(64) std::array<std::uint8_t, wide_case_limit> known;
      _mm512_mask_storeu_epi8(known.data(), case_lanes, states);
      fill_gene_row(population, k, j, row,
                    case_states(known.data(), static_cast<std::size_t>(case_count)),
                    iteration_limit);
      next = _mm512_maskz_permutexvar_epi8(
          case_lanes, states, _mm512_load_si512(static_cast<const void*>(row.next.data())));
    }
    states = next;
  }
  const __m512i points = _mm512_maskz_permutexvar_epi8(
      case_lanes, states,
      _mm512_load_si512(static_cast<const void*>(points_as_bytes().points.data())));
  if (case_count <= 16) {
    const __m128i sums = _mm_sad_epu8(_mm512_castsi512_si128(points), _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_extract_epi32(sums, 2);
  }
  return static_cast<int>(_mm512_reduce_add_epi64(_mm512_sad_epu8(points, _mm512_setzero_si512())));
}

// Every chromosome's points by chromosome_points_wide, into `sums`: one call
// of the 512-bit code per population rather than one per chromosome.
void population_points_wide(const population_store& population, int chromosomes, int genes,
                            gene_outcome_row* const* rows, case_states cases, int iteration_limit,
                            int* sums) noexcept {
  for (int k = 0; k < chromosomes; ++k) {
    sums[k] =
        chromosome_points_wide(population, k, genes, rows + k * genes, cases, iteration_limit);
  }
}

STACKGEP_WIDE_VECTORS_END

// The cases' states padded with zeros to 64 bytes, and a byte of all ones in
// each case's lane: made once per population, so that the avx2 form loads
// them whole, never right after storing them byte by byte. Left unset until
// pad_cases writes every byte (a zeroed start would be written twice).
struct padded_cases {
  alignas(64) std::array<std::uint8_t, wide_case_limit> states;
  alignas(64) std::array<std::uint8_t, wide_case_limit> in_use;
};

void pad_cases(case_states cases, padded_cases& padded) noexcept {
  padded.states.fill(0);
  padded.in_use.fill(0);
  std::copy(cases.begin(), cases.end(), padded.states.begin());
  std::fill_n(padded.in_use.begin(), cases.size(), std::uint8_t{0xFF});
}

STACKGEP_AVX2_VECTORS_BEGIN

// A 64-byte table as four 16-byte quarters.
struct table_quarters {
  __m128i quarter[4];
};

table_quarters quarters_of(const std::uint8_t* table) noexcept {
  table_quarters quarters;
  for (int q = 0; q < 4; ++q) {
    quarters.quarter[q] = _mm_load_si128(reinterpret_cast<const __m128i*>(table + 16 * q));
  }
  return quarters;
}

// The bytes of a table at sixteen indexes below 64. A byte shuffle reads
// every quarter at the low four bits of each index; bit 4 of the index then
// chooses between quarters 0 and 1 and between 2 and 3, and bit 5 between
// the two choices (a blend takes the top bit of each byte, where a shift
// puts those bits). The shuffles are independent of one another, so a
// lookup waits on a shuffle and two blends. An index with its top bit set
// reads 0.
__m128i bytes_at(const table_quarters& table, __m128i indexes) noexcept {
  const __m128i bit_4 = _mm_slli_epi16(indexes, 3);
  const __m128i bit_5 = _mm_slli_epi16(indexes, 2);
  const __m128i first_two = _mm_blendv_epi8(_mm_shuffle_epi8(table.quarter[0], indexes),
                                            _mm_shuffle_epi8(table.quarter[1], indexes), bit_4);
  const __m128i last_two = _mm_blendv_epi8(_mm_shuffle_epi8(table.quarter[2], indexes),
                                           _mm_shuffle_epi8(table.quarter[3], indexes), bit_4);
  return _mm_blendv_epi8(first_two, last_two, bit_5);
}

// As chromosome_points, sixteen cases in the byte lanes of each of `parts`
// 128-bit registers. Lanes past the last case hold 0 and are cleared after
// every lookup, so they never read as unknown. The number of registers is a
// constant, so that the states stay in registers.
template <int parts>
int chromosome_points_avx2(const population_store& population, int k, int genes,
                           gene_outcome_row* const* rows, case_states cases,
                           const padded_cases& padded, int iteration_limit) noexcept {
  constexpr int lanes = 16;
  const int case_count = static_cast<int>(cases.size());
  __m128i states[parts];
  __m128i case_lanes[parts];
  for (int p = 0; p < parts; ++p) {
    states[p] = _mm_load_si128(reinterpret_cast<const __m128i*>(padded.states.data() + lanes * p));
    case_lanes[p] =
        _mm_load_si128(reinterpret_cast<const __m128i*>(padded.in_use.data() + lanes * p));
  }
  const __m128i unknown_bit = _mm_set1_epi8(0x40);
  __m128i next[parts];
  for (int j = 0; j < genes; ++j) {
    gene_outcome_row& row = *rows[j];
    table_quarters table = quarters_of(row.next.data());
    __m128i seen = _mm_setzero_si128();
    for (int p = 0; p < parts; ++p) {
      next[p] = _mm_and_si128(bytes_at(table, states[p]), case_lanes[p]);
      seen = _mm_or_si128(seen, next[p]);
    }
    if (_mm_testz_si128(seen, unknown_bit) == 0) {
      alignas(16) std::uint8_t known[wide_case_limit];
      for (int p = 0; p < parts; ++p) {
        _mm_store_si128(reinterpret_cast<__m128i*>(known + lanes * p), states[p]);
      }
      fill_gene_row(population, k, j, row, case_states(known, static_cast<std::size_t>(case_count)),
                    iteration_limit);
      table = quarters_of(row.next.data());
      for (int p = 0; p < parts; ++p) {
        next[p] = _mm_and_si128(bytes_at(table, states[p]), case_lanes[p]);
      }
    }
    for (int p = 0; p < parts; ++p) {
      states[p] = next[p];
    }
  }
  const table_quarters points = quarters_of(points_as_bytes().points.data());
  __m128i sums = _mm_setzero_si128();
  for (int p = 0; p < parts; ++p) {
    sums =
        _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(bytes_at(points, states[p]), case_lanes[p]),
                                         _mm_setzero_si128()));
  }
  return _mm_cvtsi128_si32(sums) + _mm_extract_epi32(sums, 2);
}

// Two 64-byte tables held as table_quarters holds one, the first's in the
// low 128-bit halves and the second's in the high halves.
struct paired_quarters {
  __m256i quarter[4];
};

paired_quarters quarters_of(const std::uint8_t* low, const std::uint8_t* high) noexcept {
  paired_quarters quarters;
  for (int q = 0; q < 4; ++q) {
    quarters.quarter[q] = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(low + 16 * q))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(high + 16 * q)), 1);
  }
  return quarters;
}

// As bytes_at above, in each 128-bit half from that half's table.
__m256i bytes_at(const paired_quarters& table, __m256i indexes) noexcept {
  const __m256i bit_4 = _mm256_slli_epi16(indexes, 3);
  const __m256i bit_5 = _mm256_slli_epi16(indexes, 2);
  const __m256i first_two =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(table.quarter[0], indexes),
                         _mm256_shuffle_epi8(table.quarter[1], indexes), bit_4);
  const __m256i last_two =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(table.quarter[2], indexes),
                         _mm256_shuffle_epi8(table.quarter[3], indexes), bit_4);
  return _mm256_blendv_epi8(first_two, last_two, bit_5);
}

// As chromosome_points_avx2<1> for the 2 * `pairs` chromosomes from k on,
// a pair to each register: the first of pair p (chromosome k + 2p) with its
// cases in the low 128-bit half, the second in the high half. Their points
// go to sums[0] onwards, read from `points` (the points of every final state
// in both halves). The pairs' lookups are independent, so that one pair's
// chain of shuffles runs while another's waits. A half with an unknown
// outcome has its gene's row filled, and its pair's lookup is made again;
// the genes may share a row, which one fill may complete for several.
template <int pairs>
void chromosome_pairs_points_avx2(const population_store& population, int k, int genes,
                                  gene_outcome_row* const* rows, case_states cases,
                                  const padded_cases& padded, const paired_quarters& points,
                                  int iteration_limit, int* sums) noexcept {
  constexpr int lanes = 16;
  const int case_count = static_cast<int>(cases.size());
  const __m256i case_lanes = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(padded.in_use.data())));
  const __m256i start = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(padded.states.data())));
  __m256i states[pairs];
  for (int p = 0; p < pairs; ++p) {
    states[p] = start;
  }
  // Bit 6 of each outcome moved to the top, where a byte mask reads it.
  const auto unknown_lanes = [](__m256i outcomes) {
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_slli_epi16(outcomes, 1)));
  };
  // The rows of gene j of pair p's two chromosomes.
  const auto row_of = [rows, genes](int p, int half, int j) {
    return rows[(2 * p + half) * genes + j];
  };
  const auto lookup = [&row_of, case_lanes](int p, int j, __m256i from) {
    return _mm256_and_si256(
        bytes_at(quarters_of(row_of(p, 0, j)->next.data(), row_of(p, 1, j)->next.data()), from),
        case_lanes);
  };
  for (int j = 0; j < genes; ++j) {
    __m256i next[pairs];
    unsigned unknown = 0;
    for (int p = 0; p < pairs; ++p) {
      next[p] = lookup(p, j, states[p]);
      unknown |= unknown_lanes(next[p]);
    }
    if (unknown != 0) {
      for (int p = 0; p < pairs; ++p) {
        alignas(32) std::uint8_t known[2 * lanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(known), states[p]);
        for (int half = 0; half < 2; ++half) {
          if ((unknown_lanes(next[p]) >> (lanes * half) & 0xFFFFu) != 0) {
            fill_gene_row(population, k + 2 * p + half, j, *row_of(p, half, j),
                          case_states(known + lanes * half, static_cast<std::size_t>(case_count)),
                          iteration_limit);
            next[p] = lookup(p, j, states[p]);
          }
        }
      }
    }
    for (int p = 0; p < pairs; ++p) {
      states[p] = next[p];
    }
  }
  for (int p = 0; p < pairs; ++p) {
    const __m256i sums4 = _mm256_sad_epu8(_mm256_and_si256(bytes_at(points, states[p]), case_lanes),
                                          _mm256_setzero_si256());
    sums[2 * p] = _mm256_extract_epi32(sums4, 0) + _mm256_extract_epi32(sums4, 2);
    sums[2 * p + 1] = _mm256_extract_epi32(sums4, 4) + _mm256_extract_epi32(sums4, 6);
  }
}

// Every chromosome's points by chromosome_points_avx2, into `sums`; with up
// to sixteen cases, four pairs of chromosomes at a time, so that the chains
// of shuffles and blends of more genes overlap (two or three pairs at a time
// took about 1% longer in a start of population 100 on a Zen 3).
template <int parts>
void population_points_avx2(const population_store& population, int chromosomes, int genes,
                            gene_outcome_row* const* rows, case_states cases,
                            const padded_cases& padded, int iteration_limit, int* sums) noexcept {
  int k = 0;
  if constexpr (parts == 1) {
    const std::uint8_t* points = points_as_bytes().points.data();
    const paired_quarters point_quarters = quarters_of(points, points);
    constexpr int pairs_at_once = 4;
    for (; k + 2 * pairs_at_once <= chromosomes; k += 2 * pairs_at_once) {
      chromosome_pairs_points_avx2<pairs_at_once>(population, k, genes, rows + k * genes, cases,
                                                  padded, point_quarters, iteration_limit,
                                                  sums + k);
    }
    for (; k + 2 <= chromosomes; k += 2) {
      chromosome_pairs_points_avx2<1>(population, k, genes, rows + k * genes, cases, padded,
                                      point_quarters, iteration_limit, sums + k);
    }
  }
  for (; k < chromosomes; ++k) {
    sums[k] = chromosome_points_avx2<parts>(population, k, genes, rows + k * genes, cases, padded,
                                            iteration_limit);
  }
}

STACKGEP_AVX2_VECTORS_END

// The points of every chromosome, `rows` holding its genes' rows one
// chromosome after another, into `sums` by the form of `path`.
void population_points_on(vector_path path, const population_store& population, int chromosomes,
                          int genes, gene_outcome_row* const* rows, case_states cases,
                          const padded_cases& padded, int iteration_limit, int* sums) noexcept {
  if (path == vector_path::avx512) {
    population_points_wide(population, chromosomes, genes, rows, cases, iteration_limit, sums);
    return;
  }
  if (path == vector_path::avx2) {
    // Sixteen cases a register, at most 64 cases.
    static_assert(wide_case_limit == 4 * 16);
    switch ((cases.size() + 15) / 16) {
      case 0:
      case 1:
        population_points_avx2<1>(population, chromosomes, genes, rows, cases, padded,
                                  iteration_limit, sums);
        return;
      case 2:
        population_points_avx2<2>(population, chromosomes, genes, rows, cases, padded,
                                  iteration_limit, sums);
        return;
      case 3:
        population_points_avx2<3>(population, chromosomes, genes, rows, cases, padded,
                                  iteration_limit, sums);
        return;
      default:
        population_points_avx2<4>(population, chromosomes, genes, rows, cases, padded,
                                  iteration_limit, sums);
        return;
    }
  }
  for (int k = 0; k < chromosomes; ++k) {
    sums[k] = chromosome_points(population, k, genes, rows + k * genes, cases, iteration_limit);
  }
}

}  // namespace

outcome_scorer::outcome_scorer(const experiment& e, vector_path path)
    : path_(path),
      population_(e.population),
      genes_(e.genes),
      iteration_limit_(e.iteration_limit),
      cache_(e.gene_total),
      key_maker_(e, path),
      keys_(static_cast<std::size_t>(e.gene_total)),
      rows_(static_cast<std::size_t>(e.gene_total)),
      recent_(e.gene_total, path),
      classes_(e.gene_total),
      missed_(static_cast<std::size_t>(e.gene_total)),
      tagged_(static_cast<std::size_t>(e.gene_total)),
      fresh_(static_cast<std::size_t>(e.gene_total)),
      fresh_entries_(static_cast<std::size_t>(e.gene_total)),
      fresh_classes_(static_cast<std::size_t>(e.gene_total)),
      point_sums_(static_cast<std::size_t>(e.population)) {}

void outcome_scorer::score(const population_store& population, case_states cases,
                           fitness_scores& scores) noexcept {
  const int gene_total = population_ * genes_;
  cache_.make_room(gene_total);
  if (cache_.clears() != clears_seen_) {
    recent_.clear();
    classes_.clear();
    clears_seen_ = cache_.clears();
  }
  // Every gene's key is made, then every gene's row found, before any row is
  // read, so that the memory reads of all the index entries and rows overlap
  // instead of each waiting for the one before.
  key_maker_.make(population.codes(), keys_);
  // The recent rows first: the genes not found there are listed, and looked
  // up in the cache after.
  const int missed = recent_.find(keys_, rows_.data(), missed_.data());
  // The missed genes' entries are found in three sweeps, so that the memory
  // reads of each sweep overlap: their index slots, then the entries that
  // those slots' tags name, then the keys of those entries compared (where
  // they differ, or no slot carries the tag, the gene's entry is looked up
  // in full, and made when absent).
  for (int m = 0; m < missed; ++m) {
    cache_.prefetch(keys_[static_cast<std::size_t>(missed_[static_cast<std::size_t>(m)])]);
  }
  for (int m = 0; m < missed; ++m) {
    const auto g = static_cast<std::size_t>(missed_[static_cast<std::size_t>(m)]);
    gene_key_entry* tagged = cache_.tagged_entry(keys_[g]);
    tagged_[static_cast<std::size_t>(m)] = tagged;
    __builtin_prefetch(tagged);
  }
  int fresh = 0;
  for (int m = 0; m < missed; ++m) {
    const int g = missed_[static_cast<std::size_t>(m)];
    const gene_key key = keys_[static_cast<std::size_t>(g)];
    gene_key_entry* tagged = tagged_[static_cast<std::size_t>(m)];
    gene_key_entry& entry =
        tagged != nullptr && tagged->key == key ? *tagged : cache_.entry_for(key);
    if (entry.row != nullptr) {
      // The row itself is read first when the points are worked out.
      __builtin_prefetch(entry.row);
      rows_[static_cast<std::size_t>(g)] = entry.row;
      recent_.remember(key, entry.row);
    } else {
      fresh_[static_cast<std::size_t>(fresh)] = g;
      fresh_entries_[static_cast<std::size_t>(fresh)] = &entry;
      ++fresh;
    }
  }
  // The keys new to the cache share the row of their class where one is
  // held, in two sweeps of their own for the same reason: the class table is
  // large and read at random. Their class sets are fetched, then the rows
  // looked up, in the order the keys were met; a key met twice is listed
  // twice, and has its row when its second turn comes.
  for (int f = 0; f < fresh; ++f) {
    const gene_key key_class =
        first_outcome_class(fresh_entries_[static_cast<std::size_t>(f)]->key);
    fresh_classes_[static_cast<std::size_t>(f)] = key_class;
    classes_.prefetch(key_class);
  }
  for (int f = 0; f < fresh; ++f) {
    gene_key_entry& entry = *fresh_entries_[static_cast<std::size_t>(f)];
    if (entry.row == nullptr) {
      entry.row = row_of_class(entry.key, fresh_classes_[static_cast<std::size_t>(f)]);
    }
    rows_[static_cast<std::size_t>(fresh_[static_cast<std::size_t>(f)])] = entry.row;
    recent_.remember(entry.key, entry.row);
  }
  // The vector forms take at most 64 cases.
  const vector_path path =
      static_cast<int>(cases.size()) <= wide_case_limit ? path_ : vector_path::none;
  padded_cases padded;
  if (path == vector_path::avx2) {
    pad_cases(cases, padded);
  }
  // Whole points summed as integers: every partial sum is a small integer
  // that a double holds exactly, so this is the same value as adding them one
  // by one as doubles. The sums are entered after the last, so that no
  // chromosome's lookups wait for a comparison of the sums before it.
  population_points_on(path, population, population_, genes_, rows_.data(), cases, padded,
                       iteration_limit_, point_sums_.data());
  enter_point_sums(scores, point_sums_);
}

gene_outcome_row* outcome_scorer::row_of_class(gene_key key, gene_key first_class) noexcept {
  gene_outcome_row* row = classes_.row_of(first_class);
  if (row != nullptr) {
    return row;
  }
  // The class by every rule is worked out only for the keys whose class by
  // the first rules is not held: it takes longer.
  const gene_key key_class = outcome_class(key);
  if (key_class != first_class) {
    row = classes_.row_of(key_class);
  }
  if (row == nullptr) {
    row = &cache_.new_row(key);
    if (key_class != first_class) {
      classes_.hold(key_class, row);
    }
  }
  classes_.hold(first_class, row);
  return row;
}

}  // namespace stackgep
