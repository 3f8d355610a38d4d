// Genes read level by level into 5 x 5 grids, and the population's grids with
// their do-until counts.
#include "expression/expression_grid.hpp"
#include "support/populations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stackgep {
namespace {

const experiment& classic = classic_experiment();
// Must stay below classic: variables of one source file are initialized in the order they are
// defined. A head of 4 gives 5 levels of 5 slots.
const grid_shape shape(classic.head);

// positions_read is the length of the expressed part, counted from the start of the gene; the
// symbols after it are not in the grid.
struct expressed_row {
  const char* shows;
  std::string_view gene;
  std::array<std::string_view, 5> levels;
  int du_count;
  int positions_read;
};

// A level has as many symbols as the level above has arguments. For "AAARtuuup", A takes two
// symbols, AA takes four, Rtuu takes one and u takes none, so 1 + 2 + 4 + 1 = 8 positions are read
// and the final p is not.
const expressed_row expressed_rows[] = {
    {"a do-until node under two one-argument functions",
     "RRARtttpt",
     {"R####", "R####", "A####", "Rt###", "t####"},
     1,
     6},
    {"three do-until nodes", "AAARtuuup", {"A####", "AA###", "Rtuu#", "u####", "#####"}, 3, 8},
    {"four do-until nodes, the most a gene holds",
     "AAAAuuuuu",
     {"A####", "AA###", "Auuu#", "uu###", "#####"},
     4,
     9},
    {"a chain of four one-argument functions, the deepest tree",
     "NNNNtuuuu",
     {"N####", "N####", "N####", "N####", "t####"},
     0,
     5},
    {"a short tree leaves the rest of the gene unread",
     "Cutpuuutp",
     {"C####", "u####", "#####", "#####", "#####"},
     0,
     2},
    {"a terminal root expresses to one cell",
     "utpRuutpu",
     {"u####", "#####", "#####", "#####", "#####"},
     0,
     1},
    {"arguments of a level are read in slot order",
     "ANtAtpupu",
     {"A####", "Nt###", "A####", "tp###", "#####"},
     2,
     6},
};

std::string grid_text(std::span<const char> grid, grid_shape in = shape) {
  std::string text;
  for (int level = 0; level < in.levels; ++level) {
    text += std::string(grid.data() + in.cell(level, 0), static_cast<std::size_t>(in.slots));
    text += level + 1 < in.levels ? " / " : "";
  }
  return text;
}

// Uses the same separators as grid_text, so that a mismatch prints as two comparable lines.
std::string expected_text(const expressed_row& row) {
  std::string text;
  for (int level = 0; level < shape.levels; ++level) {
    text += row.levels[level];
    text += level + 1 < shape.levels ? " / " : "";
  }
  return text;
}

TEST(expression_grid, genes_translate_to_their_level_grids) {
  for (const expressed_row& row : expressed_rows) {
    SCOPED_TRACE(row.shows);
    std::array<char, 25> grid;
    // No symbol or marker is x, so a cell that translate_gene leaves unwritten shows up in the
    // comparison.
    grid.fill('x');
    const int read = translate_gene(row.gene, shape, grid);
    EXPECT_EQ(grid_text(grid), expected_text(row)) << row.gene;
    EXPECT_EQ(read, row.positions_read) << row.gene;
    EXPECT_EQ(count_do_until(grid), row.du_count) << row.gene;

    // Positions after the expressed part have no effect on the grid.
    std::string changed(row.gene);
    // A is the filler because reading just one of them would add a do-until node and ask for two
    // more symbols. For a gene read to its end, such as "AAAAuuuuu", the range is empty and
    // nothing changes.
    std::fill(changed.begin() + row.positions_read, changed.end(), 'A');
    std::array<char, 25> changed_grid;
    translate_gene(changed, shape, changed_grid);
    EXPECT_EQ(grid_text(changed_grid), expected_text(row)) << changed;
  }
}

TEST(expression_grid, grids_have_head_plus_one_levels_of_head_plus_one_slots) {
  struct row {
    const char* shows;
    std::string_view gene;
    const char* grid;
    int positions_read;
  };
  // In the last case the levels hold 1, 2, 4, 8 and 2 symbols. The fourth has a single A among
  // terminals, so only two more are needed, and all 17 positions are read.
  const row rows[] = {
      {"a head of 2: a tree of two levels below the root", "AApuu", "A## / Ap# / uu#", 5},
      {"a head of 2, one-argument chain", "NRuuu", "N## / R## / u##", 3},
      {"a head of 8: the deepest chain reaches level 8", "NNNNNNNNtuuuuuuuu",
       "N######## / N######## / N######## / N######## / N######## / N######## / N######## / "
       "N######## / t########",
       9},
      {"a head of 8: a level of eight symbols", "AAAAAAAAtuputuput",
       "A######## / AA####### / AAAA##### / Atuputup# / ut####### / ######### / ######### / "
       "######### / #########",
       17},
  };
  for (const row& r : rows) {
    // A gene has 2 * head + 1 positions, so integer division by 2 gives the head: 5 / 2 = 2 and 17
    // / 2 = 8.
    const grid_shape of_gene(static_cast<int>(r.gene.size()) / 2);
    std::vector<char> grid(static_cast<std::size_t>(of_gene.cells), 'x');
    EXPECT_EQ(translate_gene(r.gene, of_gene, grid), r.positions_read) << r.shows;
    EXPECT_EQ(grid_text(grid, of_gene), r.grid) << r.shows;
  }
}

// Gene j of chromosome i gets table row (3i + j) mod 7, so neighbouring genes
// differ and a grid written to the wrong place shows.
const expressed_row& row_of_gene(int g) {
  // With three genes per chromosome, gene 1 of chromosome 2 is g = 7 and starts the table again at
  // row 0.
  return expressed_rows[g % std::size(expressed_rows)];
}

TEST(expression_grid, a_population_expresses_every_gene_into_its_grid) {
  population_store population(classic);
  testing::set_genes(population, classic, [](int g) { return row_of_gene(g).gene; });
  // Whatever a previous pass left is overwritten.
  expression_areas areas(classic);
  std::fill(areas.expression_grid.begin(), areas.expression_grid.end(), 'x');
  // More than the four do-until nodes a classic gene can hold, so a count that was not written, or
  // was added to, is noticed.
  std::fill(areas.du_count.begin(), areas.du_count.end(), 9);

  express_population(population, classic, areas);

  for (int g = 0; g < classic.gene_total; ++g) {
    SCOPED_TRACE("gene " + std::to_string(g));
    const expressed_row& row = row_of_gene(g);
    // The gene index runs through the whole population, and grid_of must find the grid of the same
    // gene that set_genes filled under that index.
    EXPECT_EQ(grid_text(areas.grid_of(g)), expected_text(row)) << row.gene;
    EXPECT_EQ(areas.du_count[g], row.du_count) << row.gene;
  }
}

}  // namespace
}  // namespace stackgep
