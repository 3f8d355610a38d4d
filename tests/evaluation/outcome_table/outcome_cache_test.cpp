// The outcome cache: rows found by key, and a table that empties itself
// before it overflows.
#include "evaluation/outcome_table/outcome_cache.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace stackgep {
namespace {

TEST(outcome_cache, the_cache_empties_itself_before_it_overflows_and_keeps_handed_out_rows) {
  gene_outcome_cache cache(90);
  for (gene_key key = 1; cache.size() < cache.fill_limit(); ++key) {
    cache.row_for(key << 5 | 1).next[0] = 7;
  }
  EXPECT_EQ(cache.clears(), 0);
  cache.make_room(90);
  EXPECT_EQ(cache.clears(), 1);
  EXPECT_EQ(cache.size(), 0);
  gene_outcome_row& row = cache.row_for(1 << 5 | 1);
  EXPECT_EQ(row.next[0], unknown_state) << "an emptied cache hands out fresh rows";
  row.next[0] = 3;
  EXPECT_EQ(&cache.row_for(1 << 5 | 1), &row);
  EXPECT_EQ(cache.row_for(1 << 5 | 1).next[0], 3);
  // Keys that use the high bits of a long gene's key are rows of their own.
  const gene_key long_gene = gene_key{5} << 55 | 19;
  cache.row_for(long_gene).next[0] = 9;
  EXPECT_EQ(cache.row_for(long_gene).next[0], 9);
  EXPECT_EQ(cache.row_for(1 << 5 | 1).next[0], 3);
}

// A full table, its probes passing many entries of other keys and tags,
// finds every key's own row and no other.
TEST(outcome_cache, every_key_finds_its_own_row_in_a_full_table) {
  for (const int gene_total : {90, 400}) {
    gene_outcome_cache cache(gene_total);
    std::vector<gene_key> keys;
    for (gene_key key = 3; cache.size() < cache.fill_limit(); key += 0x1000193) {
      gene_outcome_row& row = cache.row_for(key);
      row.next[0] = static_cast<std::uint8_t>(key % 251);
      row.next[1] = static_cast<std::uint8_t>(key / 251 % 251);
      keys.push_back(key);
    }
    ASSERT_EQ(cache.clears(), 0);
    for (const gene_key key : keys) {
      const gene_outcome_row& row = cache.row_for(key);
      ASSERT_EQ(row.key, key);
      ASSERT_EQ(row.next[0], key % 251);
      ASSERT_EQ(row.next[1], key / 251 % 251);
    }
    EXPECT_EQ(cache.size(), cache.fill_limit()) << "no key found was added again";
  }
}

// Keys whose hashes differ only in their lowest bits share their index slot
// and tag: the table's hash multiplies by an odd constant, so adding its
// inverse to a key adds one to the hash. Each still finds its own row.
TEST(outcome_cache, keys_that_share_slot_and_tag_keep_rows_of_their_own) {
  constexpr gene_key multiplier = 0x9E3779B97F4A7C15ull;
  gene_key inverse = multiplier;
  for (int step = 0; step < 6; ++step) {
    inverse *= 2 - multiplier * inverse;
  }
  ASSERT_EQ(multiplier * inverse, 1u);
  gene_outcome_cache cache(90);
  const gene_key first = 0x1234567;
  for (int n = 0; n < 40; ++n) {
    cache.row_for(first + inverse * static_cast<gene_key>(n)).next[0] = static_cast<std::uint8_t>(n);
  }
  for (int n = 0; n < 40; ++n) {
    EXPECT_EQ(cache.row_for(first + inverse * static_cast<gene_key>(n)).next[0], n);
  }
  EXPECT_EQ(cache.size(), 40);
}

TEST(outcome_cache, the_cache_grows_with_the_population_s_genes_within_its_bounds) {
  struct row {
    int gene_total;
    int capacity;
  };
  for (const row r :
       {row{90, 16384}, row{2, 16384}, row{150, 32768}, row{400, 65536}, row{6553, 65536}}) {
    const gene_outcome_cache cache(r.gene_total);
    EXPECT_EQ(cache.capacity(), r.capacity) << r.gene_total;
    EXPECT_EQ(cache.fill_limit(), r.capacity / 4 * 3) << r.gene_total;
    EXPECT_GE(cache.fill_limit(), r.gene_total) << "one pass's rows fit an emptied table";
  }
}

}  // namespace
}  // namespace stackgep
