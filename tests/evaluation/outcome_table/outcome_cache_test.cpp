// The outcome cache: rows found by key, and a table that empties itself
// before it overflows.
#include "evaluation/outcome_table/outcome_cache.hpp"

#include <gtest/gtest.h>

namespace stackgep {
namespace {

TEST(outcome_cache, the_cache_empties_itself_before_it_overflows_and_keeps_handed_out_rows) {
  gene_outcome_cache cache;
  for (std::uint32_t key = 1; cache.size() < gene_outcome_cache::fill_limit; ++key) {
    cache.row_for(key << 4 | 1).next[0] = 7;
  }
  EXPECT_EQ(cache.clears(), 0);
  cache.make_room(gene_total);
  EXPECT_EQ(cache.clears(), 1);
  EXPECT_EQ(cache.size(), 0);
  gene_outcome_row& row = cache.row_for(1 << 4 | 1);
  EXPECT_EQ(row.next[0], unknown_state) << "an emptied cache hands out fresh rows";
  row.next[0] = 3;
  EXPECT_EQ(&cache.row_for(1 << 4 | 1), &row);
  EXPECT_EQ(cache.row_for(1 << 4 | 1).next[0], 3);
}

}  // namespace
}  // namespace stackgep
