#include "expression/do_until.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace stackgep {

namespace {

// Cells kept unmasked, one bit per cell.
using kept_cells = std::uint32_t;
static_assert(grid_cells <= 32, "a grid's cells fit the bits of kept_cells");

// Where the arguments of the cells of a grid start: entry (L, s) is the sum of
// the arities of slots 0..s-1 of level L, which is the slot on level L + 1 of
// the first argument of cell (L, s); entry (L, 5) is the level's total.
struct argument_starts {
  std::array<std::array<int, grid_slots + 1>, grid_levels> start{};

  explicit argument_starts(const_grid_view grid) noexcept {
    for (int level = 0; level < grid_levels; ++level) {
      for (int slot = 0; slot < grid_slots; ++slot) {
        start[level][slot + 1] = start[level][slot] + arity_of(grid[grid_cell(level, slot)]);
      }
    }
  }
};

// The sub-tree rooted at (level, slot). The arguments of a level's run of
// cells are a run on the next level, so the sub-tree is one run per level.
kept_cells subtree(const argument_starts& arguments, int level, int slot) noexcept {
  kept_cells kept = 0;
  int first = slot;
  int end = slot + 1;
  for (int l = level; l < grid_levels && first < end; ++l) {
    for (int s = first; s < end; ++s) {
      kept |= 1u << grid_cell(l, s);
    }
    // A level never holds more than five cells, whatever the grid's symbols.
    const int next_first = std::min(arguments.start[l][first], grid_slots);
    end = std::min(arguments.start[l][end], grid_slots);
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

// Copies the grid into `out`, every expressed cell that is not kept masked.
void mask_grid(const_grid_view grid, const std::array<char, grid_cells>& markers, kept_cells kept,
               char* out) noexcept {
  constexpr int whole_words = grid_cells / word_cells;
  for (int w = 0; w < whole_words; ++w) {
    const int first = w * word_cells;
    std::uint64_t mask = 0;
    std::memcpy(&mask, byte_masks[kept >> first & 0xFFu].data(), sizeof mask);
    const std::uint64_t word =
        (cells_word(grid.data() + first) & mask) | (cells_word(markers.data() + first) & ~mask);
    std::memcpy(out + first, &word, sizeof word);
  }
  constexpr int last = grid_cells - 1;
  out[last] = (kept >> last & 1u) != 0 ? grid[last] : markers[last];
}

}  // namespace

void decompose_gene(const_grid_view grid, int du_count, const gene_do_until_view& out) noexcept {
  if (du_count <= 0) {
    return;
  }
  const argument_starts arguments(grid);
  std::array<char, grid_cells> markers{};
  for (int cell = 0; cell < grid_cells; ++cell) {
    markers[cell] = arity_marker(grid[cell]);
  }
  // Execution order: deepest level first, left to right within a level.
  const int entries = static_cast<int>(out.level.size());
  int n = 0;
  for (int level = grid_levels - 1; level >= 0; --level) {
    for (int slot = 0; slot < grid_slots && n < entries; ++slot) {
      const int node_cell = grid_cell(level, slot);
      if (grid[node_cell] != do_until_symbol) {
        continue;
      }
      mask_grid(grid, markers, subtree(arguments, level, slot),
                out.loop_grids.data() + n * grid_cells);
      // The node is the first "A" of its loop grid in row-major order: every
      // cell before it lies outside its sub-tree and is masked.
      out.level[n] = level;
      out.slot[n] = slot;
      const int first_argument = arguments.start[level][slot];
      const kept_cells node = 1u << node_cell;
      mask_grid(grid, markers, node | subtree(arguments, level + 1, first_argument),
                out.arg1_grids.data() + n * grid_cells);
      mask_grid(grid, markers, node | subtree(arguments, level + 1, first_argument + 1),
                out.arg2_grids.data() + n * grid_cells);
      ++n;
    }
  }
}

void decompose_population(const expression_areas& expression, do_until_areas& areas) noexcept {
  areas.du_loop_grids.fill(0);
  areas.du_arg1_grids.fill(0);
  areas.du_arg2_grids.fill(0);
  areas.du_level.fill(0);
  areas.du_slot.fill(0);

  for (int g = 0; g < gene_total; ++g) {
    const int offset = du_entry_offset(g, 0);
    const gene_do_until_view view{
        std::span<char>(areas.du_loop_grids.data() + offset, du_gene_length),
        std::span<char>(areas.du_arg1_grids.data() + offset, du_gene_length),
        std::span<char>(areas.du_arg2_grids.data() + offset, du_gene_length),
        std::span<int>(areas.du_level.data() + g * du_entries_per_gene, du_entries_per_gene),
        std::span<int>(areas.du_slot.data() + g * du_entries_per_gene, du_entries_per_gene),
    };
    decompose_gene(expression.grid_of(g), expression.du_count[g], view);
  }
}

}  // namespace stackgep
