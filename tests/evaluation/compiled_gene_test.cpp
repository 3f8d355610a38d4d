// A compiled gene, run on a stack known by its state, must run as the
// interpreter runs the gene on a stack in that state: the same finish or
// failure, the same final state and the same moves, on every state, under
// either loop ending and any loop limit, and whatever states it ran on
// before (its value grids are kept between runs).
#include "evaluation/compiled_gene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "blockworld/stack_state.hpp"
#include "evaluation/single_run.hpp"
#include "support/genes.hpp"

namespace stackgep {
namespace {

struct run_check {
  int runs = 0;
  int failed = 0;
  int moved = 0;
};

// Runs the gene compiled and interpreted on every state's stack, in a
// shuffled order, and stops at the first difference. Returns false when the
// gene was not compiled.
bool runs_alike(const std::string& gene, int limit, loop_ending ending, std::mt19937& rng,
                run_check& check) {
  const expressed_gene expressed = express_gene(gene_symbols(gene));
  compiled_gene compiled{gene_symbols(gene)};
  if (!compiled.compiled()) {
    return false;
  }
  std::vector<int> states(stack_state_count);
  std::iota(states.begin(), states.end(), 0);
  std::shuffle(states.begin(), states.end(), rng);
  for (const int state : states) {
    const state_world& start = representative_worlds()[state];
    if (!start.exists) {
      continue;
    }
    world interpreted = start.start;
    state_stack fast = stack_in_state(state);
    const bool interpreted_finished = run_expressed_gene(expressed, interpreted, limit, ending);
    const bool fast_finished = compiled.run(fast, limit, ending);
    EXPECT_EQ(fast_finished, interpreted_finished) << gene << " on state " << state;
    EXPECT_EQ(fast.moves != 0, interpreted.moves != 0) << gene << " on state " << state;
    if (interpreted_finished) {
      EXPECT_EQ(state_of(fast), state_of_stack(interpreted.stack))
          << gene << " on state " << state << ", limit " << limit;
      EXPECT_EQ(fast.moves, interpreted.moves) << gene << " on state " << state;
    } else if (ending == loop_ending::at_limit) {
      // Both ran their failing loop to the limit.
      EXPECT_EQ(fast.moves, interpreted.moves) << gene << " on state " << state;
    }
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "first difference: gene " << gene;
      return true;
    }
    ++check.runs;
    check.failed += interpreted_finished ? 0 : 1;
    check.moved += interpreted.moves != 0 ? 1 : 0;
  }
  return true;
}

// Every gene of head 2: 8 x 8 heads and 27 tails.
TEST(compiled_gene, every_gene_of_head_two_runs_as_interpreted) {
  std::mt19937 rng(2);
  const std::string any_symbol = "NRCA=utp";
  const std::string terminals = "utp";
  run_check check;
  int declined = 0;
  for (const char h0 : any_symbol) {
    for (const char h1 : any_symbol) {
      for (int tail = 0; tail < 27; ++tail) {
        const std::string gene{h0, h1, terminals[static_cast<std::size_t>(tail % 3)],
                               terminals[static_cast<std::size_t>(tail / 3 % 3)],
                               terminals[static_cast<std::size_t>(tail / 9)]};
        for (const loop_ending ending : {loop_ending::at_limit, loop_ending::on_repeat}) {
          if (!runs_alike(gene, 20, ending, rng, check)) {
            ++declined;
          }
          if (HasFailure()) {
            return;
          }
        }
      }
    }
  }
  EXPECT_EQ(declined, 0);
  EXPECT_GT(check.failed, 0);
  EXPECT_GT(check.moved, 0);
}

TEST(compiled_gene, genes_whose_finished_loops_shift_the_argument_cursor_run_as_interpreted) {
  std::mt19937 rng(7);
  run_check check;
  for (const char* gene : testing::shifting_genes()) {
    for (const loop_ending ending : {loop_ending::at_limit, loop_ending::on_repeat}) {
      EXPECT_TRUE(runs_alike(gene, 20, ending, rng, check)) << gene << " compiles";
      if (HasFailure()) {
        return;
      }
    }
  }
}

// Random genes of every head under several loop limits, their heads rich in
// loops and equalities, so that nested and finished loops abound.
TEST(compiled_gene, random_genes_of_every_head_run_as_interpreted) {
  std::mt19937 rng(20261213);
  struct limit_case {
    int limit;
    loop_ending ending;
  };
  const limit_case limits[] = {
      {1, loop_ending::at_limit},   {3, loop_ending::at_limit},   {20, loop_ending::at_limit},
      {20, loop_ending::on_repeat}, {40, loop_ending::on_repeat},
  };
  for (int head = 3; head <= most_head_length; ++head) {
    run_check check;
    int genes = 0;
    int declined = 0;
    for (int i = 0; i < 3000; ++i) {
      const std::string gene = testing::loop_rich_gene(rng, head);
      const limit_case& limit = limits[static_cast<std::size_t>(i) % std::size(limits)];
      ++genes;
      if (!runs_alike(gene, limit.limit, limit.ending, rng, check)) {
        ++declined;
      }
      if (HasFailure()) {
        return;
      }
    }
    // Genes the compiler declines are rare; a compiler that declined most
    // would cost the fills their speed.
    EXPECT_LT(declined * 20, genes) << "head " << head;
    EXPECT_GT(check.failed, 0) << "head " << head;
  }
}

}  // namespace
}  // namespace stackgep
