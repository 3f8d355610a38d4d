#include "chromosome/symbols.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace stackgep {

void rebuild_symbols(population_store& population) noexcept {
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
