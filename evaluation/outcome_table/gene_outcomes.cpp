#include "evaluation/outcome_table/gene_outcomes.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/wide_vector_code.hpp"

namespace stackgep {

namespace {

// The distinct symbols of the table, numbered 0..6 for the key.
constexpr std::string_view distinct_symbols = "NRCAutp";
constexpr int key_length_bits = 4;
constexpr int key_symbol_bits = 3;

// Codes as table columns: 0..8 as they are, every other value in column 9.
constexpr int code_columns = symbol_count + 2;
int code_column(int code) noexcept {
  return static_cast<int>(std::min(static_cast<unsigned>(code), unsigned{symbol_count + 1}));
}

// Symbol number of every column (0 for a column without symbol).
constexpr std::array<std::uint32_t, code_columns> symbol_number = [] {
  std::array<std::uint32_t, code_columns> numbers{};
  for (int code = 1; code <= symbol_count; ++code) {
    numbers[code] = static_cast<std::uint32_t>(distinct_symbols.find(symbol_by_code[code]));
  }
  return numbers;
}();

// The arguments still to be read after reading a symbol of each column with
// `demand` arguments outstanding; once none is outstanding, none ever is.
// A gene of nine symbols never has more than ten outstanding.
constexpr int demand_limit = gene_length + 2;
constexpr std::array<std::array<std::uint8_t, code_columns>, demand_limit> demand_after = [] {
  std::array<std::array<std::uint8_t, code_columns>, demand_limit> table{};
  for (int demand = 1; demand < demand_limit; ++demand) {
    for (int code = 0; code < code_columns; ++code) {
      const int arity = code >= 1 && code <= symbol_count ? arity_of(symbol_by_code[code]) : 0;
      table[demand][code] =
          static_cast<std::uint8_t>(std::min(demand + arity - 1, demand_limit - 1));
    }
  }
  return table;
}();

// Three neighbouring positions read as one column triple, so that a key
// takes three table steps instead of nine: the symbol numbers of the triple,
// and the arguments outstanding after it with the number of its symbols read.
constexpr int triple_columns = code_columns * code_columns * code_columns;
constexpr int triple_reads_shift = 4;
struct triple_tables {
  std::array<std::uint16_t, triple_columns> symbol_numbers;
  std::array<std::array<std::uint8_t, triple_columns>, demand_limit> step;
};
constexpr triple_tables triples = [] {
  triple_tables tables{};
  for (int triple = 0; triple < triple_columns; ++triple) {
    const std::array<int, 3> columns = {triple / (code_columns * code_columns),
                                        triple / code_columns % code_columns,
                                        triple % code_columns};
    for (int n = 0; n < 3; ++n) {
      tables.symbol_numbers[triple] |=
          static_cast<std::uint16_t>(symbol_number[columns[n]] << (key_symbol_bits * n));
    }
    for (int demand = 0; demand < demand_limit; ++demand) {
      int outstanding = demand;
      int reads = 0;
      for (const int column : columns) {
        reads += outstanding > 0 ? 1 : 0;
        outstanding = demand_after[outstanding][column];
      }
      tables.step[demand][triple] =
          static_cast<std::uint8_t>(outstanding | reads << triple_reads_shift);
    }
  }
  return tables;
}();
static_assert(demand_limit <= 1 << triple_reads_shift, "a demand fits below the reads");

// The columns' arities and symbol numbers, sixteen wide for one register.
constexpr std::array<std::int32_t, 16> arity_by_column = [] {
  std::array<std::int32_t, 16> table{};
  for (int code = 1; code <= symbol_count; ++code) {
    table[static_cast<std::size_t>(code)] =
        arity_of(symbol_by_code[static_cast<std::size_t>(code)]);
  }
  return table;
}();
constexpr std::array<std::int32_t, 16> number_by_column = [] {
  std::array<std::int32_t, 16> table{};
  for (int column = 0; column < code_columns; ++column) {
    table[static_cast<std::size_t>(column)] =
        static_cast<std::int32_t>(symbol_number[static_cast<std::size_t>(column)]);
  }
  return table;
}();

STACKGEP_WIDE_VECTORS_BEGIN

// The keys of sixteen genes at a time, one gene per lane, position by
// position: a lane reads a position while its gene still has arguments
// outstanding, as expressed_key does.
void expressed_keys_wide(const int* codes, std::uint32_t* keys) noexcept {
  // The codes as bytes first, saturated so that every code outside 0..255,
  // negative ones included, stays outside 0..8; then four neighbouring codes
  // of every gene of a block come in one gather.
  constexpr int byte_blocks = (population_length + 63) / 64;
  alignas(64) std::array<std::uint8_t, byte_blocks * 64 + 64> bytes{};
  for (int b = 0; b < population_length / 16; ++b) {
    _mm_store_si128(
        reinterpret_cast<__m128i*>(bytes.data() + 16 * b),
        _mm512_cvtusepi32_epi8(_mm512_loadu_si512(static_cast<const void*>(codes + 16 * b))));
  }
  constexpr int rest = population_length % 16;
  _mm_store_si128(reinterpret_cast<__m128i*>(bytes.data() + population_length - rest),
                  _mm512_maskz_cvtusepi32_epi8(
                      static_cast<__mmask16>((1u << rest) - 1u),
                      _mm512_maskz_loadu_epi32(static_cast<__mmask16>((1u << rest) - 1u),
                                               codes + population_length - rest)));
  const __m512i arities = _mm512_loadu_si512(static_cast<const void*>(&arity_by_column[0]));
  const __m512i numbers = _mm512_loadu_si512(static_cast<const void*>(&number_by_column[0]));
  const __m512i zero = _mm512_setzero_si512();
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i low_byte = _mm512_set1_epi32(0xFF);
  const __m512i last_column = _mm512_set1_epi32(code_columns - 1);
  const __m512i most_demand = _mm512_set1_epi32(demand_limit - 1);
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (int first = 0; first < gene_total; first += 16) {
    const __mmask16 genes = _mm512_cmplt_epi32_mask(lanes, _mm512_set1_epi32(gene_total - first));
    const __m512i starts = _mm512_mullo_epi32(_mm512_add_epi32(lanes, _mm512_set1_epi32(first)),
                                              _mm512_set1_epi32(gene_length));
    __m512i demand = one;
    __m512i length = zero;
    __m512i packed = zero;
    __m512i four = zero;
    for (int i = 0; i < gene_length; ++i) {
      if (i % 4 == 0) {
        four = _mm512_mask_i32gather_epi32(
            zero, genes, _mm512_add_epi32(starts, _mm512_set1_epi32(i)), bytes.data(), 1);
      }
      const __m512i code =
          _mm512_and_si512(_mm512_srl_epi32(four, _mm_cvtsi32_si128(8 * (i % 4))), low_byte);
      const __m512i column = _mm512_min_epu32(code, last_column);
      const __mmask16 reading = _mm512_cmpgt_epi32_mask(demand, zero);
      length = _mm512_mask_add_epi32(length, reading, length, one);
      packed = _mm512_or_si512(packed, _mm512_sll_epi32(_mm512_permutexvar_epi32(column, numbers),
                                                        _mm_cvtsi32_si128(key_symbol_bits * i)));
      demand = _mm512_min_epi32(
          _mm512_maskz_add_epi32(reading, demand,
                                 _mm512_sub_epi32(_mm512_permutexvar_epi32(column, arities), one)),
          most_demand);
    }
    const __m512i expressed_bits = _mm512_sub_epi32(
        _mm512_sllv_epi32(one, _mm512_mullo_epi32(length, _mm512_set1_epi32(key_symbol_bits))),
        one);
    const __m512i key = _mm512_or_si512(
        _mm512_slli_epi32(_mm512_and_si512(packed, expressed_bits), key_length_bits), length);
    _mm512_mask_storeu_epi32(keys + first, genes, key);
  }
}

STACKGEP_WIDE_VECTORS_END

std::uint32_t slot_of(std::uint32_t key) noexcept {
  // Fibonacci hashing onto the table's index bits.
  return (key * 2654435769u) >> (32 - gene_outcome_cache::index_bits);
}

}  // namespace

std::uint32_t expressed_key(std::span<const int, gene_length> codes) noexcept {
  // All nine positions are visited without an early exit and the outstanding
  // arguments come from tables, so the length of the expressed part costs no
  // unpredictable branch.
  std::uint32_t packed = 0;
  std::uint32_t length = 0;
  int demand = 1;
  static_assert(gene_length % 3 == 0, "a gene is read in triples");
  for (int t = 0; t < gene_length / 3; ++t) {
    const int triple =
        (code_column(codes[3 * t]) * code_columns + code_column(codes[3 * t + 1])) * code_columns +
        code_column(codes[3 * t + 2]);
    packed |= std::uint32_t{triples.symbol_numbers[triple]} << (3 * key_symbol_bits * t);
    const int step = triples.step[demand][triple];
    length += static_cast<std::uint32_t>(step >> triple_reads_shift);
    demand = step & ((1 << triple_reads_shift) - 1);
  }
  const std::uint32_t expressed_bits = (1u << (key_symbol_bits * length)) - 1;
  return (packed & expressed_bits) << key_length_bits | length;
}

void expressed_keys(std::span<const int, population_length> codes,
                    std::span<std::uint32_t, gene_total> keys) noexcept {
  if (wide_vectors_available()) {
    expressed_keys_wide(codes.data(), keys.data());
    return;
  }
  for (int g = 0; g < gene_total; ++g) {
    keys[static_cast<std::size_t>(g)] = expressed_key(
        std::span<const int, gene_length>(codes.data() + g * gene_length, gene_length));
  }
}

namespace {

// The states that most genes meet: the stacks with at most one correct block
// at the bottom (the random cases' stacks mostly, and what genes leave of
// them) and the stacks of two blocks or fewer. A new gene's outcomes on them
// are filled at once while its grids are at hand, which costs less than the
// separate fills that would otherwise follow one by one.
constexpr bool is_common_state(int height, int correct) noexcept {
  return correct <= 1 || height <= 2;
}

constexpr int common_state_count = [] {
  int count = 0;
  for (int height = 0; height <= stack_capacity; ++height) {
    for (int correct = 0; correct <= height; ++correct) {
      count += is_common_state(height, correct) ? 1 : 0;
    }
  }
  return count;
}();

constexpr std::array<std::uint8_t, common_state_count> common_states = [] {
  std::array<std::uint8_t, common_state_count> states{};
  std::size_t n = 0;
  for (int height = 0; height <= stack_capacity; ++height) {
    for (int correct = 0; correct <= height; ++correct) {
      if (is_common_state(height, correct)) {
        states[n++] = static_cast<std::uint8_t>(state_index(height, correct));
      }
    }
  }
  return states;
}();

// A run of a gene on a state's stack: its outcome, and whether it moved a
// block.
struct state_run {
  std::uint8_t outcome = unknown_state;
  bool moved = false;
};

state_run run_on_state(const expressed_gene& gene, int state) noexcept {
  const state_world& representative = representative_worlds()[state];
  if (!representative.exists) {
    return state_run{};
  }
  world w = representative.start;
  // A loop that cannot end is given up once it repeats itself; the outcome is
  // the same failure as at the iteration limit.
  const bool finished = run_expressed_gene(gene, w, loop_ending::on_repeat);
  return state_run{
      finished ? static_cast<std::uint8_t>(state_of_stack(w.stack)) : failed_state,
      w.moves != 0,
  };
}

// What the three sensors read on a world, one bit each.
int sensor_readings(const world& w) noexcept {
  return (w.top_block != no_block ? 1 : 0) | (w.top_correct_block != no_correct_block ? 2 : 0) |
         (w.next_needed_block != no_needed_block ? 4 : 0);
}

// The states whose stacks read the same on the sensors, for every state.
struct reading_classes {
  std::array<std::array<std::uint8_t, stack_state_count>, stack_state_count> members{};
  std::array<int, stack_state_count> size{};
};

const reading_classes& states_reading_alike() noexcept {
  static const reading_classes classes = [] {
    const std::array<state_world, stack_state_count>& worlds = representative_worlds();
    reading_classes table;
    for (int state = 0; state < stack_state_count; ++state) {
      for (int other = 0; other < stack_state_count; ++other) {
        if (worlds[state].exists && worlds[other].exists &&
            sensor_readings(worlds[state].start) == sensor_readings(worlds[other].start)) {
          table.members[state][table.size[state]++] = static_cast<std::uint8_t>(other);
        }
      }
    }
    return table;
  }();
  return classes;
}

// Fills the row's outcome on `state` when unknown, by running the gene on it.
// A run that made no move saw the same three sensor readings from start to
// end, and every value it computed and every decision it took came from
// them; so on any stack that reads the same it runs the same way, makes no
// move either, and leaves the stack as it was or fails as this run did. Those
// states are filled at once.
void fill_state(gene_outcome_row& row, const expressed_gene& gene, int state) noexcept {
  if (row.next[state] != unknown_state) {
    return;
  }
  const state_run run = run_on_state(gene, state);
  row.next[state] = run.outcome;
  if (run.outcome != unknown_state && !run.moved) {
    const reading_classes& alike = states_reading_alike();
    for (int n = 0; n < alike.size[state]; ++n) {
      const std::uint8_t other = alike.members[state][n];
      row.next[other] = run.outcome == failed_state ? failed_state : other;
    }
  }
}

// Whether the gene's tree holds a symbol that moves a block.
bool moves_blocks(const expressed_gene& gene) noexcept {
  return std::any_of(gene.grid.begin(), gene.grid.end(),
                     [](char symbol) { return symbol == 'R' || symbol == 'C'; });
}

constexpr std::array<std::uint8_t, stack_state_count> every_state = [] {
  std::array<std::uint8_t, stack_state_count> states{};
  for (int state = 0; state < stack_state_count; ++state) {
    states[state] = static_cast<std::uint8_t>(state);
  }
  return states;
}();

}  // namespace

std::uint8_t gene_outcome(const expressed_gene& gene, int state) noexcept {
  return run_on_state(gene, state).outcome;
}

std::uint8_t gene_outcome(gene_symbols gene, int state) noexcept {
  return gene_outcome(express_gene(gene), state);
}

gene_outcome_cache::gene_outcome_cache() : index_(capacity) {
  // Reserved, not filled: the pages of rows are touched only as genes arrive.
  rows_.reserve(fill_limit);
}

void gene_outcome_cache::fill(gene_outcome_row& row, gene_symbols gene,
                              const case_states& states) noexcept {
  // The gene is expressed anew at every fill rather than kept expressed: its
  // grids would take a hundred bytes or more per row, and touching that much
  // fresh memory costs more than expressing the gene again.
  // Left unset: expressing writes the grids of the gene's loops, and only
  // those are read.
  expressed_gene expressed;
  express_gene_into(gene, expressed);
  if (!row.common_states_filled) {
    row.common_states_filled = true;
    // A gene that moves no block makes no move on any state, so a run on one
    // state of each sensor reading fills all of them.
    if (moves_blocks(expressed)) {
      for (const std::uint8_t state : common_states) {
        fill_state(row, expressed, state);
      }
    } else {
      for (const std::uint8_t state : every_state) {
        fill_state(row, expressed, state);
      }
    }
  }
  for (const std::uint8_t state : states) {
    fill_state(row, expressed, state);
  }
}

void gene_outcome_cache::make_room(int rows) noexcept {
  if (size() + rows > fill_limit) {
    std::fill(index_.begin(), index_.end(), index_slot{0});
    rows_.clear();
    ++clears_;
  }
}

void gene_outcome_cache::prefetch(std::uint32_t key) const noexcept {
  __builtin_prefetch(&index_[slot_of(key)]);
}

gene_outcome_row& gene_outcome_cache::row_for(std::uint32_t key) noexcept {
  static_assert((capacity & (capacity - 1)) == 0, "the probe wraps with a mask");
  std::uint32_t slot = slot_of(key);
  for (;;) {
    index_slot& entry = index_[slot];
    if (entry == 0) {
      rows_.emplace_back();
      entry = static_cast<index_slot>(rows_.size());
      gene_outcome_row& row = rows_.back();
      row.next.fill(unknown_state);
      row.next[failed_state] = failed_state;
      row.key = key;
      return row;
    }
    gene_outcome_row& row = rows_[entry - 1u];
    if (row.key == key) {
      return row;
    }
    slot = (slot + 1) & (capacity - 1);
  }
}

case_states states_of_cases(const std::array<world, case_count>& cases) noexcept {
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
  gene_outcome_cache::fill(
      row, gene_symbols(population.symbols.data() + population_index(k, j, 0), gene_length),
      states);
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

// As chromosome_points, the ten cases in the low lanes of one register: a
// row's outcomes are the first bytes of its cache line, so one byte
// permutation reads a gene's outcomes on all the cases' states.
int chromosome_points_wide(const population_store& population, int k, gene_outcome_row* const* rows,
                           const case_states& cases) noexcept {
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
  scores.fitness_values.fill(0.0);
  scores.best_fitness = 0.0;
  scores.best_index = 0;
  cache.make_room(gene_total);
  // Every gene's key is made, then every gene's row found, before any row is
  // read, so that the memory reads of the ninety index entries and rows
  // overlap instead of each waiting for the one before.
  std::array<std::uint32_t, gene_total> keys{};
  expressed_keys(population.codes, keys);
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
    const auto sum = static_cast<double>(points_sum);
    scores.fitness_values[k] = sum;
    if (sum >= scores.best_fitness) {
      scores.best_fitness = sum;
      scores.best_index = k;
    }
  }
}

}  // namespace stackgep
