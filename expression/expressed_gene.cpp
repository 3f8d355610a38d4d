/*
 * Expresses a single gene into fixed arrays: it is translated to a grid, its loops are counted
 * there and then cut out, each step reading what the one before wrote.
 */
#include "expression/expressed_gene.hpp"

#include <algorithm>

namespace stackgep {

expressed_gene express_gene(gene_symbols gene) noexcept {
  // The braces zero the arrays, so unused entries are 0 here; a direct call of express_gene_into
  // leaves them as they were.
  expressed_gene expressed{};
  express_gene_into(gene, expressed);
  return expressed;
}

void express_gene_into(gene_symbols gene, expressed_gene& expressed) noexcept {
  // Integer division drops the odd symbol: 21 symbols give a head of 10.
  const int head = static_cast<int>(gene.size()) / 2;
  expressed.shape = grid_shape(head);
  const grid_shape shape = expressed.shape;
  translate_gene(gene, shape, expressed.grid);
  // The view ends at shape.cells because translate_gene does not fill the array beyond that.
  expressed.du_count = std::min(
      count_do_until(const_grid_view(expressed.grid.data(), static_cast<std::size_t>(shape.cells))),
      head);
  const auto entries = static_cast<std::size_t>(head);
  const auto cells = entries * static_cast<std::size_t>(shape.cells);
  decompose_gene(const_grid_view(expressed.grid.data(), static_cast<std::size_t>(shape.cells)),
                 shape, expressed.du_count,
                 gene_do_until_view{std::span<char>(expressed.loop_grids.data(), cells),
                                    std::span<char>(expressed.arg1_grids.data(), cells),
                                    std::span<char>(expressed.arg2_grids.data(), cells),
                                    std::span<int>(expressed.du_level.data(), entries),
                                    std::span<int>(expressed.du_slot.data(), entries)});
}

}  // namespace stackgep
