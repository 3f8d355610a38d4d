/*
 * Checks the conversions between codes and symbols, the index of a gene position and the
 * rebuilding of a population's symbols. Here the test writes the codes array directly, so the
 * symbols follow only once rebuild_symbols is called.
 */
#include "chromosome/symbols.hpp"

#include <gtest/gtest.h>

namespace stackgep {
namespace {

TEST(symbols, every_code_converts_to_its_table_symbol_and_both_a_codes_show_a) {
  const char expected[] = {'N', 'R', 'C', 'A', 'A', 'u', 't', 'p'};
  for (int code = 1; code <= symbol_count; ++code) {
    char symbol = '?';
    EXPECT_TRUE(symbol_of_code(code, symbol));
    EXPECT_EQ(symbol, expected[code - 1]) << "code " << code;
  }
}

TEST(symbols, a_symbol_converts_to_its_first_code_so_a_is_always_4) {
  struct row {
    char symbol;
    int code;
  };
  // 'A' stands for codes 4 and 5, and the lower one wins, so 5 is absent from these rows.
  for (const row r : {row{'N', 1}, row{'R', 2}, row{'C', 3}, row{'A', 4}, row{'u', 6}, row{'t', 7},
                      row{'p', 8}}) {
    int code = 0;
    EXPECT_TRUE(code_of_symbol(r.symbol, code));
    EXPECT_EQ(code, r.code) << r.symbol;
  }
}

TEST(symbols, unknown_values_leave_the_target_unchanged) {
  for (const char symbol : {'=', '#', 'x', '\0'}) {
    int code = 42;
    EXPECT_FALSE(code_of_symbol(symbol, code));
    EXPECT_EQ(code, 42) << symbol;
  }
  for (const int code : {0, 9, -1}) {
    char symbol = 'q';
    EXPECT_FALSE(symbol_of_code(code, symbol));
    EXPECT_EQ(symbol, 'q') << code;
  }
}

TEST(symbols, population_index_is_chromosome_major) {
  EXPECT_EQ(population_index(0, 0, 0), 0);
  // One chromosome of 27, two genes of 9 and position 3 give 48.
  EXPECT_EQ(population_index(1, 2, 3), 27 + 18 + 3);
  EXPECT_EQ(population_index(29, 2, 8), 809);
}

TEST(symbols, rebuilding_symbols_follows_the_codes) {
  population_store population;
  for (int n = 0; n < population_length; ++n) {
    population.codes[n] = 1 + n % symbol_count;
  }
  rebuild_symbols(population);
  for (int n = 0; n < population_length; ++n) {
    // symbol_table counts from 0 while codes start at 1, so code 1 + n % symbol_count finds its
    // symbol at n % symbol_count.
    EXPECT_EQ(population.symbols[n], symbol_table[n % symbol_count]) << n;
  }
  // A code without a symbol anywhere leaves that symbol alone; the others
  // still follow their codes.
  population.codes[3] = 0;
  population.codes[500] = 9;
  population.codes[809] = 6;
  // The second rebuild works over the symbols of the first, which is why positions 3 and 500 still
  // show 'A'.
  rebuild_symbols(population);
  EXPECT_EQ(population.symbols[3], symbol_table[3]);
  EXPECT_EQ(population.symbols[500], symbol_table[500 % symbol_count]);
  EXPECT_EQ(population.symbols[809], 'u');
  EXPECT_EQ(population.symbols[808], symbol_table[808 % symbol_count]);
}

}  // namespace
}  // namespace stackgep
