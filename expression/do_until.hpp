// Do-until decomposition: every "A" node of a gene cut out into three masked
// grids of the gene's shape (its whole loop, its body, its condition), listed
// deepest level first so that nested loops come before the loops around them.
#pragma once

#include <array>
#include <span>

#include "expression/expression_grid.hpp"

namespace stackgep {

// Room for ten loops per gene in the areas, although a gene holds at most
// head_length "A" nodes (only head positions hold functions).
inline constexpr int du_entries_per_gene = 10;
static_assert(du_entries_per_gene >= head_length);
inline constexpr int du_gene_length = du_entries_per_gene * grid_cells;
inline constexpr int du_population_length = gene_total * du_gene_length;

inline constexpr char leaf_marker = '!';
inline constexpr char one_argument_marker = '1';
inline constexpr char two_argument_marker = '2';
static_assert(role_of(leaf_marker) == symbol_role::none &&
                  role_of(one_argument_marker) == symbol_role::none &&
                  role_of(two_argument_marker) == symbol_role::none,
              "markers are no symbols");

// The marker that stands for a symbol in a masked cell: it keeps only how many
// argument cells the symbol takes. "#" is never masked.
[[nodiscard]] constexpr char arity_marker_by_rule(char symbol) noexcept {
  if (symbol == empty_cell) {
    return empty_cell;
  }
  switch (arity_of(symbol)) {
    case 1:
      return one_argument_marker;
    case 2:
      return two_argument_marker;
    default:
      return leaf_marker;
  }
}

inline constexpr std::array<char, 256> arity_marker_by_character = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = arity_marker_by_rule(static_cast<char>(c));
  }
  return table;
}();

[[nodiscard]] constexpr char arity_marker(char symbol) noexcept {
  return arity_marker_by_character[static_cast<unsigned char>(symbol)];
}

[[nodiscard]] constexpr bool is_arity_marker(char cell) noexcept {
  return cell == leaf_marker || cell == one_argument_marker || cell == two_argument_marker;
}

// Argument cells taken by a cell that holds an arity marker.
[[nodiscard]] constexpr int marker_arity(char marker) noexcept {
  return marker == two_argument_marker ? 2 : (marker == one_argument_marker ? 1 : 0);
}

// Entry n of gene G in every do-until area starts at 250G + 25n.
[[nodiscard]] constexpr int du_entry_offset(int gene, int n) noexcept {
  return gene * du_gene_length + n * grid_cells;
}

// The entries of one gene in each area, and the place of its nodes: 25 cells
// of each grid and one level and slot per entry.
struct gene_do_until_view {
  std::span<char> loop_grids;
  std::span<char> arg1_grids;
  std::span<char> arg2_grids;
  std::span<int> level;
  std::span<int> slot;
};

// Fills the entries 0 .. du_count - 1 of one gene from its expression grid, in
// execution order, as far as the view has entries; the other entries are left
// as they are.
void decompose_gene(const_grid_view grid, int du_count, const gene_do_until_view& out) noexcept;

// The do-until grids of the whole population.
struct do_until_areas {
  std::array<char, du_population_length> du_loop_grids{};
  std::array<char, du_population_length> du_arg1_grids{};
  std::array<char, du_population_length> du_arg2_grids{};
  std::array<int, gene_total * du_entries_per_gene> du_level{};
  std::array<int, gene_total * du_entries_per_gene> du_slot{};
};

// Clears every area and decomposes every gene of the population.
void decompose_population(const expression_areas& expression, do_until_areas& areas) noexcept;

}  // namespace stackgep
