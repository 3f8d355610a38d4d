#include "expression/do_until.hpp"

#include <algorithm>
#include <cstdint>

namespace stackgep {

namespace {

// Where the arguments of the cells of a grid start: entry (L, s) is the sum of
// the arities of slots 0..s-1 of level L, which is the slot on level L + 1 of
// the first argument of cell (L, s); entry (L, slots) is the level's total.
struct argument_starts {
  static constexpr int most_levels = most_head_length + 1;
  std::array<std::array<int, most_levels + 1>, most_levels> start;

  // A level's cells are filled from slot 0 and "#" takes no argument, so the
  // sums stop growing at a level's first empty cell.
  argument_starts(const_grid_view grid, grid_shape shape) noexcept {
    for (int level = 0; level < shape.levels; ++level) {
      std::array<int, most_levels + 1>& sums = start[level];
      sums[0] = 0;
      int slot = 0;
      for (; slot < shape.slots && grid[shape.cell(level, slot)] != empty_cell; ++slot) {
        sums[slot + 1] = sums[slot] + arity_of(grid[shape.cell(level, slot)]);
      }
      std::fill(sums.begin() + slot + 1, sums.begin() + shape.slots + 1, sums[slot]);
    }
  }
};

// The sub-tree rooted at (level, slot).
subtree_runs subtree(const argument_starts& arguments, grid_shape shape, int level,
                     int slot) noexcept {
  subtree_runs runs;
  runs.level = level;
  int first = slot;
  int end = slot + 1;
  int k = 0;
  for (; level + k < shape.levels && first < end; ++k) {
    runs.first[k] = static_cast<std::uint8_t>(first);
    runs.end[k] = static_cast<std::uint8_t>(end);
    // A level never holds more cells than it has slots, whatever the grid's
    // symbols.
    const int next_first = std::min(arguments.start[level + k][first], shape.slots);
    end = std::min(arguments.start[level + k][end], shape.slots);
    first = next_first;
  }
  runs.levels = k;
  runs.first[k] = static_cast<std::uint8_t>(first);
  return runs;
}

// Calls `f(cell)` for every cell of `runs` in a grid of `shape`.
template <typename F>
void for_each_cell(const subtree_runs& runs, grid_shape shape, F&& f) {
  for (int k = 0; k < runs.levels; ++k) {
    const int end = shape.cell(runs.level + k, runs.end[k]);
    for (int cell = shape.cell(runs.level + k, runs.first[k]); cell < end; ++cell) {
      f(cell);
    }
  }
}

}  // namespace

int find_loops(const_grid_view grid, grid_shape shape, int du_count,
               std::span<loop_cells> out) noexcept {
  if (du_count <= 0) {
    return 0;
  }
  const argument_starts arguments(grid, shape);
  // Execution order: deepest level first, left to right within a level.
  const int entries = std::min(du_count, static_cast<int>(out.size()));
  int n = 0;
  for (int level = shape.levels - 1; level >= 0; --level) {
    // Each level's cells are filled from slot 0.
    for (int slot = 0; slot < shape.slots && n < entries; ++slot) {
      const int node_cell = shape.cell(level, slot);
      if (grid[node_cell] == empty_cell) {
        break;
      }
      if (grid[node_cell] != do_until_symbol) {
        continue;
      }
      loop_cells& loop = out[static_cast<std::size_t>(n)];
      loop.level = level;
      loop.slot = slot;
      const int first_argument = arguments.start[level][slot];
      loop.body = subtree(arguments, shape, level + 1, first_argument);
      loop.condition = subtree(arguments, shape, level + 1, first_argument + 1);
      ++n;
    }
  }
  return n;
}

void decompose_gene(const_grid_view grid, grid_shape shape, int du_count,
                    const gene_do_until_view& out) noexcept {
  if (du_count <= 0) {
    return;
  }
  std::array<loop_cells, most_head_length> loops;
  const int found = find_loops(
      grid, shape, std::min(du_count, static_cast<int>(out.level.size())), loops);
  std::array<char, most_grid_cells> markers;
  for (int cell = 0; cell < shape.cells; ++cell) {
    markers[cell] = arity_marker(grid[cell]);
  }
  // A loop's grid keeps its node and both arguments' sub-trees; the grid of
  // its body or its condition keeps the node and that argument's sub-tree.
  // Every other cell holds its arity marker.
  for (int n = 0; n < found; ++n) {
    const loop_cells& loop = loops[n];
    const int node_cell = shape.cell(loop.level, loop.slot);
    out.level[n] = loop.level;
    out.slot[n] = loop.slot;
    char* whole = out.loop_grids.data() + n * shape.cells;
    char* body = out.arg1_grids.data() + n * shape.cells;
    char* condition = out.arg2_grids.data() + n * shape.cells;
    for (char* masked : {whole, body, condition}) {
      std::copy(markers.begin(), markers.begin() + shape.cells, masked);
      masked[node_cell] = grid[node_cell];
    }
    for_each_cell(loop.body, shape, [&](int cell) { whole[cell] = body[cell] = grid[cell]; });
    for_each_cell(loop.condition, shape,
                  [&](int cell) { whole[cell] = condition[cell] = grid[cell]; });
  }
}

do_until_areas::do_until_areas(const experiment& e)
    : shape(e.head),
      entries_per_gene(e.head),
      du_loop_grids(static_cast<std::size_t>(e.gene_total * entries_per_gene * shape.cells)),
      du_arg1_grids(du_loop_grids.size()),
      du_arg2_grids(du_loop_grids.size()),
      du_level(static_cast<std::size_t>(e.gene_total * entries_per_gene)),
      du_slot(du_level.size()) {}

void decompose_population(const expression_areas& expression, do_until_areas& areas) noexcept {
  std::fill(areas.du_loop_grids.begin(), areas.du_loop_grids.end(), 0);
  std::fill(areas.du_arg1_grids.begin(), areas.du_arg1_grids.end(), 0);
  std::fill(areas.du_arg2_grids.begin(), areas.du_arg2_grids.end(), 0);
  std::fill(areas.du_level.begin(), areas.du_level.end(), 0);
  std::fill(areas.du_slot.begin(), areas.du_slot.end(), 0);

  const auto gene_cells = static_cast<std::size_t>(areas.gene_length());
  const auto entries = static_cast<std::size_t>(areas.entries_per_gene);
  const int gene_total = static_cast<int>(expression.du_count.size());
  for (int g = 0; g < gene_total; ++g) {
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
