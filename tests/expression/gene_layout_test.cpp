// A gene as it is read: its levels, where each node's arguments start, its
// loops in the order they run, and sub-trees as runs of positions.
#include "expression/gene_layout.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace stackgep {
namespace {

using runs = std::vector<std::pair<int, int>>;

runs runs_of(const position_runs& r) {
  runs out;
  for (int k = 0; k < r.levels; ++k) {
    out.emplace_back(r.first[k], r.end[k]);
  }
  return out;
}

struct layout_row {
  std::string_view gene;
  int length;
  std::vector<int> level_starts;  // one per level, then the end
  std::vector<int> loops;         // "A" positions in the order they run
  int root;                       // a sub-tree to cut out
  runs subtree;
};

TEST(gene_layout, reads_levels_loops_and_subtrees) {
  const std::vector<layout_row> rows = {
      // A(N(t), A(u, t)): the inner loop runs first.
      {"ANAtutuuu", 6, {0, 1, 3, 6}, {2, 0}, 2, {{2, 3}, {4, 6}}},
      {"ANAtutuuu", 6, {0, 1, 3, 6}, {2, 0}, 1, {{1, 2}, {3, 4}}},
      // A chain of one-argument nodes through the head.
      {"NNNNttttt", 5, {0, 1, 2, 3, 4, 5}, {}, 1, {{1, 2}, {2, 3}, {3, 4}, {4, 5}}},
      // A terminal root: the rest is not expressed, "A"s included.
      {"tAAuuuuuu", 1, {0, 1}, {}, 0, {{0, 1}}},
      // =(A(t, u), N(t)): a leaf's sub-tree is itself.
      {"=ANtutpuu", 6, {0, 1, 3, 6}, {1}, 4, {{4, 5}}},
      {"=ANtutpuu", 6, {0, 1, 3, 6}, {1}, 0, {{0, 1}, {1, 3}, {3, 6}}},
      // =(A(A(u, t), t), A(u, A(u, t))): two loops on each of two levels, the
      // deeper level first, each left to right.
      {"=AAAtuAututuu", 11, {0, 1, 3, 7, 11}, {3, 6, 1, 2}, 2, {{2, 3}, {5, 7}, {9, 11}}},
  };
  for (const layout_row& row : rows) {
    SCOPED_TRACE(row.gene);
    const gene_symbols gene(row.gene.data(), row.gene.size());
    const gene_layout layout(gene);
    EXPECT_EQ(layout.length(), row.length);
    ASSERT_EQ(layout.levels() + 1, static_cast<int>(row.level_starts.size()));
    for (int level = 0; level <= layout.levels(); ++level) {
      EXPECT_EQ(layout.level_start(level), row.level_starts[level]) << "level " << level;
    }
    std::vector<int> loops;
    layout.for_each_loop(gene, [&loops](int p) { loops.push_back(p); });
    EXPECT_EQ(loops, row.loops);
    const position_runs cut = layout.subtree(row.root);
    EXPECT_EQ(runs_of(cut), row.subtree);
    // Past the last run: where its arguments would start, none.
    EXPECT_EQ(cut.first[cut.levels], layout.arguments(cut.first[cut.levels - 1]));
  }
}

TEST(gene_layout, arguments_follow_the_arities_before) {
  // A(N(t), A(u, t)): A at 0 takes 1 and 2, N at 1 takes 3, A at 2 takes 4
  // and 5, and the leaves' arguments would start past the end.
  const std::string_view symbols = "ANAtutuuu";
  const gene_layout layout(gene_symbols(symbols.data(), symbols.size()));
  const std::vector<int> expected = {1, 3, 4, 6, 6, 6, 6};
  for (int p = 0; p <= layout.length(); ++p) {
    EXPECT_EQ(layout.arguments(p), expected[p]) << "position " << p;
  }
}

}  // namespace
}  // namespace stackgep
