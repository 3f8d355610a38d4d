/*
 * Cuts the do-until loops of expressed genes out into masked grids and records the cell of each
 * loop's node. decompose_gene turns a grid back into a symbol sequence, has gene_layout find the
 * loops and their argument sub-trees, and maps those positions back to cells. decompose_population
 * runs it gene by gene, each on its own stretch of the shared areas, and needs the expression
 * grids and du_count filled beforehand.
 */
#include "expression/do_until.hpp"

#include <algorithm>
#include <array>

#include "expression/gene_layout.hpp"

namespace stackgep {

void decompose_gene(const_grid_view grid, grid_shape shape, int du_count,
                    const gene_do_until_view& out) noexcept {
  // The smaller limit keeps writes inside the view; a gene without loops leaves before its grid is
  // read.
  const int entries = std::min(du_count, static_cast<int>(out.level.size()));
  if (entries <= 0) {
    return;
  }
  // The gene as it is read back from its grid, level by level, and the cell
  // of each position: a level's cells are filled from slot 0.
  std::array<char, most_gene_length> symbols;
  std::array<int, most_gene_length> cell_of;
  int length = 0;
  for (int level = 0; level < shape.levels; ++level) {
    for (int slot = 0; slot < shape.slots && length < most_gene_length; ++slot) {
      const int cell = shape.cell(level, slot);
      if (grid[cell] == empty_cell) {
        break;
      }
      symbols[length] = grid[cell];
      cell_of[length++] = cell;
    }
  }
  const gene_symbols gene(symbols.data(), static_cast<std::size_t>(length));
  const gene_layout layout(gene);
  std::array<char, most_grid_cells> markers;
  for (int cell = 0; cell < shape.cells; ++cell) {
    markers[cell] = arity_marker(grid[cell]);
  }
  // A loop's grid keeps its node and both arguments' sub-trees; the grid of
  // its body or its condition keeps the node and that argument's sub-tree.
  // Every other cell holds its arity marker. Loops are taken in the order
  // they run.
  int n = 0;
  layout.for_each_loop(gene, [&](int node) {
    // Returning ends only this call: once the entries are full, n stays put and each later loop is
    // passed over here too.
    if (n == entries) {
      return;
    }
    const int node_cell = cell_of[node];
    // Undoes the row-by-row numbering of cells: with 8 slots, cell 19 is level 2, slot 3.
    out.level[n] = node_cell / shape.slots;
    out.slot[n] = node_cell % shape.slots;
    char* whole = out.loop_grids.data() + n * shape.cells;
    char* body = out.arg1_grids.data() + n * shape.cells;
    char* condition = out.arg2_grids.data() + n * shape.cells;
    for (char* masked : {whole, body, condition}) {
      std::copy(markers.begin(), markers.begin() + shape.cells, masked);
      masked[node_cell] = grid[node_cell];
    }
    // Positions run level by level, so a node's two arguments are neighbours: the body's root,
    // then the condition's at body_root + 1.
    const int body_root = layout.arguments(node);
    for_each_position(layout.subtree(body_root),
                      [&](int p) { whole[cell_of[p]] = body[cell_of[p]] = symbols[p]; });
    for_each_position(layout.subtree(body_root + 1),
                      [&](int p) { whole[cell_of[p]] = condition[cell_of[p]] = symbols[p]; });
    ++n;
  });
}

// shape and entries_per_gene must stay declared before the vectors: members are initialised in
// declaration order, and the sizes are computed from these two.
do_until_areas::do_until_areas(const experiment& e)
    : shape(e.head),
      entries_per_gene(e.head),
      du_loop_grids(static_cast<std::size_t>(e.gene_total * entries_per_gene * shape.cells)),
      du_arg1_grids(du_loop_grids.size()),
      du_arg2_grids(du_loop_grids.size()),
      du_level(static_cast<std::size_t>(e.gene_total * entries_per_gene)),
      du_slot(du_level.size()) {}

void decompose_population(const expression_areas& expression, do_until_areas& areas) noexcept {
  // Entries from a gene's du_count on are not written below, so without the clearing they would
  // keep loops of an earlier population.
  std::fill(areas.du_loop_grids.begin(), areas.du_loop_grids.end(), 0);
  std::fill(areas.du_arg1_grids.begin(), areas.du_arg1_grids.end(), 0);
  std::fill(areas.du_arg2_grids.begin(), areas.du_arg2_grids.end(), 0);
  std::fill(areas.du_level.begin(), areas.du_level.end(), 0);
  std::fill(areas.du_slot.begin(), areas.du_slot.end(), 0);

  const auto gene_cells = static_cast<std::size_t>(areas.gene_length());
  const auto entries = static_cast<std::size_t>(areas.entries_per_gene);
  const int gene_total = static_cast<int>(expression.du_count.size());
  for (int g = 0; g < gene_total; ++g) {
    // Grids are placed by cell, levels and slots by entry: with 3 entries per gene, gene 2 starts
    // at entry 6 and at cell 6 x shape.cells.
    const int offset = areas.entry_offset(g, 0);
    const int place = g * areas.entries_per_gene;
    const gene_do_until_view view{
        std::span<char>(areas.du_loop_grids.data() + offset, gene_cells),
        std::span<char>(areas.du_arg1_grids.data() + offset, gene_cells),
        std::span<char>(areas.du_arg2_grids.data() + offset, gene_cells),
        std::span<int>(areas.du_level.data() + place, entries),
        std::span<int>(areas.du_slot.data() + place, entries),
    };
    decompose_gene(expression.grid_of(g), areas.shape, expression.du_count[g], view);
  }
}

}  // namespace stackgep
