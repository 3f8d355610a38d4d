// One gene expressed on its own, as a pass expresses every gene of the
// population: its expression grid and the do-until grids of its loops.
#pragma once

#include <array>

#include "expression/do_until.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

// Only head positions can hold "A", so a gene has at most `head` loops.
inline constexpr int most_do_until_nodes = most_head_length;

// Room after a gene's grids, so that they can be copied sixteen cells at a
// time (copy_cells).
inline constexpr int grid_copy_slack = 16;
inline constexpr int gene_grid_room = most_grid_cells + grid_copy_slack;
inline constexpr int gene_loops_room = most_do_until_nodes * most_grid_cells + grid_copy_slack;

// A gene's grids with room for the loops of the largest gene of any
// experiment; entry n starts at n x shape.cells. Only the entries of its
// loops are written and read.
struct expressed_gene {
  grid_shape shape{0};
  std::array<char, gene_grid_room> grid;
  int du_count;
  std::array<char, gene_loops_room> loop_grids;
  std::array<char, gene_loops_room> arg1_grids;
  std::array<char, gene_loops_room> arg2_grids;
  std::array<int, most_do_until_nodes> du_level;
  std::array<int, most_do_until_nodes> du_slot;
};

// Copies the first `count` cells of `from` to `to` sixteen at a time: both
// must have room for grid_copy_slack cells more, whose contents are
// copied as they are and never read.
inline void copy_cells(char* to, const char* from, int count) noexcept {
  for (int first = 0; first < count; first += 16) {
    __builtin_memcpy(to + first, from + first, 16);
  }
}

// The gene's symbols are 2 x head + 1 of them.
[[nodiscard]] expressed_gene express_gene(gene_symbols gene) noexcept;
void express_gene_into(gene_symbols gene, expressed_gene& expressed) noexcept;

}  // namespace stackgep
