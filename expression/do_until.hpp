// Do-until decomposition: every "A" node of a gene cut out into three masked
// grids of the gene's shape (its whole loop, its body, its condition), listed
// deepest level first so that nested loops come before the loops around them.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "expression/expression_grid.hpp"

namespace stackgep {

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

// The entries of one gene in each area, and the place of its nodes: the cells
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
void decompose_gene(const_grid_view grid, grid_shape shape, int du_count,
                    const gene_do_until_view& out) noexcept;

// The do-until grids of the whole population. Only head positions hold
// functions, so a gene has at most `head` "A" nodes and as many entries.
struct do_until_areas {
  explicit do_until_areas(const experiment& e);

  grid_shape shape;
  int entries_per_gene;
  std::vector<char> du_loop_grids;
  std::vector<char> du_arg1_grids;
  std::vector<char> du_arg2_grids;
  std::vector<int> du_level;
  std::vector<int> du_slot;

  // Entry n of gene G in every grid area starts at cells x (head x G + n).
  [[nodiscard]] int entry_offset(int gene, int n) const noexcept {
    return (gene * entries_per_gene + n) * shape.cells;
  }
  // The cells of one gene's entries.
  [[nodiscard]] int gene_length() const noexcept { return entries_per_gene * shape.cells; }
};

// Clears every area and decomposes every gene of the population.
void decompose_population(const expression_areas& expression, do_until_areas& areas) noexcept;

}  // namespace stackgep
