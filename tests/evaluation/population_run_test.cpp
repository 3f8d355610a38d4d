// The copies that running every chromosome on a case works on: the case gets
// the pass's grids and every chromosome the case's world.
#include "evaluation/population_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "chromosome/initial_population.hpp"

namespace stackgep {
namespace {

std::string shown(const stack_cells& stack) {
  return std::string(stack.begin(), stack.end());
}

// Holds everything the setup steps pass between them, sized from one experiment so that grid
// offsets and chromosome counts agree. The ten case worlds are a number of their own: the copy
// step takes a single world, not the list.
struct pass_areas {
  explicit pass_areas(const experiment& e)
      : population(e), expression(e), do_until(e), cases(10), copies(e) {}

  population_store population;
  expression_areas expression;
  do_until_areas do_until;
  case_worlds cases;
  case_copies copies;
};

TEST(population_run, a_case_gets_the_grids_and_every_chromosome_a_copy_of_its_world) {
  const experiment& e = classic_experiment();
  const auto areas = std::make_unique<pass_areas>(e);
  random_generator random(99);
  // These steps must keep their order: expressing reads the drawn population, and decomposing
  // reads the expression areas that expressing filled.
  draw_population(random, e, areas->population);
  express_population(areas->population, e, areas->expression);
  decompose_population(areas->expression, areas->do_until);
  draw_fitness_cases(random, areas->cases);
  // Leftovers of an earlier case, which copying must overwrite.
  case_copies& copies = areas->copies;
  // The filler is neither a zero cell nor a copied grid, so an entry that copying skips stays 'x'
  // and fails the checks below, even one the gene does not use.
  std::fill(copies.expression_grids.begin(), copies.expression_grids.end(), 'x');
  std::fill(copies.du_loop_grids.begin(), copies.du_loop_grids.end(), 'x');
  std::fill(copies.du_arg1_grids.begin(), copies.du_arg1_grids.end(), 'x');
  std::fill(copies.du_arg2_grids.begin(), copies.du_arg2_grids.end(), 'x');
  std::fill(copies.work.begin(), copies.work.end(), make_world(stack_of("nu")));

  const world& start = areas->cases[3];
  copy_for_case(areas->expression, areas->do_until, start, copies);

  const int grid_cells = areas->do_until.shape.cells;
  EXPECT_TRUE(std::equal(areas->expression.expression_grid.begin(),
                         areas->expression.expression_grid.end(), copies.expression_grids.begin()));
  int loops = 0;
  for (int g = 0; g < e.gene_total; ++g) {
    // Entries below this count hold the gene's real grids; those from it onwards must come out
    // zeroed. A gene with a count of 2 has entries 0 and 1 compared with the originals and entry 2
    // onwards checked for '\0'.
    const int used = areas->expression.du_count[g];
    loops += used;
    for (int n = 0; n < areas->do_until.entries_per_gene; ++n) {
      const int at = areas->do_until.entry_offset(g, n);
      // Reads `n`, `used` and `at` of the current entry by reference, so one check serves all
      // three kinds of grid, which share the same offsets.
      const auto copy_holds = [&](const auto& original, const auto& copy) {
        return n < used ? std::equal(original.begin() + at, original.begin() + at + grid_cells,
                                     copy.begin() + at)
                        : std::all_of(copy.begin() + at, copy.begin() + at + grid_cells,
                                      [](char cell) { return cell == '\0'; });
      };
      ASSERT_TRUE(copy_holds(areas->do_until.du_loop_grids, copies.du_loop_grids))
          << "gene " << g << ", entry " << n;
      ASSERT_TRUE(copy_holds(areas->do_until.du_arg1_grids, copies.du_arg1_grids))
          << "gene " << g << ", entry " << n;
      ASSERT_TRUE(copy_holds(areas->do_until.du_arg2_grids, copies.du_arg2_grids))
          << "gene " << g << ", entry " << n;
    }
  }
  for (int k = 0; k < e.population; ++k) {
    SCOPED_TRACE(::testing::Message() << "chromosome " << k);
    // The stack and the three block fields are compared separately, since a copy could carry the
    // right stack and still keep stale block fields.
    const world& work = copies.work[static_cast<std::size_t>(k)];
    EXPECT_EQ(shown(work.stack), shown(start.stack));
    EXPECT_EQ(work.top_block, start.top_block);
    EXPECT_EQ(work.top_correct_block, start.top_correct_block);
    EXPECT_EQ(work.next_needed_block, start.next_needed_block);
  }
  // Without a single used entry the loop above would only have checked zeroed cells, and the
  // comparison with the originals would never have run.
  EXPECT_GT(loops, 0) << "the population holds do-until nodes to copy";
}

}  // namespace
}  // namespace stackgep
