#include "evaluation/outcome_table/gene_keys.hpp"

#include <algorithm>
#include <array>

#include "platform/wide_vector_code.hpp"

namespace stackgep {

namespace {

// Codes as table columns: 0..code_count as they are, every other value in the
// column after them.
constexpr int code_columns = code_count + 2;
int code_column(int code) noexcept {
  return static_cast<int>(std::min(static_cast<unsigned>(code), unsigned{code_count + 1}));
}

// Symbol number of every column: the symbol's place among the distinct
// symbols (0 for a column without symbol).
constexpr std::array<std::uint32_t, code_columns> symbol_number = [] {
  std::array<std::uint32_t, code_columns> numbers{};
  for (int code = 1; code <= code_count; ++code) {
    numbers[code] = static_cast<std::uint32_t>(distinct_symbol_number(symbol_by_code[code]));
  }
  return numbers;
}();

// The arguments still to be read after reading a symbol of each column with
// `demand` arguments outstanding; once none is outstanding, none ever is.
// A gene of n symbols never has more than n + 1 outstanding.
constexpr int demand_limit = gene_length + 2;
constexpr std::array<std::array<std::uint8_t, code_columns>, demand_limit> demand_after = [] {
  std::array<std::array<std::uint8_t, code_columns>, demand_limit> table{};
  for (int demand = 1; demand < demand_limit; ++demand) {
    for (int code = 0; code < code_columns; ++code) {
      const int arity = code >= 1 && code <= code_count ? arity_of(symbol_by_code[code]) : 0;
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
static_assert(code_columns <= 16, "every column has a lane of one register");
constexpr std::array<std::int32_t, 16> arity_by_column = [] {
  std::array<std::int32_t, 16> table{};
  for (int code = 1; code <= code_count; ++code) {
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

}  // namespace

std::uint32_t expressed_key(std::span<const int, gene_length> codes) noexcept {
  // All nine positions are visited without an early exit and the outstanding
  // arguments come from tables, so the length of the expressed part costs no
  // unpredictable branch.
  std::uint32_t packed = 0;
  std::uint32_t length = 0;
  int demand = 1;
  static_assert(gene_length % 3 == 0, "a gene is read in triples (the classic gene has nine)");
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

}  // namespace stackgep
