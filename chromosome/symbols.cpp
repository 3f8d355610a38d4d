#include "chromosome/symbols.hpp"

namespace stackgep {

bool symbol_of_code(int code, char& symbol) noexcept {
  for (int k = 0; k < symbol_count; ++k) {
    if (symbol_codes[k] == code) {
      symbol = symbol_table[k];
      return true;
    }
  }
  return false;
}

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
