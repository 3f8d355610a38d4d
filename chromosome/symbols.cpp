#include "chromosome/symbols.hpp"

namespace stackgep {

bool code_of_symbol(char symbol, int& code) noexcept {
  for (int k = 0; k < symbol_count; ++k) {
    if (symbol_table[k] == symbol) {
      code = symbol_codes[k];
      return true;
    }
  }
  return false;
}

void rebuild_symbols(population_store& population) noexcept {
  for (int n = 0; n < population_length; ++n) {
    const int code = population.codes[n];
    const char symbol = code >= 0 && code <= symbol_count ? symbol_by_code[code] : 0;
    // A code that no table entry holds leaves the symbol as it was.
    population.symbols[n] = symbol != 0 ? symbol : population.symbols[n];
  }
}

}  // namespace stackgep
