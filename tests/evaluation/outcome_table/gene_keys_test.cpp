// Gene keys: made gene by gene through tables and sixteen genes at a time,
// both equal to the plain walk over the expressed symbols.
#include "evaluation/outcome_table/gene_keys.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "random/generator.hpp"

namespace stackgep {
namespace {

// The key by the plain walk: read symbols while arguments are outstanding,
// three bits each of the symbol's place among the distinct symbols, then four
// bits of length.
std::uint32_t key_by_walk(const std::array<int, gene_length>& codes) {
  constexpr std::string_view numbered = distinct_symbols;
  std::uint32_t packed = 0;
  std::uint32_t length = 0;
  for (int demand = 1; demand > 0 && length < gene_length; ++length) {
    const int code = codes[length];
    char symbol = 0;
    const bool valid = symbol_of_code(code, symbol) && code >= 1;
    packed |= static_cast<std::uint32_t>(valid ? numbered.find(symbol) : 0) << (3 * length);
    demand += (valid ? arity_of(symbol) : 0) - 1;
  }
  return packed << 4 | length;
}

// Mostly codes 1..8; now and then one just outside them, or far outside a
// byte either way.
int mostly_valid_code(random_generator& random) {
  constexpr std::array<int, 6> far = {255, 256, 300, 1 << 20, -1, -70000};
  const int draw = random_between(random, 0, 99, 0);
  if (draw < 88) {
    return 1 + draw % code_count;
  }
  return draw < 94 ? draw % 12 - 2 : far[static_cast<std::size_t>(draw - 94)];
}

template <std::size_t length>
std::array<int, length> mostly_valid_codes(random_generator& random) {
  std::array<int, length> codes{};
  for (int& code : codes) {
    code = mostly_valid_code(random);
  }
  return codes;
}

TEST(gene_keys, keys_equal_the_plain_walk_for_random_genes_with_stray_codes) {
  random_generator random(2024);
  for (int n = 0; n < 20000; ++n) {
    const std::array<int, gene_length> codes = mostly_valid_codes<gene_length>(random);
    ASSERT_EQ(expressed_key(codes), key_by_walk(codes)) << "gene " << n;
  }
}

TEST(gene_keys, a_population_s_keys_equal_the_keys_gene_by_gene) {
  random_generator random(77);
  for (int n = 0; n < 300; ++n) {
    const std::array<int, population_length> codes = mostly_valid_codes<population_length>(random);
    std::array<std::uint32_t, gene_total> keys{};
    expressed_keys(codes, keys);
    for (int g = 0; g < gene_total; ++g) {
      ASSERT_EQ(keys[static_cast<std::size_t>(g)],
                expressed_key(
                    std::span<const int, gene_length>(codes.data() + g * gene_length, gene_length)))
          << "population " << n << ", gene " << g;
    }
  }
}

TEST(gene_keys, the_key_holds_the_expressed_symbols_only) {
  struct row {
    const char* shows;
    std::array<int, gene_length> a;
    std::array<int, gene_length> b;
    bool same;
  };
  const row rows[] = {
      {"unread positions do not matter",
       {3, 6, 6, 6, 6, 6, 6, 6, 6},
       {3, 6, 1, 4, 8, 7, 6, 7, 8},
       true},
      {"both codes of A are one symbol",
       {4, 6, 7, 6, 6, 6, 6, 6, 6},
       {5, 6, 7, 6, 6, 6, 6, 6, 6},
       true},
      {"a read position matters", {4, 6, 7, 6, 6, 6, 6, 6, 6}, {4, 6, 8, 6, 6, 6, 6, 6, 6}, false},
      {"a terminal root reads one position",
       {6, 1, 1, 1, 6, 6, 6, 6, 6},
       {6, 7, 8, 2, 7, 7, 7, 7, 7},
       true},
      {"roots of different symbols differ",
       {6, 6, 6, 6, 6, 6, 6, 6, 6},
       {7, 6, 6, 6, 6, 6, 6, 6, 6},
       false},
      {"a shape read further differs",
       {1, 6, 6, 6, 6, 6, 6, 6, 6},
       {1, 1, 6, 6, 6, 6, 6, 6, 6},
       false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(expressed_key(r.a) == expressed_key(r.b), r.same) << r.shows;
  }
}

}  // namespace
}  // namespace stackgep
