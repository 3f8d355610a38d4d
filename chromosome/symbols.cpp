#include "chromosome/symbols.hpp"

namespace stackgep {

void rebuild_symbols(population_store& population) noexcept {
  for (int n = 0; n < population_length; ++n) {
    const int code = population.codes[n];
    const char symbol = code >= 0 && code <= symbol_count ? symbol_by_code[code] : 0;
    // A code that no table entry holds leaves the symbol as it was.
    population.symbols[n] = symbol != 0 ? symbol : population.symbols[n];
  }
}

}  // namespace stackgep
