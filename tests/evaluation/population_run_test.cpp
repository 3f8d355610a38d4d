// The copies that running every chromosome on every case works on: every
// case gets the pass's grids and every chromosome every case's world.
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

struct pass_areas {
  population_store population;
  expression_areas expression;
  do_until_areas do_until;
  case_worlds cases;
  case_copies copies;
};

TEST(population_run, every_case_gets_the_grids_and_every_chromosome_a_copy_of_each_case) {
  const auto areas = std::make_unique<pass_areas>();
  random_generator random(99);
  draw_population(random, areas->population);
  express_population(areas->population, areas->expression);
  decompose_population(areas->expression, areas->do_until);
  draw_fitness_cases(random, areas->cases);
  // Leftovers of an earlier pass, which copying must overwrite.
  case_copies& copies = areas->copies;
  copies.expression_grids.fill('x');
  copies.du_loop_grids.fill('x');
  copies.du_arg1_grids.fill('x');
  copies.du_arg2_grids.fill('x');
  copies.work.fill(make_world(stack_of("nu")));
  for (stack_cells& result : copies.result_stacks) {
    result.fill('-');
  }

  copy_for_cases(areas->expression, areas->do_until, areas->cases, copies);

  int loops = 0;
  for (int c = 0; c < case_count; ++c) {
    SCOPED_TRACE(::testing::Message() << "case " << c);
    EXPECT_TRUE(std::equal(areas->expression.expression_grid.begin(),
                           areas->expression.expression_grid.end(),
                           copies.expression_grids.begin() + c * population_grid_length));
    for (int g = 0; g < gene_total; ++g) {
      const int used = areas->expression.du_count[g];
      loops += c == 0 ? used : 0;
      for (int n = 0; n < du_entries_per_gene; ++n) {
        const int at = du_entry_offset(g, n);
        const int copy_at = c * du_population_length + at;
        const auto copy_holds = [&](const auto& original, const auto& copy) {
          return n < used ? std::equal(original.begin() + at, original.begin() + at + grid_cells,
                                       copy.begin() + copy_at)
                          : std::all_of(copy.begin() + copy_at, copy.begin() + copy_at + grid_cells,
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
    const world& start = areas->cases[c];
    for (int k = 0; k < population_size; ++k) {
      SCOPED_TRACE(::testing::Message() << "chromosome " << k);
      const world& work = copies.work[work_index(c, k)];
      EXPECT_EQ(shown(work.stack), shown(start.stack));
      EXPECT_EQ(work.top_block, start.top_block);
      EXPECT_EQ(work.top_correct_block, start.top_correct_block);
      EXPECT_EQ(work.next_needed_block, start.next_needed_block);
      EXPECT_EQ(copies.result_stacks[work_index(c, k)], stack_cells{}) << "results cleared";
    }
  }
  EXPECT_GT(loops, 0) << "the population holds do-until nodes to copy";
}

}  // namespace
}  // namespace stackgep
