// A gene run on every state at once must give, on each state, the outcome of
// the interpreter run on that state's stack: on every path the processor
// has, for genes of every head, loops nested, finished and failing, and loop
// limits from one iteration to far more than a repeat needs to show.
#include "evaluation/every_state_run.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "evaluation/outcome_table/outcome_fill.hpp"
#include "support/genes.hpp"

namespace stackgep {
namespace {

const int limits[] = {1, 2, 3, 7, 20, 1000};

// Compares every state's outcome on every path with the interpreter's; stops
// at the first difference. Returns whether the gene was compiled and ran in
// lanes.
bool outcomes_alike(const std::string& gene, int limit) {
  const expressed_gene expressed = express_gene(gene_symbols(gene));
  std::array<std::uint8_t, stack_state_count> expected;
  for (int state = 0; state < stack_state_count; ++state) {
    expected[state] = gene_outcome(expressed, state, limit);
  }
  bool in_lanes = false;
  for (const vector_path path : processor_paths()) {
    compiled_gene compiled{gene_symbols(gene)};
    if (!compiled.compiled()) {
      return false;
    }
    in_lanes = runs_in_lanes(compiled);
    std::array<std::uint8_t, stack_state_count> outcomes;
    outcomes.fill(0xEE);
    outcomes_on_every_state(compiled, limit, path, outcomes);
    for (int state = 0; state < stack_state_count; ++state) {
      if (outcomes[state] != expected[state]) {
        ADD_FAILURE() << "gene " << gene << ", limit " << limit << ", path "
                      << vector_path_name(path) << ": state " << state << " gives "
                      << int{outcomes[state]} << ", the interpreter " << int{expected[state]};
        return false;
      }
    }
  }
  return in_lanes;
}

TEST(every_state_run, random_genes_of_every_head_give_the_interpreter_s_outcomes) {
  std::mt19937 rng(20261214);
  for (int head = 2; head <= most_head_length; ++head) {
    int genes = 0;
    int in_lanes = 0;
    std::array<int, 3> kinds{};  // outcomes seen: failed, moved, unmoved
    for (int i = 0; i < 600; ++i) {
      // Half shaped as the operators make them, half rich in loops.
      const std::string gene =
          i % 2 == 0 ? testing::random_gene(rng, head) : testing::loop_rich_gene(rng, head);
      const int limit = limits[static_cast<std::size_t>(i / 2) % std::size(limits)];
      ++genes;
      in_lanes += outcomes_alike(gene, limit) ? 1 : 0;
      if (HasFailure()) {
        return;
      }
      for (int state = 0; state < stack_state_count; ++state) {
        const std::uint8_t outcome = gene_outcome(gene_symbols(gene), state, limit);
        if (outcome != unknown_state) {
          ++kinds[outcome == failed_state ? 0 : outcome != state ? 1 : 2];
        }
      }
    }
    // Nearly every gene runs in lanes, and the genes fail, move and stand
    // still in many states.
    EXPECT_GT(in_lanes * 20, genes * 19) << "head " << head;
    for (const int seen : kinds) {
      EXPECT_GT(seen, 100) << "head " << head;
    }
  }
}

TEST(every_state_run, genes_whose_finished_loops_shift_the_cursor_give_the_interpreter_s_outcomes) {
  for (const char* gene : testing::shifting_genes()) {
    for (const int limit : limits) {
      EXPECT_TRUE(outcomes_alike(gene, limit)) << gene << " runs in lanes";
      if (HasFailure()) {
        return;
      }
    }
  }
}

}  // namespace
}  // namespace stackgep
