// Do-until nodes cut out of their genes: loop, first-argument and
// second-argument grids with every other expressed cell masked, listed
// deepest level first, for single genes and for the whole population.
#include "expression/do_until.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expression/expressed_gene.hpp"
#include "support/populations.hpp"

namespace stackgep {
namespace {

// One do-until node of a gene, grids written as five level rows.
struct node_row {
  // Level and slot locate the node in the gene's grid. In the three grids, cells outside the cut
  // are not blanked but replaced by their arity: ! for none, 1 or 2 for that many arguments, while
  // # stays an unused cell. The arities are enough to find where the arguments of any kept symbol
  // lie on the next level.
  int level;
  int slot;
  std::string_view loop;
  std::string_view arg1;
  std::string_view arg2;
};

// Execution order is deepest level first and by slot within a level, so a nested loop comes before
// the one that contains it: "AAARtuuup" lists (1, 0), (1, 1) and then the root (0, 0).
struct gene_row {
  const char* shows;
  std::string_view gene;
  std::vector<node_row> nodes;  // in execution order
};

// In the first gene, node (1, 0) has the arguments R(u) and t. Its loop grid keeps A, R, t and u;
// the arg1 grid keeps R and u and turns t into !; the arg2 grid keeps t and turns R into 1 and u
// into !. The node's own A stays in all three, while the root above it becomes 2.
const gene_row gene_rows[] = {
    {"three nodes, two of them on one level",
     "AAARtuuup",
     {
         {1, 0, "2#### / A2### / Rt!!# / u#### / #####", "2#### / A2### / R!!!# / u#### / #####",
          "2#### / A2### / 1t!!# / !#### / #####"},
         {1, 1, "2#### / 2A### / 1!uu# / !#### / #####", "2#### / 2A### / 1!u!# / !#### / #####",
          "2#### / 2A### / 1!!u# / !#### / #####"},
         {0, 0, "A#### / AA### / Rtuu# / u#### / #####", "A#### / A2### / Rt!!# / u#### / #####",
          "A#### / 2A### / 1!uu# / !#### / #####"},
     }},
    {"four nodes, the most a gene holds",
     "AAAAuuuuu",
     {
         {2, 0, "2#### / 22### / A!!!# / uu### / #####", "2#### / 22### / A!!!# / u!### / #####",
          "2#### / 22### / A!!!# / !u### / #####"},
         {1, 0, "2#### / A2### / Au!!# / uu### / #####", "2#### / A2### / A!!!# / uu### / #####",
          "2#### / A2### / 2u!!# / !!### / #####"},
         {1, 1, "2#### / 2A### / 2!uu# / !!### / #####", "2#### / 2A### / 2!u!# / !!### / #####",
          "2#### / 2A### / 2!!u# / !!### / #####"},
         {0, 0, "A#### / AA### / Auuu# / uu### / #####", "A#### / A2### / Au!!# / uu### / #####",
          "A#### / 2A### / 2!uu# / !!### / #####"},
     }},
    {"a node below a one-argument function",
     "ANtAtpupu",
     {
         {2, 0, "2#### / 1!### / A#### / tp### / #####", "2#### / 1!### / A#### / t!### / #####",
          "2#### / 1!### / A#### / !p### / #####"},
         {0, 0, "A#### / Nt### / A#### / tp### / #####", "A#### / N!### / A#### / tp### / #####",
          "A#### / 1t### / 2#### / !!### / #####"},
     }},
    {"one node at level 2 whose first argument reaches level 4",
     "RRARtttpt",
     {
         {2, 0, "1#### / 1#### / A#### / Rt### / t####", "1#### / 1#### / A#### / R!### / t####",
          "1#### / 1#### / A#### / 1t### / !####"},
     }},
    {"two nodes on level 2 run before the node above them",
     "NAAAtuput",
     {
         {2, 0, "1#### / 2#### / A2### / tu!!# / #####", "1#### / 2#### / A2### / t!!!# / #####",
          "1#### / 2#### / A2### / !u!!# / #####"},
         {2, 1, "1#### / 2#### / 2A### / !!pu# / #####", "1#### / 2#### / 2A### / !!p!# / #####",
          "1#### / 2#### / 2A### / !!!u# / #####"},
         {1, 0, "1#### / A#### / AA### / tupu# / #####", "1#### / A#### / A2### / tu!!# / #####",
          "1#### / A#### / 2A### / !!pu# / #####"},
     }},
    {"no do-until node", "NNNNtuuuu", {}},
    {"a terminal root", "utpRuutpu", {}},
    {"a head of 2: A(A(p, t), u), grids of three levels of three",
     "AAupt",
     {
         {1, 0, "2## / A!# / pt#", "2## / A!# / p!#", "2## / A!# / !t#"},
         {0, 0, "A## / Au# / pt#", "A## / A!# / pt#", "A## / 2u# / !!#"},
     }},
    {"a head of 8: a node on level 7, its grids nine cells wide, the masks past the 64th cell",
     "NNNNNNNAtpuuuuuuu",
     {
         {7, 0,
          "1######## / 1######## / 1######## / 1######## / 1######## / 1######## / 1######## / "
          "A######## / tp#######",
          "1######## / 1######## / 1######## / 1######## / 1######## / 1######## / 1######## / "
          "A######## / t!#######",
          "1######## / 1######## / 1######## / 1######## / 1######## / 1######## / 1######## / "
          "A######## / !p#######"},
     }},
};

const experiment& classic = classic_experiment();

// Joins the levels with " / " and puts nothing after the last, the form the tables are written in.
// The default shape fits classic genes only; for another head the caller has to pass the gene's
// shape.
std::string grid_text(const char* grid, grid_shape shape = grid_shape(classic.head)) {
  std::string text;
  for (int level = 0; level < shape.levels; ++level) {
    // The length is given because the rows of a grid follow each other without a terminating zero.
    text += std::string(grid + shape.cell(level, 0), static_cast<std::size_t>(shape.slots));
    text += level + 1 < shape.levels ? " / " : "";
  }
  return text;
}

// A cleared cell is the zero byte, which differs from the # of an unused cell in a grid that was
// written.
bool all_zero(const char* from, int count) {
  return std::all_of(from, from + count, [](char c) { return c == '\0'; });
}

TEST(do_until, arity_markers_keep_only_the_number_of_arguments) {
  struct row {
    char symbol;
    char marker;
  };
  // A and = both take two arguments and share the marker 2, so a masked do-until node can no
  // longer be taken for a loop.
  const row rows[] = {{'u', '!'}, {'t', '!'}, {'p', '!'}, {'N', '1'}, {'R', '1'},
                      {'C', '1'}, {'A', '2'}, {'=', '2'}, {'#', '#'}};
  for (const row& r : rows) {
    EXPECT_EQ(arity_marker(r.symbol), r.marker) << r.symbol;
  }
}

TEST(do_until, each_node_gets_its_loop_and_argument_grids_in_execution_order) {
  for (const gene_row& row : gene_rows) {
    SCOPED_TRACE(std::string(row.shows) + ": " + std::string(row.gene));
    const expressed_gene gene = express_gene(row.gene);
    const grid_shape shape = gene.shape;
    // Stops the test on a wrong count, because the loop below indexes row.nodes by the gene's own
    // du_count.
    ASSERT_EQ(gene.du_count, static_cast<int>(row.nodes.size()));
    for (int n = 0; n < gene.du_count; ++n) {
      SCOPED_TRACE("entry " + std::to_string(n));
      const node_row& node = row.nodes[n];
      EXPECT_EQ(gene.du_level[n], node.level);
      EXPECT_EQ(gene.du_slot[n], node.slot);
      // The grids of a gene lie one after another, shape.cells apart: with a head of 4 that is 25
      // cells, so entry 2 starts at cell 50.
      EXPECT_EQ(grid_text(gene.loop_grids.data() + n * shape.cells, shape), node.loop);
      EXPECT_EQ(grid_text(gene.arg1_grids.data() + n * shape.cells, shape), node.arg1);
      EXPECT_EQ(grid_text(gene.arg2_grids.data() + n * shape.cells, shape), node.arg2);
    }
  }
}

// Gene j of chromosome i gets table row (3i + j) mod 7 of the classic genes,
// so genes with and without do-until nodes alternate and an entry written for
// the wrong gene shows.
const gene_row& row_of_gene(int g) {
  // Built once, on the first call. The pointers stay valid because gene_rows lives as long as the
  // program. Genes of other lengths, those with heads of 2 and 8, are left out since they do not
  // fit a classic chromosome, which leaves seven rows.
  static const std::vector<const gene_row*> classic_rows = [] {
    std::vector<const gene_row*> rows;
    for (const gene_row& row : gene_rows) {
      if (static_cast<int>(row.gene.size()) == classic.gene_length) {
        rows.push_back(&row);
      }
    }
    return rows;
  }();
  // Gene 9, the first of chromosome 3, gets row 9 mod 7 = 2, "ANtAtpupu".
  return *classic_rows[static_cast<std::size_t>(g) % classic_rows.size()];
}

TEST(do_until, a_population_keeps_each_gene_in_its_entries) {
  population_store population(classic);
  testing::set_genes(population, classic, [](int g) { return row_of_gene(g).gene; });
  expression_areas expression(classic);
  // Has to run before the decomposition, which takes the expressed grids and not the population as
  // its input.
  express_population(population, classic, expression);

  // Whatever a previous pass left is cleared.
  do_until_areas areas(classic);
  std::fill(areas.du_loop_grids.begin(), areas.du_loop_grids.end(), 'x');
  std::fill(areas.du_arg1_grids.begin(), areas.du_arg1_grids.end(), 'x');
  std::fill(areas.du_arg2_grids.begin(), areas.du_arg2_grids.end(), 'x');
  // No classic node can have level or slot 7, as a head of 4 gives levels and slots 0 to 4, so a
  // leftover cannot pass for a result.
  std::fill(areas.du_level.begin(), areas.du_level.end(), 7);
  std::fill(areas.du_slot.begin(), areas.du_slot.end(), 7);

  decompose_population(expression, areas);

  const int grid_cells = areas.shape.cells;
  for (int g = 0; g < classic.gene_total; ++g) {
    const gene_row& row = row_of_gene(g);
    SCOPED_TRACE("gene " + std::to_string(g) + " " + std::string(row.gene));
    const int used = static_cast<int>(row.nodes.size());
    // Goes over all entries reserved for the gene, not just the used ones, so that the unused ones
    // are checked for being cleared.
    for (int n = 0; n < areas.entries_per_gene; ++n) {
      SCOPED_TRACE("entry " + std::to_string(n));
      // Two different indices: at counts grid cells and is used for the three grid arrays, while
      // place counts entries and is used for du_level and du_slot, which hold one value per entry.
      const int at = areas.entry_offset(g, n);
      const int place = g * areas.entries_per_gene + n;
      if (n < used) {
        const node_row& node = row.nodes[n];
        EXPECT_EQ(areas.du_level[place], node.level);
        EXPECT_EQ(areas.du_slot[place], node.slot);
        EXPECT_EQ(grid_text(areas.du_loop_grids.data() + at), node.loop);
        EXPECT_EQ(grid_text(areas.du_arg1_grids.data() + at), node.arg1);
        EXPECT_EQ(grid_text(areas.du_arg2_grids.data() + at), node.arg2);
      } else {
        // Level 0 and slot 0 are also the values of a root do-until node, so these two zeros alone
        // do not mark an entry as unused.
        EXPECT_EQ(areas.du_level[place], 0);
        EXPECT_EQ(areas.du_slot[place], 0);
        EXPECT_TRUE(all_zero(areas.du_loop_grids.data() + at, grid_cells));
        EXPECT_TRUE(all_zero(areas.du_arg1_grids.data() + at, grid_cells));
        EXPECT_TRUE(all_zero(areas.du_arg2_grids.data() + at, grid_cells));
      }
    }
  }
}

}  // namespace
}  // namespace stackgep
