// Gene keys: made gene by gene through tables and sixteen genes at a time,
// both equal to the plain walk over the expressed symbols.
#include "evaluation/outcome_table/gene_keys.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "random/generator.hpp"

namespace stackgep {
namespace {

// The key by the plain walk: read symbols while arguments are outstanding,
// three bits each of the symbol's place among the distinct symbols, then five
// bits of length.
gene_key key_by_walk(const_population_codes codes) {
  constexpr std::string_view numbered = distinct_symbols;
  const auto gene_length = static_cast<std::uint64_t>(codes.size());
  gene_key packed = 0;
  std::uint64_t length = 0;
  for (int demand = 1; demand > 0 && length < gene_length; ++length) {
    const int code = codes[length];
    char symbol = 0;
    const bool valid = symbol_of_code(code, symbol) && code >= 1;
    packed |= static_cast<gene_key>(valid ? numbered.find(symbol) : 0) << (3 * length);
    demand += (valid ? arity_of(symbol) : 0) - 1;
  }
  return packed << 5 | length;
}

// Mostly codes 1..8; now and then one just outside them (0, 9 to 11, 254,
// 255), or one far from them whose low four bits or top bit a byte shuffle
// would read as a valid one.
stored_code mostly_valid_code(random_generator& random) {
  constexpr std::array<int, 6> far = {255, 16, 100, 128, 200, 12};
  const int draw = random_between(random, 0, 99, 0);
  if (draw < 88) {
    return static_cast<stored_code>(1 + draw % code_count);
  }
  return static_cast<stored_code>(draw < 94 ? (draw % 12 + 254) % 256
                                            : far[static_cast<std::size_t>(draw - 94)]);
}

std::vector<stored_code> mostly_valid_codes(random_generator& random, int length) {
  std::vector<stored_code> codes(static_cast<std::size_t>(length));
  for (stored_code& code : codes) {
    code = mostly_valid_code(random);
  }
  return codes;
}

TEST(gene_keys, keys_equal_the_plain_walk_for_random_genes_with_stray_codes) {
  random_generator random(2024);
  // Genes of heads 2 to 9: lengths 5 to 19, multiples of three and not.
  for (int head = 2; head <= most_head_length; ++head) {
    for (int n = 0; n < 5000; ++n) {
      const std::vector<stored_code> codes = mostly_valid_codes(random, 2 * head + 1);
      ASSERT_EQ(expressed_key(codes), key_by_walk(codes)) << "head " << head << ", gene " << n;
      // Every key holds its length, at least 1: 0 marks an empty entry of
      // the scorer's recent rows.
      ASSERT_NE(expressed_key(codes), gene_key{0}) << "head " << head << ", gene " << n;
    }
  }
}

TEST(gene_keys, a_population_s_keys_equal_the_keys_gene_by_gene) {
  random_generator random(77);
  struct shape {
    int population;
    int genes;
    int head;
  };
  // The classic shape, and others whose genes end in every position of a
  // gather of four and whose last block of sixteen genes is partly empty.
  for (const shape s : {shape{30, 3, 4}, shape{7, 1, 2}, shape{33, 5, 9}, shape{100, 4, 6},
                        shape{16, 2, 3}, shape{11, 3, 7}}) {
    experiment_settings settings;
    settings.population = s.population;
    settings.genes = s.genes;
    settings.head = s.head;
    const experiment e(settings);
    for (const vector_path path : processor_paths()) {
      gene_key_maker maker(e, path);
      std::vector<gene_key> keys(static_cast<std::size_t>(e.gene_total));
      for (int n = 0; n < 100; ++n) {
        const std::vector<stored_code> codes = mostly_valid_codes(random, e.population_length);
        maker.make(codes, keys);
        const auto length = static_cast<std::size_t>(e.gene_length);
        for (int g = 0; g < e.gene_total; ++g) {
          ASSERT_EQ(keys[static_cast<std::size_t>(g)],
                    key_by_walk(const_population_codes(codes).subspan(g * length, length)))
              << vector_path_name(path) << ", population " << n << ", gene " << g << ", "
              << differing_settings(e);
        }
      }
    }
  }
}

TEST(gene_keys, the_key_holds_the_expressed_symbols_only) {
  struct row {
    const char* shows;
    std::array<stored_code, 9> a;
    std::array<stored_code, 9> b;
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
