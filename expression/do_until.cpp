#include "expression/do_until.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// The sub-tree rooted at (level, slot). The arguments of a level's run of
// cells are a run on the next level, so the sub-tree is one run per level.
kept_cells subtree(const argument_starts& arguments, grid_shape shape, int level,
                   int slot) noexcept {
  kept_cells kept = kept_cells::none();
  int first = slot;
  int end = slot + 1;
  for (int l = level; l < shape.levels && first < end; ++l) {
    kept.keep_run(shape.cell(l, first), end - first);
    // A level never holds more cells than it has slots, whatever the grid's
    // symbols.
    const int next_first = std::min(arguments.start[l][first], shape.slots);
    end = std::min(arguments.start[l][end], shape.slots);
    first = next_first;
  }
  return kept;
}

// Eight cells are chosen at a time through a byte mask: byte n of the mask
// for bits b is all ones where bit n of b is set. Masks and cells are read
// the same way, so this holds in either byte order.
constexpr int word_cells = 8;
constexpr std::array<std::array<std::uint8_t, word_cells>, 256> byte_masks = [] {
  std::array<std::array<std::uint8_t, word_cells>, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int n = 0; n < word_cells; ++n) {
      masks[bits][n] = (bits >> n & 1) != 0 ? 0xFF : 0x00;
    }
  }
  return masks;
}();

std::uint64_t cells_word(const char* cells) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, cells, sizeof word);
  return word;
}

}  // namespace

void mask_grid(const_grid_view grid, const char* markers, const kept_cells& kept, int cells,
               char* out) noexcept {
  const int whole_words = cells / word_cells;
  for (int w = 0; w < whole_words; ++w) {
    const int first = w * word_cells;
    std::uint64_t mask = 0;
    std::memcpy(&mask, byte_masks[kept.byte_at(first)].data(), sizeof mask);
    const std::uint64_t word =
        (cells_word(grid.data() + first) & mask) | (cells_word(markers + first) & ~mask);
    std::memcpy(out + first, &word, sizeof word);
  }
  for (int cell = whole_words * word_cells; cell < cells; ++cell) {
    out[cell] = kept.kept(cell) ? grid[cell] : markers[cell];
  }
}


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
      loop.body.keep(node_cell);
      loop.condition = subtree(arguments, shape, level + 1, first_argument + 1);
      loop.condition.keep(node_cell);
      // The node's sub-tree: the node and its two arguments' sub-trees.
      loop.whole = loop.body;
      loop.whole.keep(loop.condition);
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
  for (int n = 0; n < found; ++n) {
    const loop_cells& loop = loops[n];
    mask_grid(grid, markers.data(), loop.whole, shape.cells,
              out.loop_grids.data() + n * shape.cells);
    out.level[n] = loop.level;
    out.slot[n] = loop.slot;
    mask_grid(grid, markers.data(), loop.body, shape.cells,
              out.arg1_grids.data() + n * shape.cells);
    mask_grid(grid, markers.data(), loop.condition, shape.cells,
              out.arg2_grids.data() + n * shape.cells);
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
