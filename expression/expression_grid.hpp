// Gene expression: every gene read level by level into a grid of characters,
// one level per row.
#pragma once

#include <array>
#include <span>

#include "chromosome/population.hpp"

namespace stackgep {

// The deepest tree of a gene is a chain of one-argument functions through the
// head down to a terminal; the widest level holds at most every terminal the
// tail has room for. So every gene fits a grid of head_length + 1 levels of
// tail_length slots (5 x 5 in the classic experiment).
inline constexpr int grid_levels = head_length + 1;
inline constexpr int grid_slots = tail_length;
inline constexpr int grid_cells = grid_levels * grid_slots;
inline constexpr int population_grid_length = gene_total * grid_cells;

using grid_view = std::span<char, grid_cells>;
using const_grid_view = std::span<const char, grid_cells>;
// The grids of a chromosome's genes, one after another.
using chromosome_grids = std::span<const char, gene_count * grid_cells>;

// Cell (level L, slot S) of a grid.
[[nodiscard]] constexpr int grid_cell(int level, int slot) noexcept {
  return level * grid_slots + slot;
}

// Gene j of chromosome i; a chromosome's genes are consecutive.
[[nodiscard]] constexpr int gene_index(int chromosome, int gene) noexcept {
  return chromosome * gene_count + gene;
}

// Translates one gene into `grid`: level 0 holds the root, level L + 1 the
// arguments of level L's symbols in order, each level packed from slot 0 and
// "#" everywhere else. Returns the number of gene positions read.
int translate_gene(gene_symbols gene, grid_view grid) noexcept;

// Number of do-until nodes ("A") in a grid.
[[nodiscard]] int count_do_until(const_grid_view grid) noexcept;

// The expression grids of a whole population: grid G = 3i + j at cells
// 25G.. (in the classic sizes), and the do-until count of every gene.
struct expression_areas {
  std::array<char, population_grid_length> expression_grid{};
  std::array<int, gene_total> du_count{};

  [[nodiscard]] const_grid_view grid_of(int gene) const noexcept {
    return const_grid_view(expression_grid.data() + gene * grid_cells, grid_cells);
  }
};

// Translates every gene of the population and counts its do-until nodes.
void express_population(const population_store& population, expression_areas& areas) noexcept;

}  // namespace stackgep
