// The outcome cache: rows found by key, and a table that empties itself
// before it overflows.
#include "evaluation/outcome_table/outcome_cache.hpp"

#include <gtest/gtest.h>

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
