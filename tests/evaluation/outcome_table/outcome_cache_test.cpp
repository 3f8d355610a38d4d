// The outcome cache: rows found by key, and a table that grows once, keeping
// its rows, and empties itself before it overflows at its bound.
#include "evaluation/outcome_table/outcome_cache.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/genes.hpp"

namespace stackgep {
namespace {

// Fills the cache up to its fill limit with rows whose outcomes name their
// key; returns the keys, from `first` on.
std::vector<gene_key> fill_to_limit(gene_outcome_cache& cache, gene_key first) {
  std::vector<gene_key> keys;
  for (gene_key key = first; cache.size() < cache.fill_limit(); key += 0x1000193) {
    gene_outcome_row& row = cache.row_for(key);
    row.next[0] = static_cast<std::uint8_t>(key % 251);
    row.next[1] = static_cast<std::uint8_t>(key / 251 % 251);
    keys.push_back(key);
  }
  return keys;
}

// Every key finds its own row, with the outcomes fill_to_limit gave it.
void expect_rows_found(gene_outcome_cache& cache, const std::vector<gene_key>& keys) {
  const int size = cache.size();
  for (const gene_key key : keys) {
    const gene_outcome_row& row = cache.row_for(key);
    ASSERT_EQ(row.key, key);
    ASSERT_EQ(row.next[0], key % 251);
    ASSERT_EQ(row.next[1], key / 251 % 251);
  }
  EXPECT_EQ(cache.size(), size) << "no key found was added again";
}

TEST(outcome_cache, a_full_cache_grows_once_keeping_its_rows_and_empties_itself_at_its_bound) {
  gene_outcome_cache cache(90);
  ASSERT_EQ(cache.capacity(), 16384);
  std::vector<gene_key> keys = fill_to_limit(cache, 3);
  cache.make_room(0);
  EXPECT_EQ(cache.capacity(), 16384) << "a full table still holds its own rows";
  cache.make_room(90);
  EXPECT_EQ(cache.capacity(), 262144);
  EXPECT_EQ(cache.fill_limit(), 196608);
  EXPECT_EQ(cache.clears(), 0);
  expect_rows_found(cache, keys);
  // Full at its bound: the same keys and more.
  const std::vector<gene_key> more = fill_to_limit(cache, keys.back() + 0x1000193);
  keys.insert(keys.end(), more.begin(), more.end());
  expect_rows_found(cache, keys);
  cache.make_room(0);
  EXPECT_EQ(cache.clears(), 0);
  cache.make_room(90);
  EXPECT_EQ(cache.clears(), 1);
  EXPECT_EQ(cache.capacity(), 262144);
  EXPECT_EQ(cache.size(), 0);
  gene_outcome_row& row = cache.row_for(keys[0]);
  EXPECT_EQ(row.next[0], unknown_state) << "an emptied cache hands out fresh rows";
  row.next[0] = 3;
  EXPECT_EQ(&cache.row_for(keys[0]), &row);
  EXPECT_EQ(cache.row_for(keys[0]).next[0], 3);
  // Keys that use the high bits of a long gene's key are rows of their own.
  const gene_key long_gene = gene_key{5} << 55 | 19;
  cache.row_for(long_gene).next[0] = 9;
  EXPECT_EQ(cache.row_for(long_gene).next[0], 9);
  EXPECT_EQ(cache.row_for(keys[0]).next[0], 3);
}

// A full table, its probes passing many entries of other keys and tags,
// finds every key's own row and no other.
TEST(outcome_cache, every_key_finds_its_own_row_in_a_full_table) {
  for (const int gene_total : {90, 400}) {
    gene_outcome_cache cache(gene_total);
    const std::vector<gene_key> keys = fill_to_limit(cache, 3);
    ASSERT_EQ(cache.clears(), 0);
    expect_rows_found(cache, keys);
    // The entry a key's tag names, found without reading entries, is an
    // entry for every key in the table, and its own but for the rare key
    // whose probe passes another key's slot with the same tag.
    int own = 0;
    for (const gene_key key : keys) {
      const gene_key_entry* tagged = cache.tagged_entry(key);
      ASSERT_NE(tagged, nullptr);
      own += tagged->key == key && tagged->row == &cache.row_for(key) ? 1 : 0;
    }
    EXPECT_GE(own, static_cast<int>(keys.size()) - static_cast<int>(keys.size()) / 100);
    EXPECT_EQ(cache.tagged_entry(1), nullptr) << "a key never added, whose probe meets a free slot";
  }
}

// Keys whose hashes differ only in their lowest bits share their index slot
// and tag: the table's hash multiplies by an odd constant, so adding its
// inverse to a key adds one to the hash. Each still finds its own row.
TEST(outcome_cache, keys_that_share_slot_and_tag_keep_rows_of_their_own) {
  const gene_key inverse = testing::same_slot_key_step();
  ASSERT_EQ(gene_outcome_cache::hash_multiplier * inverse, 1u);
  gene_outcome_cache cache(90);
  const gene_key first = 0x1234567;
  for (int n = 0; n < 40; ++n) {
    cache.row_for(first + inverse * static_cast<gene_key>(n)).next[0] =
        static_cast<std::uint8_t>(n);
  }
  for (int n = 0; n < 40; ++n) {
    const gene_key key = first + inverse * static_cast<gene_key>(n);
    EXPECT_EQ(cache.row_for(key).next[0], n);
    EXPECT_EQ(cache.tagged_entry(key)->key, first) << "the tag alone names the first such entry";
  }
  EXPECT_EQ(cache.size(), 40);
  EXPECT_EQ(cache.rows(), 40);
}

// Keys may share a row: an entry made without one is given another key's,
// keeps it while the table grows, and an emptied table has neither.
TEST(outcome_cache, keys_given_one_row_keep_sharing_it_as_the_table_grows) {
  gene_outcome_cache cache(90);
  gene_outcome_row& shared = cache.row_for(7);
  shared.next[0] = 5;
  gene_key_entry& entry = cache.entry_for(11);
  EXPECT_EQ(entry.key, 11u);
  EXPECT_EQ(entry.row, nullptr) << "a new entry has no row until one is given";
  entry.row = &shared;
  EXPECT_EQ(&cache.entry_for(11), &entry) << "a key is entered once";
  EXPECT_EQ(cache.size(), 2);
  EXPECT_EQ(cache.rows(), 1);
  const std::vector<gene_key> keys = fill_to_limit(cache, 3);
  cache.make_room(90);
  ASSERT_EQ(cache.capacity(), 262144);
  EXPECT_EQ(&cache.row_for(11), &shared);
  EXPECT_EQ(&cache.row_for(7), &shared);
  EXPECT_EQ(cache.row_for(11).next[0], 5);
  // A key whose entry has no row is given a row of its own.
  gene_key_entry& rowless = cache.entry_for(13);
  ASSERT_EQ(rowless.row, nullptr);
  const int rows = cache.rows();
  gene_outcome_row& own = cache.row_for(13);
  EXPECT_NE(&own, &shared);
  EXPECT_EQ(own.key, 13u);
  EXPECT_EQ(own.next[0], unknown_state);
  EXPECT_EQ(rowless.row, &own);
  EXPECT_EQ(cache.rows(), rows + 1);
  for (gene_key key = gene_key{1} << 40; cache.size() < cache.fill_limit(); ++key) {
    cache.entry_for(key);
  }
  cache.make_room(1);
  EXPECT_EQ(cache.size(), 0);
  EXPECT_EQ(cache.rows(), 0);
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
