#include "evaluation/outcome_table/gene_keys.hpp"

#include <algorithm>
#include <array>
#include <cstring>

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
constexpr int demand_limit = most_gene_length + 2;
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
constexpr int triple_reads_shift = 5;
struct triple_tables {
  std::array<std::uint16_t, triple_columns> symbol_numbers;
  std::array<std::array<std::uint8_t, triple_columns>, demand_limit> step;
};
// Made when the program starts: the table has too many entries for every
// compiler to make it while compiling.
const triple_tables triples = [] {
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

// Positions whose symbol numbers fit 32-bit lanes, three bits each.
constexpr int low_positions = 10;
static_assert(low_positions * key_symbol_bits <= 32 &&
                  (most_gene_length - low_positions) * key_symbol_bits <= 32,
              "a gene's symbol numbers fit two 32-bit lanes");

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

// The columns' arities and symbol numbers as bytes, for a byte shuffle.
constexpr std::array<std::uint8_t, 16> byte_table(const std::array<std::int32_t, 16>& table) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    bytes[n] = static_cast<std::uint8_t>(table[n]);
  }
  return bytes;
}
alignas(16) constexpr std::array<std::uint8_t, 16> arity_bytes = byte_table(arity_by_column);
alignas(16) constexpr std::array<std::uint8_t, 16> number_bytes = byte_table(number_by_column);

// Genes of at most this many positions are keyed a gene to each 128-bit lane
// of a register, a position per byte: four to a 512-bit register, two to a
// 256-bit one.
constexpr int short_gene = 16;
static_assert(short_gene * max_arity < 128, "a running sum of arity - 1 fits a signed byte");
static_assert(key_symbol_bits == 3 && short_gene * key_symbol_bits + key_length_bits <= 64,
              "the multiply-adds pack three bits a position into one 64-bit key");

STACKGEP_WIDE_VECTORS_BEGIN

// The codes copied to the key maker's bytes, whose zeroed room after them
// the last gathers read.
void code_bytes_wide(const stored_code* codes, int population_length,
                     std::uint8_t* bytes) noexcept {
  std::memcpy(bytes, codes, static_cast<std::size_t>(population_length));
}

// The keys of sixteen genes at a time, one gene per lane, position by
// position: a lane reads a position while its gene still has arguments
// outstanding, as expressed_key does. The symbol numbers of positions 0..9
// and 10.. are packed in two 32-bit lanes and joined into the 64-bit key at
// the end.
void expressed_keys_wide(const stored_code* codes, int gene_length, int gene_total,
                         std::uint8_t* bytes, gene_key* keys) noexcept {
  // The codes as bytes first; then four neighbouring codes of every gene of a
  // block come in one gather.
  code_bytes_wide(codes, gene_length * gene_total, bytes);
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
    __m512i packed_low = zero;
    __m512i packed_high = zero;
    __m512i four = zero;
    for (int i = 0; i < gene_length; ++i) {
      if (i % 4 == 0) {
        four = _mm512_mask_i32gather_epi32(
            zero, genes, _mm512_add_epi32(starts, _mm512_set1_epi32(i)), bytes, 1);
      }
      const __m512i code =
          _mm512_and_si512(_mm512_srl_epi32(four, _mm_cvtsi32_si128(8 * (i % 4))), low_byte);
      const __m512i column = _mm512_min_epu32(code, last_column);
      const __mmask16 reading = _mm512_cmpgt_epi32_mask(demand, zero);
      length = _mm512_mask_add_epi32(length, reading, length, one);
      const __m512i number = _mm512_permutexvar_epi32(column, numbers);
      if (i < low_positions) {
        packed_low = _mm512_or_si512(
            packed_low, _mm512_sll_epi32(number, _mm_cvtsi32_si128(key_symbol_bits * i)));
      } else {
        packed_high = _mm512_or_si512(
            packed_high,
            _mm512_sll_epi32(number, _mm_cvtsi32_si128(key_symbol_bits * (i - low_positions))));
      }
      demand = _mm512_min_epi32(
          _mm512_maskz_add_epi32(reading, demand,
                                 _mm512_sub_epi32(_mm512_permutexvar_epi32(column, arities), one)),
          most_demand);
    }
    // The keys of lanes 0..7, then 8..15, in 64-bit lanes.
    const __m512i one_wide = _mm512_set1_epi64(1);
    for (int half = 0; half < 2; ++half) {
      const auto widen = [half](__m512i lanes32) {
        return _mm512_cvtepu32_epi64(half == 0 ? _mm512_castsi512_si256(lanes32)
                                               : _mm512_extracti64x4_epi64(lanes32, 1));
      };
      const __m512i wide_length = widen(length);
      const __m512i packed =
          _mm512_or_si512(widen(packed_low),
                          _mm512_slli_epi64(widen(packed_high), key_symbol_bits * low_positions));
      const __m512i expressed_bits = _mm512_sub_epi64(
          _mm512_sllv_epi64(one_wide,
                            _mm512_mullo_epi64(wide_length, _mm512_set1_epi64(key_symbol_bits))),
          one_wide);
      const __m512i key = _mm512_or_si512(
          _mm512_slli_epi64(_mm512_and_si512(packed, expressed_bits), key_length_bits),
          wide_length);
      _mm512_mask_storeu_epi64(keys + first + 8 * half, static_cast<__mmask8>(genes >> (8 * half)),
                               key);
    }
  }
}

// The keys of genes of at most short_gene positions, four at a time, one gene
// per 128-bit lane with a position per byte. A position is read when the
// arguments outstanding before it are not yet 0: with one outstanding at the
// start and arity - 1 more after each symbol, that is when no position
// before it brought the running sum of arity - 1 to -1 (it falls by at most
// one a position, so it cannot pass -1 unseen). The symbol numbers of the
// positions read are packed three bits each by multiply-adds.
void expressed_keys_short_wide(const stored_code* codes, int gene_length, int gene_total,
                               std::uint8_t* bytes, gene_key* keys) noexcept {
  code_bytes_wide(codes, gene_length * gene_total, bytes);
  // Byte p of lane n takes position p of the n-th gene of the four; the
  // positions past the gene are 0.
  const auto lane_start = [gene_length](int n) {
    return static_cast<int>(0x01010101u * static_cast<unsigned>(n * gene_length));
  };
  const __m512i order = _mm512_add_epi8(
      _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)),
      _mm512_setr_epi32(0, 0, 0, 0, lane_start(1), lane_start(1), lane_start(1), lane_start(1),
                        lane_start(2), lane_start(2), lane_start(2), lane_start(2), lane_start(3),
                        lane_start(3), lane_start(3), lane_start(3)));
  std::uint64_t in_gene = 0;
  std::uint64_t last_of_genes = 0;
  for (int n = 0; n < 4; ++n) {
    in_gene |= ((std::uint64_t{1} << gene_length) - 1) << (16 * n);
    last_of_genes |= std::uint64_t{1} << (16 * n + gene_length - 1);
  }
  const std::uint64_t first_of_fields = 0x0001000100010001ull;
  const __m512i arities =
      _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(arity_bytes.data())));
  const __m512i numbers =
      _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(number_bytes.data())));
  const __m512i last_column = _mm512_set1_epi8(static_cast<char>(code_columns - 1));
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i zero = _mm512_setzero_si512();
  // Multipliers that put the second byte of a pair three bits up, and the
  // second word of a pair six bits up.
  const __m512i byte_pairs = _mm512_set1_epi16(1 | 8 << 8);
  const __m512i word_pairs = _mm512_set1_epi32(1 | 64 << 16);
  const __m512i first_of_lanes = _mm512_setr_epi64(0, 2, 4, 6, 0, 0, 0, 0);
  for (int first = 0; first < gene_total; first += 4) {
    const __m512i columns = _mm512_min_epu8(
        _mm512_maskz_permutexvar_epi8(
            in_gene, order,
            _mm512_loadu_si512(static_cast<const void*>(bytes + first * gene_length))),
        last_column);
    // The running sum of arity - 1 through each position.
    __m512i sum = _mm512_sub_epi8(_mm512_shuffle_epi8(arities, columns), one);
    sum = _mm512_add_epi8(sum, _mm512_bslli_epi128(sum, 1));
    sum = _mm512_add_epi8(sum, _mm512_bslli_epi128(sum, 2));
    sum = _mm512_add_epi8(sum, _mm512_bslli_epi128(sum, 4));
    sum = _mm512_add_epi8(sum, _mm512_bslli_epi128(sum, 8));
    // The positions read: in each gene's 16 bits, those up to the first
    // where the sum is -1, found by subtracting one from each field; the last
    // position of each gene is marked as well, so that no field is 0 and no
    // borrow passes into the next.
    const std::uint64_t ends =
        (_mm512_cmpeq_epi8_mask(sum, _mm512_set1_epi8(-1)) & in_gene) | last_of_genes;
    const __mmask64 read = (ends ^ (ends - first_of_fields)) & in_gene;
    // The number of positions read, in the low 64 bits of each lane.
    const __m512i counts = _mm512_sad_epu8(_mm512_maskz_mov_epi8(read, one), zero);
    const __m512i lengths = _mm512_add_epi64(counts, _mm512_shuffle_epi32(counts, _MM_PERM_BADC));
    // Positions 4k..4k+3 in dword k, 0..7 and 8..15 in the two qwords.
    const __m512i dwords = _mm512_madd_epi16(
        _mm512_maddubs_epi16(_mm512_maskz_shuffle_epi8(read, numbers, columns), byte_pairs),
        word_pairs);
    const __m512i qwords = _mm512_or_si512(_mm512_and_si512(dwords, _mm512_set1_epi64(0xFFF)),
                                           _mm512_srli_epi64(dwords, 32 - 12));
    const __m512i packed =
        _mm512_or_si512(qwords, _mm512_slli_epi64(_mm512_bsrli_epi128(qwords, 8), 24));
    const __m512i key = _mm512_or_si512(_mm512_slli_epi64(packed, key_length_bits), lengths);
    const __m256i four_keys = _mm512_castsi512_si256(_mm512_permutexvar_epi64(first_of_lanes, key));
    if (gene_total - first >= 4) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(keys + first), four_keys);
    } else {
      _mm256_mask_storeu_epi64(keys + first,
                               static_cast<__mmask8>((1u << (gene_total - first)) - 1u), four_keys);
    }
  }
}

STACKGEP_WIDE_VECTORS_END

STACKGEP_AVX2_VECTORS_BEGIN

// The codes' columns as bytes (every code outside 0..code_count the last
// column), 32 at a time; the rest one by one.
void column_bytes_avx2(const stored_code* codes, int population_length,
                       std::uint8_t* bytes) noexcept {
  constexpr auto last = static_cast<unsigned>(code_columns - 1);
  const __m256i last_column = _mm256_set1_epi8(static_cast<char>(last));
  int n = 0;
  for (; n + 32 <= population_length; n += 32) {
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(bytes + n),
        _mm256_min_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + n)),
                        last_column));
  }
  for (; n < population_length; ++n) {
    const unsigned code = codes[n];
    bytes[n] = static_cast<std::uint8_t>(code < last ? code : last);
  }
}

// The keys of eight genes at a time, as expressed_keys_wide does with
// sixteen. The bytes hold the codes' columns rather than the codes.
void expressed_keys_avx2(const stored_code* codes, int gene_length, int gene_total,
                         std::uint8_t* bytes, gene_key* keys) noexcept {
  column_bytes_avx2(codes, gene_length * gene_total, bytes);
  // A shuffle's index reads only the low byte of each lane: the others have
  // their top bit set, which makes the shuffle write 0.
  const __m256i low_byte_only = _mm256_set1_epi32(static_cast<int>(0x80808000u));
  const __m256i arities = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(arity_bytes.data())));
  const __m256i numbers = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(number_bytes.data())));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i low_byte = _mm256_set1_epi32(0xFF);
  const __m256i most_demand = _mm256_set1_epi32(demand_limit - 1);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i wide_lanes = _mm256_setr_epi64x(0, 1, 2, 3);
  for (int first = 0; first < gene_total; first += 8) {
    const __m256i genes = _mm256_cmpgt_epi32(_mm256_set1_epi32(gene_total - first), lanes);
    const __m256i starts = _mm256_mullo_epi32(_mm256_add_epi32(lanes, _mm256_set1_epi32(first)),
                                              _mm256_set1_epi32(gene_length));
    __m256i demand = one;
    __m256i length = zero;
    __m256i packed_low = zero;
    __m256i packed_high = zero;
    __m256i four = zero;
    for (int i = 0; i < gene_length; ++i) {
      if (i % 4 == 0) {
        four =
            _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(bytes),
                                        _mm256_add_epi32(starts, _mm256_set1_epi32(i)), genes, 1);
      }
      const __m256i column =
          _mm256_and_si256(_mm256_srl_epi32(four, _mm_cvtsi32_si128(8 * (i % 4))), low_byte);
      const __m256i index = _mm256_or_si256(column, low_byte_only);
      const __m256i reading = _mm256_cmpgt_epi32(demand, zero);
      length = _mm256_sub_epi32(length, reading);
      const __m256i number = _mm256_shuffle_epi8(numbers, index);
      if (i < low_positions) {
        packed_low = _mm256_or_si256(
            packed_low, _mm256_sll_epi32(number, _mm_cvtsi32_si128(key_symbol_bits * i)));
      } else {
        packed_high = _mm256_or_si256(
            packed_high,
            _mm256_sll_epi32(number, _mm_cvtsi32_si128(key_symbol_bits * (i - low_positions))));
      }
      demand = _mm256_min_epi32(
          _mm256_and_si256(
              reading,
              _mm256_add_epi32(demand, _mm256_sub_epi32(_mm256_shuffle_epi8(arities, index), one))),
          most_demand);
    }
    // The keys of lanes 0..3, then 4..7, in 64-bit lanes.
    const __m256i one_wide = _mm256_set1_epi64x(1);
    for (int half = 0; half < 2; ++half) {
      const auto widen = [half](__m256i lanes32) {
        return _mm256_cvtepu32_epi64(half == 0 ? _mm256_castsi256_si128(lanes32)
                                               : _mm256_extracti128_si256(lanes32, 1));
      };
      const __m256i wide_length = widen(length);
      const __m256i packed =
          _mm256_or_si256(widen(packed_low),
                          _mm256_slli_epi64(widen(packed_high), key_symbol_bits * low_positions));
      static_assert(key_symbol_bits == 3, "three times the length is twice it and once more");
      const __m256i expressed_bits = _mm256_sub_epi64(
          _mm256_sllv_epi64(one_wide,
                            _mm256_add_epi64(_mm256_slli_epi64(wide_length, 1), wide_length)),
          one_wide);
      const __m256i key = _mm256_or_si256(
          _mm256_slli_epi64(_mm256_and_si256(packed, expressed_bits), key_length_bits),
          wide_length);
      // A masked store takes many cycles on some processors (AMD's among
      // them): only four keys some of which lie past the last gene go
      // through one.
      long long* const to = reinterpret_cast<long long*>(keys + first + 4 * half);
      const int genes_left = gene_total - first - 4 * half;
      if (genes_left >= 4) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), key);
      } else {
        _mm256_maskstore_epi64(to, _mm256_cmpgt_epi64(_mm256_set1_epi64x(genes_left), wide_lanes),
                               key);
      }
    }
  }
}

// The keys of genes of at most short_gene positions, two at a time, one gene
// per 128-bit lane with a position per byte read straight from the column
// bytes, as expressed_keys_short_wide does with four. A gene reads its
// positions up to the first where the running sum of arity - 1 reaches -1,
// or all of them: the positions past the gene (the next gene's) are cut off
// with the positions it does not read, when the packed symbol numbers are
// cut to the length read.
void expressed_keys_short_avx2(const stored_code* codes, int gene_length, int gene_total,
                               std::uint8_t* bytes, gene_key* keys) noexcept {
  column_bytes_avx2(codes, gene_length * gene_total, bytes);
  const __m256i arities = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(arity_bytes.data())));
  const __m256i numbers = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(number_bytes.data())));
  const __m256i one = _mm256_set1_epi8(1);
  // Byte 7 of each lane's running sum copied to bytes 8..15, 0 to bytes 0..7.
  const __m256i low_total =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 7, 7, 7, 7, 7, 7, 7, 7, -1, -1, -1, -1, -1,
                       -1, -1, -1, 7, 7, 7, 7, 7, 7, 7, 7);
  const __m256i byte_pairs = _mm256_set1_epi16(1 | 8 << 8);
  const __m256i word_pairs = _mm256_set1_epi32(1 | 64 << 16);
  const auto key_of = [gene_length](std::uint64_t packed, unsigned ends) {
    const auto reads = std::min(_tzcnt_u32(ends) + 1, static_cast<unsigned>(gene_length));
    return _bzhi_u64(packed, key_symbol_bits * reads) << key_length_bits | gene_key{reads};
  };
  for (int first = 0; first < gene_total; first += 2) {
    // The second gene of the last pair of an odd total reads the zeroed room
    // after the codes, and its key is not stored.
    const std::uint8_t* gene = bytes + first * gene_length;
    const __m256i columns = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(gene))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(gene + gene_length)), 1);
    // The running sum of arity - 1 through each position: within each 64-bit
    // half by shifts, then the low half's total added to the high half.
    __m256i sum = _mm256_sub_epi8(_mm256_shuffle_epi8(arities, columns), one);
    sum = _mm256_add_epi8(sum, _mm256_slli_epi64(sum, 8));
    sum = _mm256_add_epi8(sum, _mm256_slli_epi64(sum, 16));
    sum = _mm256_add_epi8(sum, _mm256_slli_epi64(sum, 32));
    sum = _mm256_add_epi8(sum, _mm256_shuffle_epi8(sum, low_total));
    // The positions where the sum is -1: the first gene's in bits 0..15.
    const auto ends =
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(sum, _mm256_set1_epi8(-1))));
    // Positions 4k..4k+3 in dword k, 0..7 and 8..15 in the two qwords, then
    // all sixteen in the low qword.
    const __m256i dwords = _mm256_madd_epi16(
        _mm256_maddubs_epi16(_mm256_shuffle_epi8(numbers, columns), byte_pairs), word_pairs);
    const __m256i qwords = _mm256_or_si256(_mm256_and_si256(dwords, _mm256_set1_epi64x(0xFFF)),
                                           _mm256_srli_epi64(dwords, 32 - 12));
    const __m256i packed =
        _mm256_or_si256(qwords, _mm256_slli_epi64(_mm256_srli_si256(qwords, 8), 24));
    keys[first] = key_of(static_cast<std::uint64_t>(_mm256_extract_epi64(packed, 0)), ends);
    if (first + 1 < gene_total) {
      keys[first + 1] =
          key_of(static_cast<std::uint64_t>(_mm256_extract_epi64(packed, 2)), ends >> 16);
    }
  }
}

STACKGEP_AVX2_VECTORS_END

}  // namespace

namespace {

// The keys of `count` genes of `length` codes each, the codes of gene n from
// genes[n]. The positions are visited three at a time without an early exit
// and the outstanding arguments come from tables, so the length of the
// expressed part costs no unpredictable branch. A gene whose length is no
// multiple of three ends in a triple padded with column 0, which no read
// reaches: every gene is complete within its length. Each triple's step
// waits on the one before, through the arguments outstanding (a table read
// that depends on them); the genes' steps are independent, and taken side
// by side they overlap.
template <int count>
void expressed_keys_side_by_side(const stored_code* const* genes, int length,
                                 gene_key* keys) noexcept {
  std::array<gene_key, count> packed{};
  std::array<int, count> reads{};
  std::array<int, count> demand;
  demand.fill(1);
  const auto step_triple = [&packed, &reads, &demand](int n, int t, int a, int b, int c) {
    const int triple = (a * code_columns + b) * code_columns + c;
    packed[n] |= gene_key{triples.symbol_numbers[triple]} << (3 * key_symbol_bits * t);
    const int step = triples.step[demand[n]][triple];
    reads[n] += step >> triple_reads_shift;
    demand[n] = step & ((1 << triple_reads_shift) - 1);
  };
  int t = 0;
  for (; 3 * t + 3 <= length; ++t) {
    for (int n = 0; n < count; ++n) {
      const stored_code* codes = genes[n];
      step_triple(n, t, code_column(codes[3 * t]), code_column(codes[3 * t + 1]),
                  code_column(codes[3 * t + 2]));
    }
  }
  if (3 * t < length) {
    for (int n = 0; n < count; ++n) {
      const stored_code* codes = genes[n];
      step_triple(n, t, code_column(codes[3 * t]),
                  3 * t + 1 < length ? code_column(codes[3 * t + 1]) : 0, 0);
    }
  }
  for (int n = 0; n < count; ++n) {
    // A gene with a stray code may still ask for arguments at its end; it
    // has read its whole length then.
    const int read = std::min(reads[n], length);
    const gene_key expressed_bits = (gene_key{1} << (key_symbol_bits * read)) - 1;
    keys[n] = (packed[n] & expressed_bits) << key_length_bits | static_cast<gene_key>(read);
  }
}

// Genes keyed side by side without vectors.
constexpr int side_by_side_genes = 4;

}  // namespace

gene_key expressed_key(const_population_codes codes) noexcept {
  const stored_code* const gene = codes.data();
  gene_key key = 0;
  expressed_keys_side_by_side<1>(&gene, static_cast<int>(codes.size()), &key);
  return key;
}

gene_key_maker::gene_key_maker(const experiment& e, vector_path path)
    : path_(path),
      gene_length_(e.gene_length),
      gene_total_(e.gene_total),
      bytes_(static_cast<std::size_t>(e.population_length + 64)) {}

void gene_key_maker::make(const_population_codes codes, std::span<gene_key> keys) noexcept {
  if (path_ == vector_path::avx512 && gene_length_ <= short_gene) {
    expressed_keys_short_wide(codes.data(), gene_length_, gene_total_, bytes_.data(), keys.data());
    return;
  }
  if (path_ == vector_path::avx512) {
    expressed_keys_wide(codes.data(), gene_length_, gene_total_, bytes_.data(), keys.data());
    return;
  }
  if (path_ == vector_path::avx2 && gene_length_ <= short_gene) {
    expressed_keys_short_avx2(codes.data(), gene_length_, gene_total_, bytes_.data(), keys.data());
    return;
  }
  if (path_ == vector_path::avx2) {
    expressed_keys_avx2(codes.data(), gene_length_, gene_total_, bytes_.data(), keys.data());
    return;
  }
  int g = 0;
  for (; g + side_by_side_genes <= gene_total_; g += side_by_side_genes) {
    std::array<const stored_code*, side_by_side_genes> genes;
    for (int n = 0; n < side_by_side_genes; ++n) {
      genes[static_cast<std::size_t>(n)] = codes.data() + (g + n) * gene_length_;
    }
    expressed_keys_side_by_side<side_by_side_genes>(genes.data(), gene_length_, keys.data() + g);
  }
  const auto length = static_cast<std::size_t>(gene_length_);
  for (; g < gene_total_; ++g) {
    keys[static_cast<std::size_t>(g)] =
        expressed_key(codes.subspan(static_cast<std::size_t>(g) * length, length));
  }
}

}  // namespace stackgep
