#include "chromosome/symbols.hpp"

namespace stackgep {

void rebuild_symbols(population_store& population) noexcept {
  // The operators only ever write codes 1..8; when that holds, every symbol
  // is a plain table entry.
  unsigned invalid = 0;
  for (const int code : population.codes) {
    invalid |= static_cast<unsigned>(code - 1) >= static_cast<unsigned>(symbol_count) ? 1u : 0u;
  }
  if (invalid == 0) {
    for (int n = 0; n < population_length; ++n) {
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
