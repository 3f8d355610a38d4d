// Gene expression: every gene read level by level into a 5 x 5 grid of
// characters, with ten working copies for the fitness cases.
#pragma once

#include <array>
#include <span>

#include "chromosome/symbols.hpp"

namespace stackgep {

inline constexpr int grid_levels = 5;
inline constexpr int grid_slots = 5;
inline constexpr int grid_cells = grid_levels * grid_slots;
inline constexpr int gene_total = population_size * gene_count;
inline constexpr int case_count = 10;
inline constexpr int population_grid_length = gene_total * grid_cells;

using gene_symbols = std::span<const char, gene_length>;
using grid_view = std::span<char, grid_cells>;
using const_grid_view = std::span<const char, grid_cells>;

// Cell (level L, slot S) of a grid.
[[nodiscard]] constexpr int grid_cell(int level, int slot) noexcept {
  return level * grid_slots + slot;
}

// Gene j of chromosome i; a chromosome's three genes are consecutive.
[[nodiscard]] constexpr int gene_index(int chromosome, int gene) noexcept {
  return chromosome * gene_count + gene;
}

// Translates one gene into `grid`: level 0 holds the root, level L + 1 the
// arguments of level L's symbols in order, each level packed from slot 0 and
// "#" everywhere else. Returns the number of gene positions read.
int translate_gene(gene_symbols gene, grid_view grid) noexcept;

// Number of do-until nodes ("A") in a grid.
[[nodiscard]] int count_do_until(const_grid_view grid) noexcept;

// The expression grids of a whole population, rebuilt in every pass of the
// generation loop: grid G = 3i + j at cells 25G.., copy c for fitness case c at
// 2250c + 25G.., and the do-until count of every gene.
struct expression_areas {
  std::array<char, population_grid_length> expression_grid{};
  std::array<char, case_count * population_grid_length> case_expression_grids{};
  std::array<int, gene_total> du_count{};

  [[nodiscard]] const_grid_view grid_of(int gene) const noexcept {
    return const_grid_view(expression_grid.data() + gene * grid_cells, grid_cells);
  }
  [[nodiscard]] grid_view case_grid_of(int fitness_case, int gene) noexcept {
    return grid_view(
        case_expression_grids.data() + fitness_case * population_grid_length + gene * grid_cells,
        grid_cells);
  }
};

// Translates all 90 genes of the population, makes the ten case copies and
// counts the do-until nodes of every gene.
void express_population(const population_store& population, expression_areas& areas) noexcept;

}  // namespace stackgep
