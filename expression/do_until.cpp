#include "expression/do_until.hpp"

#include <algorithm>

namespace stackgep {

namespace {

using kept_cells = std::array<bool, grid_cells>;

// Sum of the arities of the cells in slots from..to-1 of a level.
int arity_sum(const_grid_view grid, int level, int from, int to) noexcept {
  int sum = 0;
  for (int slot = from; slot < to; ++slot) {
    sum += arity_of(grid[grid_cell(level, slot)]);
  }
  return sum;
}

// Marks the sub-tree rooted at (level, slot). The arguments of a level's run
// of cells are a run on the next level, so the sub-tree is one run per level.
void keep_subtree(const_grid_view grid, int level, int slot, kept_cells& kept) noexcept {
  int first = slot;
  int end = slot + 1;
  for (int l = level; l < grid_levels; ++l) {
    for (int s = first; s < end; ++s) {
      kept[grid_cell(l, s)] = true;
    }
    const int width = arity_sum(grid, l, first, end);
    if (width == 0 || l + 1 == grid_levels) {
      return;
    }
    first = arity_sum(grid, l, 0, first);
    end = first + width;
  }
}

// Copies the grid into `out`, masking every expressed cell that is not kept.
void mask_grid(const_grid_view grid, const kept_cells& kept, char* out) noexcept {
  for (int cell = 0; cell < grid_cells; ++cell) {
    const char symbol = grid[cell];
    out[cell] = (symbol == empty_cell || kept[cell]) ? symbol : arity_marker(symbol);
  }
}

struct node_place {
  int level;
  int slot;
};

}  // namespace

void decompose_gene(const_grid_view grid, int du_count, const gene_do_until_view& out) noexcept {
  if (du_count <= 0) {
    return;
  }
  std::array<node_place, du_entries_per_gene> nodes{};
  int found = 0;
  for (int level = 0; level < grid_levels; ++level) {
    for (int slot = 0; slot < grid_slots; ++slot) {
      if (grid[grid_cell(level, slot)] == 'A' && found < du_entries_per_gene) {
        nodes[found++] = {level, slot};
      }
    }
  }
  // Execution order: deepest level first, left to right within a level.
  std::stable_sort(nodes.begin(), nodes.begin() + found,
                   [](const node_place& a, const node_place& b) { return a.level > b.level; });

  for (int n = 0; n < found; ++n) {
    kept_cells kept{};
    keep_subtree(grid, nodes[n].level, nodes[n].slot, kept);
    char* loop = out.loop_grids.data() + n * grid_cells;
    mask_grid(grid, kept, loop);
    // The node is the first "A" of its loop grid: every cell before it in
    // row-major order lies outside its sub-tree and is masked.
    const int node_cell = static_cast<int>(std::find(loop, loop + grid_cells, 'A') - loop);
    const int level = node_cell / grid_slots;
    const int slot = node_cell % grid_slots;
    out.level[n] = level;
    out.slot[n] = slot;

    const int first_argument = arity_sum(grid, level, 0, slot);
    for (int argument = 0; argument < 2; ++argument) {
      kept_cells argument_kept{};
      argument_kept[node_cell] = true;
      keep_subtree(grid, level + 1, first_argument + argument, argument_kept);
      char* target = (argument == 0 ? out.arg1_grids : out.arg2_grids).data() + n * grid_cells;
      mask_grid(grid, argument_kept, target);
    }
  }
}

void decompose_population(const expression_areas& expression, do_until_areas& areas) noexcept {
  areas.du_loop_grids.fill(0);
  areas.du_arg1_grids.fill(0);
  areas.du_arg2_grids.fill(0);
  areas.du_level.fill(0);
  areas.du_slot.fill(0);
  areas.case_du_loop_grids.fill(0);
  areas.case_du_arg1_grids.fill(0);
  areas.case_du_arg2_grids.fill(0);

  for (int g = 0; g < gene_total; ++g) {
    const gene_do_until_view view{
        std::span<char, du_gene_length>(areas.du_loop_grids.data() + du_entry_offset(g, 0),
                                        du_gene_length),
        std::span<char, du_gene_length>(areas.du_arg1_grids.data() + du_entry_offset(g, 0),
                                        du_gene_length),
        std::span<char, du_gene_length>(areas.du_arg2_grids.data() + du_entry_offset(g, 0),
                                        du_gene_length),
        std::span<int, du_entries_per_gene>(areas.du_level.data() + g * du_entries_per_gene,
                                            du_entries_per_gene),
        std::span<int, du_entries_per_gene>(areas.du_slot.data() + g * du_entries_per_gene,
                                            du_entries_per_gene),
    };
    decompose_gene(expression.grid_of(g), expression.du_count[g], view);
  }

  for (int c = 0; c < case_count; ++c) {
    for (int g = 0; g < gene_total; ++g) {
      const int used = expression.du_count[g] * grid_cells;
      const int from = du_entry_offset(g, 0);
      const int to = c * du_population_length + from;
      std::copy_n(areas.du_loop_grids.begin() + from, used, areas.case_du_loop_grids.begin() + to);
      std::copy_n(areas.du_arg1_grids.begin() + from, used, areas.case_du_arg1_grids.begin() + to);
      std::copy_n(areas.du_arg2_grids.begin() + from, used, areas.case_du_arg2_grids.begin() + to);
    }
  }
}

}  // namespace stackgep
