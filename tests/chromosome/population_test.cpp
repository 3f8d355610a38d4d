// The population store: where each position lies, and symbols that always
// follow the codes.
#include "chromosome/population.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace stackgep {
namespace {

// Being at namespace scope, it can be used in the lambdas below without a capture.
const experiment& classic = classic_experiment();

// A chromosome spans 27 positions and a gene 9, so (29, 2, 8) is 783 + 18 + 8 = 809, the last of
// 810.
TEST(population, population_index_is_chromosome_major) {
  EXPECT_EQ(classic.population_index(0, 0, 0), 0);
  EXPECT_EQ(classic.population_index(1, 2, 3), 27 + 18 + 3);
  EXPECT_EQ(classic.population_index(29, 2, 8), 809);
}

TEST(population, changed_codes_rebuild_the_symbols) {
  // Every length, so that the vector path's last partial block of sixteen
  // is taken in each of its sizes.
  for (const int population_size : {30, 31, 45, 4}) {
    experiment_settings settings;
    settings.population = population_size;
    settings.genes = population_size == 31 ? 1 : 3;
    settings.head = population_size == 45 ? 5 : 4;
    const experiment e(settings);
    population_store population(e);
    population.change_codes([&e](population_codes codes) {
      for (int n = 0; n < e.population_length; ++n) {
        codes[n] = 1 + n % code_count;
      }
    });
    for (int n = 0; n < e.population_length; ++n) {
      ASSERT_EQ(population.symbols()[n], symbol_by_code[1 + n % code_count])
          << n << " of " << e.population_length;
    }
  }
  population_store population(classic);
  population.change_codes([](population_codes codes) {
    for (int n = 0; n < classic.population_length; ++n) {
      codes[n] = 1 + n % code_count;
    }
  });
  // A code without a symbol anywhere leaves that symbol alone; the others
  // still follow their codes.
  population.change_codes([](population_codes codes) {
    codes[3] = 0;
    codes[500] = 9;
    codes[809] = 6;
  });
  EXPECT_EQ(population.symbols()[3], symbol_by_code[1 + 3 % code_count]);
  EXPECT_EQ(population.symbols()[500], symbol_by_code[1 + 500 % code_count]);
  EXPECT_EQ(population.symbols()[809], 'u');
  EXPECT_EQ(population.symbols()[808], symbol_by_code[1 + 808 % code_count]);
  EXPECT_EQ(population.gene(29, 2)[8], 'u');
  // Each code outside 1..code_count is found wherever it lies: among the
  // codes read eight at a time (position 100) or after the last eight
  // (position 808, of 810), beside codes at either end of the range.
  const auto alternating = [](population_codes codes) {
    for (int n = 0; n < classic.population_length; ++n) {
      codes[n] = static_cast<stored_code>(n % 2 == 0 ? 1 : code_count);
    }
  };
  for (const int stray : {0, code_count + 1, 127, 128, 128 + 1, 255}) {
    for (const int at : {100, 808}) {
      population.change_codes(alternating);
      population.change_codes(
          [stray, at](population_codes codes) { codes[at] = static_cast<stored_code>(stray); });
      EXPECT_EQ(population.symbols()[at], symbol_by_code[1]) << "code " << stray << " at " << at;
      EXPECT_EQ(population.symbols()[at + 1], symbol_by_code[code_count]);
    }
  }
}

// Without vectors a chromosome's symbols are made when first read; every
// read sees what making all of them at each change would give, also where a
// code without a symbol comes while some are unmade.
TEST(population, symbols_read_after_many_changes_are_those_of_the_last) {
  const auto codes_of_round = [](int round) {
    return [round](population_codes codes) {
      for (int n = 0; n < classic.population_length; ++n) {
        codes[n] = static_cast<stored_code>(1 + (n + round) % code_count);
      }
    };
  };
  const auto symbol_in_round = [](int round, int n) {
    return symbol_by_code[static_cast<std::size_t>(1 + (n + round) % code_count)];
  };
  population_store population(classic);
  std::vector<stored_code> spare(static_cast<std::size_t>(classic.population_length));
  const auto rewrite = [&population, &spare](auto write) {
    population.rewrite_codes(spare, [&write](const_population_codes, population_codes codes) {
      write(codes);
    });
  };
  rewrite(codes_of_round(1));
  rewrite(codes_of_round(2));
  EXPECT_EQ(population.gene(3, 1)[4], symbol_in_round(2, 3 * 27 + 9 + 4));
  // Chromosome 3 is made and the others are not; a code without a symbol in
  // each keeps the symbol of the code before it.
  rewrite([&](population_codes codes) {
    codes_of_round(2)(codes);
    codes[3 * 27 + 5] = 0;
    codes[700] = code_count + 1;
  });
  EXPECT_EQ(population.symbols()[3 * 27 + 5], symbol_in_round(2, 3 * 27 + 5));
  EXPECT_EQ(population.symbols()[700], symbol_in_round(2, 700));
  EXPECT_EQ(population.chromosome(29)[26], symbol_in_round(2, 809));
  // Changed in place as well.
  rewrite(codes_of_round(3));
  population.change_codes([](population_codes codes) { codes[40] = 0; });
  EXPECT_EQ(population.chromosome(1)[13], symbol_in_round(3, 40));
  EXPECT_EQ(population.chromosome(1)[14], symbol_in_round(3, 41));
  // A copy read at once and one read later hold the same symbols, and a
  // placed chromosome is read as placed.
  rewrite(codes_of_round(4));
  const population_store copy = population;
  EXPECT_EQ(std::string_view(copy.symbols().data(), copy.symbols().size()).substr(0, 27),
            std::string_view(population.chromosome(0).data(), 27));
  EXPECT_TRUE(copy == population);
  population.place_chromosome(5, copy.chromosome(6));
  EXPECT_EQ(std::string_view(population.chromosome(5).data(), 27),
            std::string_view(copy.chromosome(6).data(), 27));
  EXPECT_FALSE(copy == population);
}

TEST(population, every_vector_form_makes_the_symbols_of_valid_codes_and_declines_others) {
  // Lengths around the blocks of both forms (16 and 32 codes), and a stray
  // code at the start, inside a block and among the last codes.
  struct row {
    int length;
    int stray_at;  // -1: every code valid
    int stray;
  };
  // Length 33 leaves one code after a block of 32, and its stray at 32 is that code. In the row of
  // 810 with a stray at 700, many whole blocks of valid codes come first.
  const row rows[] = {{0, -1, 0},
                      {1, -1, 0},
                      {31, -1, 0},
                      {32, -1, 0},
                      {33, -1, 0},
                      {270, -1, 0},
                      {271, -1, 0},
                      {810, -1, 0},
                      {270, 0, 0},
                      {270, 45, 9},
                      {270, 269, code_count + 1},
                      {33, 32, 255},
                      {810, 700, 128},
                      {810, 64, 16}};
  for (const vector_path path : processor_paths()) {
    if (path == vector_path::none) {
      continue;
    }
    for (const row& r : rows) {
      std::vector<stored_code> codes(static_cast<std::size_t>(r.length));
      for (int n = 0; n < r.length; ++n) {
        // The n / 7 term shifts the cycle of eight codes, so positions 16 or 32 apart never hold
        // the same code and a block copied to the wrong place shows.
        codes[static_cast<std::size_t>(n)] =
            static_cast<stored_code>(1 + (n * 5 + n / 7) % code_count);
      }
      if (r.stray_at >= 0) {
        codes[static_cast<std::size_t>(r.stray_at)] = static_cast<stored_code>(r.stray);
      }
      std::vector<char> symbols(codes.size(), '?');
      const bool made = vector_symbols_of_valid_codes(path, codes, symbols);
      ASSERT_EQ(made, r.stray_at < 0) << vector_path_name(path) << ", length " << r.length;
      for (std::size_t n = 0; n < codes.size(); ++n) {
        // One stray code declines the whole call, and even the symbols of valid codes before it
        // must stay '?'. change_codes differs: there the valid codes still get their symbols.
        ASSERT_EQ(symbols[n], made ? symbol_by_code[static_cast<std::size_t>(codes[n])] : '?')
            << vector_path_name(path) << ", length " << r.length << ", position " << n;
      }
    }
  }
}

TEST(population, every_vector_form_gives_the_first_codes_of_symbols_and_declines_others) {
  // Lengths around the blocks of sixteen, the classic chromosome and the
  // longest; a symbol without a code at the start, inside a block, in the
  // overlapping last block, and in a row shorter than a block. "Q" shares its
  // low bits with "A", and "\xC1" its low byte bits too.
  struct row {
    int length;
    int stray_at;  // -1: every symbol has a code
    char stray;
  };
  const row rows[] = {
      {0, -1, 0},       {1, -1, 0},    {15, -1, 0},     {16, -1, 0},  {17, -1, 0},   {27, -1, 0},
      {32, -1, 0},      {33, -1, 0},   {380, -1, 0},    {27, 0, '='}, {27, 20, '#'}, {27, 26, 'Q'},
      {17, 16, '\xC1'}, {33, 9, '\0'}, {380, 379, 'a'}, {7, 3, '='},  {16, 15, 'Q'}};
  const std::string_view letters = "NRCAutp";
  for (const vector_path path : processor_paths()) {
    for (const row& r : rows) {
      std::string symbols;
      for (int n = 0; n < r.length; ++n) {
        symbols += letters[static_cast<std::size_t>((n * 5 + n / 3) % letters.size())];
      }
      if (r.stray_at >= 0) {
        symbols[static_cast<std::size_t>(r.stray_at)] = r.stray;
      }
      std::vector<stored_code> codes(symbols.size(), 99);
      const bool made = vector_first_codes_of_symbols(path, symbols, codes);
      ASSERT_EQ(made, path != vector_path::none && r.stray_at < 0)
          << vector_path_name(path) << ", length " << r.length;
      for (std::size_t n = 0; n < codes.size(); ++n) {
        const int expected = made ? code_by_character[static_cast<unsigned char>(symbols[n])] : 99;
        ASSERT_EQ(codes[n], expected)
            << vector_path_name(path) << ", length " << r.length << ", position " << n;
      }
    }
  }
}

TEST(population, a_placed_chromosome_takes_the_first_code_of_each_symbol) {
  population_store population(classic);
  population.change_codes([](population_codes codes) { std::fill(codes.begin(), codes.end(), 5); });
  const std::string_view placed = "AACRuputuARNuuuuuuAtuuuuuuu";
  population.place_chromosome(1, placed);
  for (int p = 0; p < classic.chromosome_length; ++p) {
    int code = 0;
    ASSERT_TRUE(code_of_symbol(placed[p], code));
    EXPECT_EQ(population.codes()[classic.population_index(1, 0, p)], code) << p;
    EXPECT_EQ(population.symbols()[classic.population_index(1, 0, p)], placed[p]) << p;
  }
  EXPECT_EQ(population.codes()[classic.population_index(1, 0, 0)], 4) << "A as code 4";
  for (const int row : {0, 2}) {
    EXPECT_EQ(population.codes()[classic.population_index(row, 0, 0)], 5);
    EXPECT_EQ(population.symbols()[classic.population_index(row, 0, 0)], 'A');
  }
  // A symbol without a code keeps the code there, and its symbol; the others
  // are placed all the same.
  const std::string_view with_stray = "AACRuputuARNuuuu=uuAtuuuuuuu";
  population.place_chromosome(2, with_stray.substr(0, 27));
  for (int p = 0; p < classic.chromosome_length; ++p) {
    const auto at = static_cast<std::size_t>(classic.population_index(2, 0, p));
    const bool stray = with_stray[p] == '=';
    EXPECT_EQ(population.codes()[at], stray ? 5 : code_by_character[with_stray[p]]) << p;
    EXPECT_EQ(population.symbols()[at], stray ? 'A' : with_stray[p]) << p;
  }
}

}  // namespace
}  // namespace stackgep
