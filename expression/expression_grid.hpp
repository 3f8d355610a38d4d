// Gene expression: every gene read level by level into a grid of characters,
// one level per row.
#pragma once

#include <span>
#include <vector>

#include "chromosome/population.hpp"

namespace stackgep {

// The deepest tree of a gene is a chain of one-argument functions through the
// head down to a terminal; the widest level holds at most every terminal the
// tail has room for. So every gene fits a grid of head + 1 levels of
// tail = head + 1 slots (5 x 5 in the classic experiment).
struct grid_shape {
  int levels;
  int slots;
  int cells;

  explicit constexpr grid_shape(int head) noexcept
      : levels(head + 1), slots(head + 1), cells((head + 1) * (head + 1)) {}

  // Cell (level L, slot S) of a grid.
  [[nodiscard]] constexpr int cell(int level, int slot) const noexcept {
    return level * slots + slot;
  }
};

// The largest grid of any experiment.
inline constexpr int most_grid_cells = grid_shape(most_head_length).cells;
inline constexpr int most_grid_levels = grid_shape(most_head_length).levels;

using grid_view = std::span<char>;
using const_grid_view = std::span<const char>;
// The grids of a chromosome's genes, one after another.
using chromosome_grids = std::span<const char>;

// Translates one gene into `grid`: level 0 holds the root, level L + 1 the
// arguments of level L's symbols in order, each level packed from slot 0 and
// "#" everywhere else. Returns the number of gene positions read.
int translate_gene(gene_symbols gene, grid_shape shape, grid_view grid) noexcept;

// Number of do-until nodes ("A") in a grid.
[[nodiscard]] int count_do_until(const_grid_view grid) noexcept;

// The expression grids of a whole population: grid G = genes x i + j at
// cells G x cells.., and the do-until count of every gene.
struct expression_areas {
  explicit expression_areas(const experiment& e);

  grid_shape shape;
  std::vector<char> expression_grid;
  std::vector<int> du_count;

  [[nodiscard]] const_grid_view grid_of(int gene) const noexcept {
    return const_grid_view(expression_grid.data() + gene * shape.cells,
                           static_cast<std::size_t>(shape.cells));
  }
};

// Translates every gene of the population and counts its do-until nodes.
void express_population(const population_store& population, const experiment& e,
                        expression_areas& areas) noexcept;

}  // namespace stackgep
