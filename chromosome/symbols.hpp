// The vocabulary shared by every subsystem: symbols, their integer codes, the
// shape of genes and chromosomes, and the population store.
#pragma once

#include <array>
#include <string_view>

namespace stackgep {

inline constexpr int population_size = 30;
inline constexpr int gene_count = 3;
inline constexpr int head_length = 4;
inline constexpr int tail_length = 5;
inline constexpr int gene_length = head_length + tail_length;
inline constexpr int chromosome_length = gene_count * gene_length;
inline constexpr int function_code_count = 5;
inline constexpr int terminal_code_count = 3;
inline constexpr int symbol_count = function_code_count + terminal_code_count;
inline constexpr int population_length = population_size * chromosome_length;

// "A" stands twice in the table, so a draw over the function codes gives
// "A" twice as often as "N", "R" or "C"; "A" converts back to code 4 only.
inline constexpr std::string_view symbol_table = "NRCAAutp";
inline constexpr std::array<int, symbol_count> symbol_codes = {1, 2, 3, 4, 5, 6, 7, 8};

inline constexpr char empty_cell = '#';
// The two-argument "equal" symbol: no code maps to it, so it never occurs in a
// chromosome, but every stage that examines symbols handles it.
inline constexpr char equal_symbol = '=';

// Position p of gene j of chromosome i in the population store.
[[nodiscard]] constexpr int population_index(int chromosome, int gene, int position) noexcept {
  return chromosome * chromosome_length + gene * gene_length + position;
}

// Symbol of every code 0..8 as the scan of the code table finds it (the
// first entry holding the code), 0 for a code that no entry holds.
inline constexpr std::array<char, symbol_count + 1> symbol_by_code = [] {
  std::array<char, symbol_count + 1> table{};
  for (int k = 0; k < symbol_count; ++k) {
    if (table[symbol_codes[k]] == 0) {
      table[symbol_codes[k]] = symbol_table[k];
    }
  }
  return table;
}();

// The symbol of `code`, written to `symbol`; a code that matches no table
// entry leaves `symbol` as it was. Returns whether a symbol was found.
inline bool symbol_of_code(int code, char& symbol) noexcept {
  if (code < 0 || code > symbol_count || symbol_by_code[code] == 0) {
    return false;
  }
  symbol = symbol_by_code[code];
  return true;
}

// Code of every character as the scan of the symbol table finds it (the first
// entry holding the character, so "A" is 4), 0 for a character no entry holds.
inline constexpr std::array<int, 256> code_by_character = [] {
  std::array<int, 256> table{};
  for (int k = symbol_count - 1; k >= 0; --k) {
    table[static_cast<unsigned char>(symbol_table[k])] = symbol_codes[k];
  }
  return table;
}();

// The code of `symbol`, written to `code`: the first table entry that holds
// the symbol, so "A" is always 4. A symbol outside the table ("=", "#", any
// other character) leaves `code` as it was. Returns whether a code was found.
inline bool code_of_symbol(char symbol, int& code) noexcept {
  const int found = code_by_character[static_cast<unsigned char>(symbol)];
  code = found != 0 ? found : code;
  return found != 0;
}

[[nodiscard]] constexpr bool is_terminal_symbol(char symbol) noexcept {
  return symbol == symbol_table[5] || symbol == symbol_table[6] || symbol == symbol_table[7];
}

// Number of arguments a node takes: 1 for "N", "R", "C"; 2 for "A" and "=";
// 0 for terminals and for anything that is not a function.
[[nodiscard]] constexpr int arity_by_rule(char symbol) noexcept {
  switch (symbol) {
    case 'N':
    case 'R':
    case 'C':
      return 1;
    case 'A':
    case equal_symbol:
      return 2;
    default:
      return 0;
  }
}

// The same arities for every character, looked up without a branch.
inline constexpr std::array<signed char, 256> arity_by_character = [] {
  std::array<signed char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = static_cast<signed char>(arity_by_rule(static_cast<char>(c)));
  }
  return table;
}();

[[nodiscard]] constexpr int arity_of(char symbol) noexcept {
  return arity_by_character[static_cast<unsigned char>(symbol)];
}

// Every chromosome twice: as the codes the genetic operators change and as
// the symbols that expression, evaluation and the reports read.
struct population_store {
  std::array<int, population_length> codes{};
  std::array<char, population_length> symbols{};

  void clear() noexcept {
    codes.fill(0);
    symbols.fill(0);
  }
};

// Rebuilds all 810 symbols from the codes, in index order.
void rebuild_symbols(population_store& population) noexcept;

}  // namespace stackgep
