// The population store: where each position lies, and symbols that always
// follow the codes.
#include "chromosome/population.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace stackgep {
namespace {

TEST(population, population_index_is_chromosome_major) {
  EXPECT_EQ(population_index(0, 0, 0), 0);
  EXPECT_EQ(population_index(1, 2, 3), 27 + 18 + 3);
  EXPECT_EQ(population_index(29, 2, 8), 809);
}

TEST(population, changed_codes_rebuild_the_symbols) {
  population_store population;
  population.change_codes([](population_codes& codes) {
    for (int n = 0; n < population_length; ++n) {
      codes[n] = 1 + n % code_count;
    }
  });
  for (int n = 0; n < population_length; ++n) {
    EXPECT_EQ(population.symbols()[n], symbol_by_code[1 + n % code_count]) << n;
  }
  // A code without a symbol anywhere leaves that symbol alone; the others
  // still follow their codes.
  population.change_codes([](population_codes& codes) {
    codes[3] = 0;
    codes[500] = 9;
    codes[809] = 6;
  });
  EXPECT_EQ(population.symbols()[3], symbol_by_code[1 + 3 % code_count]);
  EXPECT_EQ(population.symbols()[500], symbol_by_code[1 + 500 % code_count]);
  EXPECT_EQ(population.symbols()[809], 'u');
  EXPECT_EQ(population.symbols()[808], symbol_by_code[1 + 808 % code_count]);
  EXPECT_EQ(population.gene(29, 2)[8], 'u');
}

TEST(population, a_placed_chromosome_takes_the_first_code_of_each_symbol) {
  population_store population;
  population.change_codes([](population_codes& codes) { codes.fill(5); });
  chromosome_symbols placed{};
  const std::string_view genes = "AACRuputuARNuuuuuuAtuuuuuuu";
  std::copy(genes.begin(), genes.end(), placed.begin());
  population.place_chromosome(1, placed);
  for (int p = 0; p < chromosome_length; ++p) {
    int code = 0;
    ASSERT_TRUE(code_of_symbol(placed[p], code));
    EXPECT_EQ(population.codes()[population_index(1, 0, p)], code) << p;
    EXPECT_EQ(population.symbols()[population_index(1, 0, p)], placed[p]) << p;
  }
  EXPECT_EQ(population.codes()[population_index(1, 0, 0)], 4) << "A as code 4";
  for (const int row : {0, 2}) {
    EXPECT_EQ(population.codes()[population_index(row, 0, 0)], 5);
    EXPECT_EQ(population.symbols()[population_index(row, 0, 0)], 'A');
  }
}

}  // namespace
}  // namespace stackgep
