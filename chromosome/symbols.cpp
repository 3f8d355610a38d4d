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
    symbol_of_code(population.codes[n], population.symbols[n]);
  }
}

}  // namespace stackgep
