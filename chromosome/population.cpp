#include "chromosome/population.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/wide_vector_code.hpp"

namespace stackgep {

namespace {

// The symbol of every code 0..15 as a byte, for a byte shuffle.
struct alignas(16) symbol_bytes {
  std::array<char, 16> by_code{};
};
constexpr symbol_bytes symbols_by_code = [] {
  static_assert(code_count + 1 <= 16, "the code table fits one 128-bit register");
  symbol_bytes table;
  for (int code = 0; code <= code_count; ++code) {
    table.by_code[static_cast<std::size_t>(code)] = symbol_by_code[static_cast<std::size_t>(code)];
  }
  return table;
}();

// The first code of each symbol that has codes, at the low four bits of its
// character, where no two such symbols share those bits (as in this
// alphabet): a byte shuffle then gives each character its one candidate,
// which is its code when that code's symbol is the character.
struct alignas(16) code_bytes {
  std::array<std::uint8_t, 16> by_low_bits{};
  bool low_bits_differ = true;
};
constexpr code_bytes codes_by_low_bits = [] {
  code_bytes table;
  for (int code = code_count; code >= 1; --code) {
    const char symbol = symbol_by_code[static_cast<std::size_t>(code)];
    std::uint8_t& entry = table.by_low_bits[static_cast<std::size_t>(symbol & 0x0F)];
    if (entry != 0 && symbol_by_code[entry] != symbol) {
      table.low_bits_differ = false;
    }
    entry = static_cast<std::uint8_t>(code);
  }
  return table;
}();

STACKGEP_WIDE_VECTORS_BEGIN

// Sixty-four codes at a time, each looked up by a byte shuffle of a table
// held in every 128-bit lane; the codes after the last whole block through a
// mask. Returns false, having written nothing, when some code lies outside
// 1..code_count.
bool rebuild_valid_symbols_wide(const_population_codes codes, std::span<char> symbols) noexcept {
  const int length = static_cast<int>(codes.size());
  const int full_blocks = length / 64;
  const int rest = length % 64;
  const __mmask64 tail_lanes = rest == 0 ? 0 : ~__mmask64{0} >> (64 - rest);
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i last_valid = _mm512_set1_epi8(static_cast<char>(code_count - 1));
  const stored_code* from = codes.data();
  __mmask64 invalid = 0;
  for (int b = 0; b < full_blocks; ++b) {
    const __m512i block = _mm512_loadu_si512(static_cast<const void*>(from + 64 * b));
    invalid |= _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(block, one), last_valid);
  }
  const __m512i tail = _mm512_maskz_loadu_epi8(tail_lanes, from + 64 * full_blocks);
  invalid |= _mm512_mask_cmpgt_epu8_mask(tail_lanes, _mm512_sub_epi8(tail, one), last_valid);
  if (invalid != 0) {
    return false;
  }
  const __m512i by_code = _mm512_broadcast_i32x4(
      _mm_load_si128(reinterpret_cast<const __m128i*>(symbols_by_code.by_code.data())));
  char* out = symbols.data();
  for (int b = 0; b < full_blocks; ++b) {
    const __m512i block = _mm512_loadu_si512(static_cast<const void*>(from + 64 * b));
    _mm512_storeu_si512(static_cast<void*>(out + 64 * b), _mm512_shuffle_epi8(by_code, block));
  }
  _mm512_mask_storeu_epi8(out + 64 * full_blocks, tail_lanes, _mm512_shuffle_epi8(by_code, tail));
  return true;
}

STACKGEP_WIDE_VECTORS_END

STACKGEP_AVX2_VECTORS_BEGIN

// Thirty-two codes at a time, checked and looked up by a byte shuffle; the
// codes after the last block of 32 one by one. Returns false, having written
// nothing, when some code lies outside 1..code_count.
bool rebuild_valid_symbols_avx2(const_population_codes codes, std::span<char> symbols) noexcept {
  const int length = static_cast<int>(codes.size());
  const int whole = length - length % 32;
  const stored_code* from = codes.data();
  const __m256i one = _mm256_set1_epi8(1);
  // The largest code - 1, taken as unsigned, so that a code of 0 counts as
  // larger than every valid one.
  __m256i largest = _mm256_setzero_si256();
  for (int n = 0; n < whole; n += 32) {
    largest = _mm256_max_epu8(
        largest,
        _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + n)), one));
  }
  const __m256i last_valid = _mm256_set1_epi8(static_cast<char>(code_count - 1));
  const unsigned vector_invalid = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
                                      _mm256_min_epu8(largest, last_valid), largest))) ^
                                  0xFFFFFFFFu;
  unsigned tail_invalid = 0;
  for (int n = whole; n < length; ++n) {
    tail_invalid |=
        static_cast<unsigned>(from[n] - 1) >= static_cast<unsigned>(code_count) ? 1u : 0u;
  }
  if ((vector_invalid | tail_invalid) != 0) {
    return false;
  }
  const __m256i table = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(symbols_by_code.by_code.data())));
  char* out = symbols.data();
  for (int n = 0; n < whole; n += 32) {
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(out + n),
        _mm256_shuffle_epi8(table, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + n))));
  }
  for (int n = whole; n < length; ++n) {
    out[n] = symbols_by_code.by_code[static_cast<std::size_t>(from[n])];
  }
  return true;
}

// The first codes of sixteen symbols by two byte shuffles, and the lanes
// whose symbol has no code (its candidate is 0 or stands for another symbol;
// a character above 127 reads 0), a bit each.
struct sixteen_codes {
  __m128i codes;
  unsigned without_code;
};

sixteen_codes codes_of_sixteen(const char* from) noexcept {
  const __m128i symbols = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i codes = _mm_shuffle_epi8(
      _mm_load_si128(reinterpret_cast<const __m128i*>(codes_by_low_bits.by_low_bits.data())),
      symbols);
  const __m128i back = _mm_shuffle_epi8(
      _mm_load_si128(reinterpret_cast<const __m128i*>(symbols_by_code.by_code.data())), codes);
  const __m128i wrong =
      _mm_or_si128(_mm_cmpeq_epi8(codes, _mm_setzero_si128()),
                   _mm_xor_si128(_mm_cmpeq_epi8(back, symbols), _mm_set1_epi8(-1)));
  return sixteen_codes{codes, static_cast<unsigned>(_mm_movemask_epi8(wrong))};
}

// Sixteen symbols at a time, the last sixteen overlapping the block before
// them, since every lane is worked out on its own; a row shorter than sixteen
// one by one. 128-bit registers hold a chromosome of the classic experiment
// in two steps, so both vector paths use this form. Returns false, having
// written nothing, when some symbol has no code.
bool first_codes_of_symbols_sse(chromosome_symbols symbols, stored_code* codes) noexcept {
  const int length = static_cast<int>(symbols.size());
  const char* from = symbols.data();
  if (length < 16) {
    for (int n = 0; n < length; ++n) {
      if (code_by_character[static_cast<unsigned char>(from[n])] == 0) {
        return false;
      }
    }
    for (int n = 0; n < length; ++n) {
      codes[n] = static_cast<stored_code>(code_by_character[static_cast<unsigned char>(from[n])]);
    }
    return true;
  }
  // Every sixteenth symbol starts a block, and the last block ends the row.
  const auto each_block = [length](auto&& step) {
    for (int n = 0; n + 16 < length; n += 16) {
      step(n);
    }
    step(length - 16);
  };
  unsigned without_code = 0;
  each_block([&](int n) { without_code |= codes_of_sixteen(from + n).without_code; });
  if (without_code != 0) {
    return false;
  }
  each_block([&](int n) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + n), codes_of_sixteen(from + n).codes);
  });
  return true;
}

STACKGEP_AVX2_VECTORS_END

}  // namespace

bool vector_first_codes_of_symbols(vector_path path, chromosome_symbols symbols,
                                   std::span<stored_code> codes) noexcept {
  if (path == vector_path::none || !codes_by_low_bits.low_bits_differ) {
    return false;
  }
  return first_codes_of_symbols_sse(symbols, codes.data());
}

bool vector_symbols_of_valid_codes(vector_path path, const_population_codes codes,
                                   std::span<char> symbols) noexcept {
  if (path == vector_path::avx512) {
    return rebuild_valid_symbols_wide(codes, symbols);
  }
  return rebuild_valid_symbols_avx2(codes, symbols);
}

population_store::population_store(const experiment& e)
    : gene_length_(e.gene_length),
      chromosome_length_(e.chromosome_length),
      codes_(static_cast<std::size_t>(e.population_length)),
      symbols_(static_cast<std::size_t>(e.population_length)),
      made_(static_cast<std::size_t>(e.population), 1) {}

void population_store::clear() noexcept {
  std::fill(codes_.begin(), codes_.end(), 0);
  std::fill(symbols_.begin(), symbols_.end(), 0);
  std::fill(made_.begin(), made_.end(), std::uint8_t{1});
  unmade_ = 0;
}

bool operator==(const population_store& a, const population_store& b) noexcept {
  a.make_every_chromosome();
  b.make_every_chromosome();
  return a.gene_length_ == b.gene_length_ && a.chromosome_length_ == b.chromosome_length_ &&
         a.codes_ == b.codes_ && a.symbols_ == b.symbols_;
}

namespace {

// Eight codes or symbols as the bytes of one word, first in the lowest.
constexpr int word_bytes = 8;
constexpr std::uint64_t byte_ones = 0x0101010101010101u;
constexpr std::uint64_t byte_tops = 0x8080808080808080u;

std::uint64_t word_at(const stored_code* bytes) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Whether every code lies in 1..code_count. Eight codes at a time: a byte
// lies there when its top bit is clear, adding 127 to its other bits sets
// that bit (it is 1 or more), and adding 127 - code_count does not (it is
// code_count or less). No sum reaches 256, so none carries into the next
// byte.
bool all_codes_valid(const_population_codes codes) noexcept {
  const std::size_t length = codes.size();
  std::uint64_t outside = 0;
  std::size_t n = 0;
  for (; n + word_bytes <= length; n += word_bytes) {
    const std::uint64_t word = word_at(codes.data() + n);
    const std::uint64_t low = word & ~byte_tops;
    outside |= word | (low + byte_ones * (127 - code_count)) | ~(low + byte_ones * 127);
  }
  unsigned rest = 0;
  for (; n < length; ++n) {
    rest |= static_cast<unsigned>(codes[n] - 1) >= static_cast<unsigned>(code_count) ? 1u : 0u;
  }
  return (outside & byte_tops) == 0 && rest == 0;
}

// The symbols of two codes, the first in the low byte, by the byte that holds
// the first code in its low four bits and the second in its high four.
constexpr std::array<std::uint16_t, 256> symbols_of_code_pairs = [] {
  std::array<std::uint16_t, 256> table{};
  for (int first = 0; first <= code_count; ++first) {
    for (int second = 0; second <= code_count; ++second) {
      table[static_cast<std::size_t>(first | second << 4)] = static_cast<std::uint16_t>(
          static_cast<unsigned char>(symbol_by_code[static_cast<std::size_t>(first)]) |
          static_cast<unsigned char>(symbol_by_code[static_cast<std::size_t>(second)]) << 8);
    }
  }
  return table;
}();

// The symbols of eight codes in 0..code_count, as a word. Each code is below
// 16, so shifting the word by four bits puts each odd code in the high four
// bits of the byte of the even code before it; each of the four pairs is
// then one lookup.
std::uint64_t symbols_of_word(std::uint64_t codes) noexcept {
  const std::uint64_t pairs = codes | codes >> 4;
  std::uint64_t symbols = 0;
  for (int pair = 0; pair < word_bytes / 2; ++pair) {
    symbols |= std::uint64_t{symbols_of_code_pairs[pairs >> (16 * pair) & 0xFF]} << (16 * pair);
  }
  return symbols;
}

// The symbols of `count` codes that all lie in 0..code_count, eight at a time.
void symbols_of_codes(const stored_code* codes, char* symbols, int count) noexcept {
  int n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; n + word_bytes <= count; n += word_bytes) {
      const std::uint64_t word = symbols_of_word(word_at(codes + n));
      std::memcpy(symbols + n, &word, sizeof word);
    }
  }
  for (; n < count; ++n) {
    symbols[n] = symbol_by_code[codes[n]];
  }
}

}  // namespace

void population_store::rebuild_symbols(const_population_codes before) noexcept {
  if (const vector_path path = vectors_in_use();
      path != vector_path::none && vector_symbols_of_valid_codes(path, codes_, symbols_)) {
    // Every symbol is written.
    if (unmade_ != 0) {
      std::fill(made_.begin(), made_.end(), std::uint8_t{1});
      unmade_ = 0;
    }
    return;
  }
  // The operators only ever write codes 1..code_count; when that holds, every
  // symbol is a plain table entry, made when its chromosome is first read.
  if (all_codes_valid(codes_)) {
    std::fill(made_.begin(), made_.end(), std::uint8_t{0});
    unmade_ = static_cast<int>(made_.size());
    return;
  }
  // Every code had its symbol where chromosomes were left unmade.
  make_every_chromosome_from(before);
  const int population_length = static_cast<int>(codes_.size());
  for (int n = 0; n < population_length; ++n) {
    symbol_of_code(codes_[n], symbols_[n]);
  }
}

void population_store::make_every_chromosome_from(const_population_codes codes) const noexcept {
  for (int c = 0; unmade_ != 0 && c < static_cast<int>(made_.size()); ++c) {
    if (made_[static_cast<std::size_t>(c)] == 0) {
      make_chromosome_from(c, codes);
    }
  }
}

void population_store::make_chromosome_from(int chromosome,
                                            const_population_codes codes) const noexcept {
  const std::size_t first =
      static_cast<std::size_t>(chromosome) * static_cast<std::size_t>(chromosome_length_);
  symbols_of_codes(codes.data() + first, symbols_.data() + first, chromosome_length_);
  made_[static_cast<std::size_t>(chromosome)] = 1;
  --unmade_;
}

void population_store::place_chromosome(int row, chromosome_symbols symbols) noexcept {
  const int first = row * chromosome_length_;
  // Where every symbol has a code, the row's symbols are the ones placed.
  if (vector_first_codes_of_symbols(
          vectors_in_use(), symbols,
          std::span<stored_code>(codes_).subspan(static_cast<std::size_t>(first),
                                                 static_cast<std::size_t>(chromosome_length_)))) {
    std::copy(symbols.begin(), symbols.end(), symbols_.begin() + first);
  } else {
    for (int p = 0; p < chromosome_length_; ++p) {
      int code = codes_[first + p];
      code_of_symbol(symbols[p], code);
      codes_[first + p] = static_cast<stored_code>(code);
      symbol_of_code(code, symbols_[first + p]);
    }
  }
  // Every symbol of the row is written: where rows are left unmade, every
  // code has its symbol, and a symbol placed only ever leaves or writes such
  // codes.
  if (made_[static_cast<std::size_t>(row)] == 0) {
    made_[static_cast<std::size_t>(row)] = 1;
    --unmade_;
  }
}

}  // namespace stackgep
