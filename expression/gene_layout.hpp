// A gene as it is read: its expressed symbols in reading order, which is
// level by level from the root, each level left to right. A node's arguments
// are the next positions not yet taken by the nodes before it, so where they
// start follows from the arities alone, and a sub-tree is one run of
// positions on each level below its root. The expression grid holds the same
// levels one per row, padded to the grid's width.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "chromosome/population.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

// The positions of a sub-tree: run k, on the k-th level from its root, holds
// positions [first[k], end[k]); first[k + 1] is also where the arguments of
// run k start, for the last run as well.
struct position_runs {
  int levels;
  std::array<std::uint8_t, most_grid_levels + 1> first;
  std::array<std::uint8_t, most_grid_levels> end;
};

class gene_layout {
 public:
  // Reads the gene, 2 x head + 1 symbols.
  explicit gene_layout(gene_symbols gene) noexcept;

  // Positions expressed, and levels holding them.
  [[nodiscard]] int length() const noexcept { return length_; }
  [[nodiscard]] int levels() const noexcept { return levels_; }
  // Level L holds positions [level_start(L), level_start(L + 1)).
  [[nodiscard]] int level_start(int level) const noexcept { return level_start_[level]; }
  // Where the arguments of the node at `position` start; for the position
  // just past a level, where the arguments of the next level's nodes start.
  [[nodiscard]] int arguments(int position) const noexcept { return arguments_[position]; }

  // The sub-tree rooted at `root`.
  [[nodiscard]] position_runs subtree(int root) const noexcept;

  // Calls `f(position)` for every "A" of the gene in the order its loops
  // run: deepest level first, left to right within a level, so that nested
  // loops come before the loops around them.
  // The "A" positions are found first as bits, without a branch per
  // position, so that only each loop found costs a jump.
  template <typename F>
  void for_each_loop(gene_symbols gene, F&& f) const {
    static_assert(most_gene_length <= 64, "a bit per position");
    std::uint64_t loops = 0;
    for (int p = 0; p < length_; ++p) {
      loops |= std::uint64_t{gene[p] == do_until_symbol} << p;
    }
    for (int level = levels_ - 1; level >= 0 && loops != 0; --level) {
      std::uint64_t on_level = loops >> level_start_[level] << level_start_[level];
      loops ^= on_level;
      for (; on_level != 0; on_level &= on_level - 1) {
        f(std::countr_zero(on_level));
      }
    }
  }

 private:
  int length_ = 0;
  int levels_ = 0;
  std::array<std::uint8_t, most_grid_levels + 1> level_start_{};
  std::array<std::uint8_t, most_gene_length + 1> arguments_{};
};

// Calls `f(position)` for every position of `runs`.
template <typename F>
void for_each_position(const position_runs& runs, F&& f) {
  for (int k = 0; k < runs.levels; ++k) {
    for (int p = runs.first[k]; p < runs.end[k]; ++p) {
      f(p);
    }
  }
}

}  // namespace stackgep
