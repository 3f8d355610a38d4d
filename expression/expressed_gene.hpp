// One gene expressed on its own, as a pass expresses every gene of the
// population: its expression grid and the do-until grids of its loops.
#pragma once

#include <array>

#include "expression/do_until.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

// Only head positions can hold "A", so a gene has at most head_length loops.
inline constexpr int max_do_until_nodes = head_length;

// A gene's grids with room for the loops a gene can have. Only the entries of
// its loops are written and read.
struct expressed_gene {
  std::array<char, grid_cells> grid;
  int du_count;
  std::array<char, max_do_until_nodes * grid_cells> loop_grids;
  std::array<char, max_do_until_nodes * grid_cells> arg1_grids;
  std::array<char, max_do_until_nodes * grid_cells> arg2_grids;
  std::array<int, max_do_until_nodes> du_level;
  std::array<int, max_do_until_nodes> du_slot;
};

[[nodiscard]] expressed_gene express_gene(gene_symbols gene) noexcept;
void express_gene_into(gene_symbols gene, expressed_gene& expressed) noexcept;

}  // namespace stackgep
