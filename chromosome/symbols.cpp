#include "chromosome/symbols.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/wide_vector_code.hpp"

namespace stackgep {

namespace {

STACKGEP_WIDE_VECTORS_BEGIN

// Sixteen codes at a time, each looked up in a register-held table and
// narrowed to a byte. Returns false, having written nothing, when some code
// lies outside 1..8.
bool rebuild_valid_symbols_wide(population_store& population) noexcept {
  static_assert(symbol_count + 1 <= 16, "the symbol table fits one register");
  static_assert(population_length % 16 == 10, "the last ten codes are read by a mask");
  constexpr int full_blocks = population_length / 16;
  constexpr __mmask16 tail_lanes = (1u << (population_length % 16)) - 1u;
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i last_valid = _mm512_set1_epi32(symbol_count - 1);
  const int* codes = population.codes.data();
  __mmask16 invalid = 0;
  for (int b = 0; b < full_blocks; ++b) {
    const __m512i block = _mm512_loadu_si512(static_cast<const void*>(codes + 16 * b));
    invalid |= _mm512_cmpgt_epu32_mask(_mm512_sub_epi32(block, one), last_valid);
  }
  const __m512i tail = _mm512_maskz_loadu_epi32(tail_lanes, codes + 16 * full_blocks);
  invalid |= _mm512_mask_cmpgt_epu32_mask(tail_lanes, _mm512_sub_epi32(tail, one), last_valid);
  if (invalid != 0) {
    return false;
  }
  alignas(64) int table[16] = {};
  for (int code = 0; code <= symbol_count; ++code) {
    table[code] = static_cast<unsigned char>(symbol_by_code[static_cast<std::size_t>(code)]);
  }
  const __m512i symbols = _mm512_load_si512(static_cast<const void*>(table));
  char* out = population.symbols.data();
  for (int b = 0; b < full_blocks; ++b) {
    const __m512i block = _mm512_loadu_si512(static_cast<const void*>(codes + 16 * b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * b),
                     _mm512_cvtepi32_epi8(_mm512_permutexvar_epi32(block, symbols)));
  }
  _mm512_mask_cvtepi32_storeu_epi8(out + 16 * full_blocks, tail_lanes,
                                   _mm512_permutexvar_epi32(tail, symbols));
  return true;
}

STACKGEP_WIDE_VECTORS_END

}  // namespace

void rebuild_symbols(population_store& population) noexcept {
  if (wide_vectors_available() && rebuild_valid_symbols_wide(population)) {
    return;
  }
  // The operators only ever write codes 1..8; when that holds, every symbol
  // is a plain table entry.
  unsigned invalid = 0;
  for (const int code : population.codes) {
    invalid |= static_cast<unsigned>(code - 1) >= static_cast<unsigned>(symbol_count) ? 1u : 0u;
  }
  if (invalid == 0) {
    // Eight symbols gathered into one word and stored at once.
    constexpr int word = 8;
    int n = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; n + word <= population_length; n += word) {
        std::uint64_t symbols = 0;
        for (int k = 0; k < word; ++k) {
          const auto symbol = static_cast<unsigned char>(symbol_by_code[population.codes[n + k]]);
          symbols |= std::uint64_t{symbol} << (8 * k);
        }
        std::memcpy(population.symbols.data() + n, &symbols, sizeof symbols);
      }
    }
    for (; n < population_length; ++n) {
      population.symbols[n] = symbol_by_code[population.codes[n]];
    }
    return;
  }
  for (int n = 0; n < population_length; ++n) {
    const int code = population.codes[n];
    const char symbol = code >= 0 && code <= symbol_count ? symbol_by_code[code] : 0;
    // A code that no table entry holds leaves the symbol as it was.
    population.symbols[n] = symbol != 0 ? symbol : population.symbols[n];
  }
}

}  // namespace stackgep
