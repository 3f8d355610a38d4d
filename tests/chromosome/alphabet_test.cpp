// The gene alphabet's rows and what is derived from them: codes, arities,
// roles and the symbols a chromosome is written in.
#include "chromosome/alphabet.hpp"

#include <gtest/gtest.h>

#include <string>

namespace stackgep {
namespace {

TEST(alphabet, every_code_converts_to_its_table_symbol_and_both_a_codes_show_a) {
  // The classic code table, on which every recorded program start depends.
  const char expected[] = {'N', 'R', 'C', 'A', 'A', 'u', 't', 'p'};
  // Ends the test on a mismatch, because the loop below would read past the eight entries of
  // expected if there were more codes.
  ASSERT_EQ(code_count, 8);
  EXPECT_EQ(function_code_count, 5);
  for (int code = 1; code <= code_count; ++code) {
    // No code shows '?', so a conversion that returned true without writing would be caught.
    char symbol = '?';
    EXPECT_TRUE(symbol_of_code(code, symbol));
    EXPECT_EQ(symbol, expected[code - 1]) << "code " << code;
  }
}

TEST(alphabet, a_symbol_converts_to_its_first_code_so_a_is_always_4) {
  struct row {
    char symbol;
    int code;
  };
  // Code 5 has no row: it shows 'A', which converts back to 4, so going from code to symbol and
  // back does not keep a 5.
  for (const row r : {row{'N', 1}, row{'R', 2}, row{'C', 3}, row{'A', 4}, row{'u', 6}, row{'t', 7},
                      row{'p', 8}}) {
    int code = 0;
    EXPECT_TRUE(code_of_symbol(r.symbol, code));
    EXPECT_EQ(code, r.code) << r.symbol;
  }
}

TEST(alphabet, unknown_values_leave_the_target_unchanged) {
  // '=' belongs here although it has an arity of 2: it is a symbol without a code.
  for (const char symbol : {'=', '#', 'x', '\0'}) {
    int code = 42;
    EXPECT_FALSE(code_of_symbol(symbol, code));
    EXPECT_EQ(code, 42) << symbol;
  }
  // 0 and 9 lie just outside the valid codes 1 to 8.
  for (const int code : {0, 9, -1}) {
    char symbol = 'q';
    EXPECT_FALSE(symbol_of_code(code, symbol));
    EXPECT_EQ(symbol, 'q') << code;
  }
}

// Every table looked up by character says what the symbol's row says, and
// every other character is no symbol.
TEST(alphabet, lookups_by_character_follow_the_rows) {
  int rows_found = 0;
  for (int c = 0; c < 256; ++c) {
    // Values from 128 up turn negative where char is signed, and the lookups must still answer for
    // them.
    const char character = static_cast<char>(c);
    const alphabet_row* found = nullptr;
    for (const alphabet_row& row : alphabet) {
      found = row.symbol == character ? &row : found;
    }
    SCOPED_TRACE(::testing::Message() << "character " << c);
    if (found == nullptr) {
      EXPECT_EQ(arity_of(character), 0);
      EXPECT_EQ(role_of(character), symbol_role::none);
      EXPECT_EQ(sensor_read_by(character), sensor::none);
      EXPECT_FALSE(is_terminal_symbol(character));
      EXPECT_FALSE(moves_blocks(character));
      continue;
    }
    ++rows_found;
    EXPECT_EQ(arity_of(character), found->arity);
    EXPECT_EQ(role_of(character), found->role);
    EXPECT_EQ(sensor_read_by(character), found->reads);
    EXPECT_EQ(is_terminal_symbol(character), found->kind == symbol_kind::terminal);
    EXPECT_EQ(moves_blocks(character), found->moves_blocks);
  }
  // Each row must be met by its own character. Two rows with one symbol would be found once and
  // leave the count short.
  EXPECT_EQ(rows_found, static_cast<int>(alphabet.size()));
}

TEST(alphabet, a_chromosome_is_written_in_the_symbols_that_have_codes) {
  EXPECT_EQ(distinct_symbols, "NRCAutp");
  std::string from_codes;
  for (int code = 1; code <= code_count; ++code) {
    // Code 5 repeats the 'A' of code 4 and is skipped, so eight codes give seven letters.
    if (from_codes.find(symbol_by_code[code]) == std::string::npos) {
      from_codes += symbol_by_code[code];
    }
  }
  EXPECT_EQ(distinct_symbols, from_codes);
  EXPECT_EQ(do_until_symbol, 'A');
  EXPECT_EQ(equal_symbol, '=');
  EXPECT_EQ(arity_of(equal_symbol), 2);
}

}  // namespace
}  // namespace stackgep
