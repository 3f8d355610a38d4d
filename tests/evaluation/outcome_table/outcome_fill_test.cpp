// Outcome rows must agree with the interpreter on every stack: a gene's
// effect may depend only on the stack's height and correct bottom run, and
// giving up a repeating loop early must fail exactly where running it to the
// iteration limit fails.
#include "evaluation/outcome_table/outcome_fill.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/genes.hpp"

namespace stackgep {
namespace {

// Genes of the worked interpreter examples and others that exercise nesting,
// terminal roots and loops that fail.
const char* const example_genes[] = {
    "ARNuuuuuu", "ACNpppppp", "Cuuuuuuuu", "Atuuuuuuu", "AANCtpppp", "AACRuputu",
    "Cpuuuuuuu", "utpRuutpu", "RRARtttpt", "AAARtuuup", "AAAAuuuuu", "ANtAtpupu",
    "NAAAtuput", "NNNNtuuuu", "ARuNtuuuu", "ACpRuuutp", "AuAutpupt", "ARtApuupt",
};

constexpr int limit = 20;

TEST(outcome_fill, every_state_of_every_gene_matches_the_interpreter_on_varied_stacks) {
  std::mt19937 rng(20261213);
  std::vector<std::string> genes(std::begin(example_genes), std::end(example_genes));
  for (int i = 0; i < 1500; ++i) {
    genes.push_back(testing::random_gene(rng));
  }
  int compared = 0;
  for (const std::string& gene : genes) {
    const gene_symbols symbols(gene);
    const expressed_gene expressed = express_gene(symbols);
    for (int height = 0; height <= stack_capacity; ++height) {
      for (int correct = 0; correct <= height; ++correct) {
        const int state = state_index(height, correct);
        const std::uint8_t tabled = gene_outcome(symbols, state, limit);
        for (int sample = 0; sample < 4; ++sample) {
          stack_cells stack;
          if (!testing::random_stack(height, correct, rng, stack)) {
            continue;
          }
          ASSERT_EQ(state_of_stack(stack), state);
          world w = make_world(stack);
          const bool finished = run_expressed_gene(expressed, w, limit);
          const std::uint8_t direct =
              finished ? static_cast<std::uint8_t>(state_of_stack(w.stack)) : failed_state;
          ASSERT_EQ(tabled, direct)
              << "gene " << gene << " on " << std::string(stack.begin(), stack.end());
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 1500 * 50);
}

// Genes that move no block, whose rows are filled whole at once.
const char* const still_genes[] = {
    "uuuuuuuuu", "Attuuuuuu", "ANtpuuuuu", "AAuptuuup", "NANtuputu", "ANNAuptpu",
    "AuNputtpu", "NNNNpuuuu", "AAAAtpupt", "ApAtuuutp", "AtNNpuuuu", "ANupuuuuu",
};

// Rows filled through the cache, a few states at a time as a pass asks for
// them, must hold the interpreter's outcome on every state.
TEST(outcome_fill, rows_filled_through_the_cache_hold_the_interpreter_s_outcomes) {
  std::mt19937 rng(31);
  std::vector<std::string> genes(std::begin(example_genes), std::end(example_genes));
  genes.insert(genes.end(), std::begin(still_genes), std::end(still_genes));
  for (int i = 0; i < 1500; ++i) {
    genes.push_back(testing::random_gene(rng));
  }
  std::vector<int> all_states(stack_state_count);
  std::iota(all_states.begin(), all_states.end(), 0);
  int still = 0;
  constexpr std::size_t case_count = 10;
  for (const std::string& gene : genes) {
    const gene_symbols symbols(gene);
    gene_outcome_row row;
    row.next.fill(unknown_state);
    row.next[failed_state] = failed_state;
    std::shuffle(all_states.begin(), all_states.end(), rng);
    for (std::size_t first = 0; first < all_states.size(); first += case_count) {
      std::array<std::uint8_t, case_count> states{};
      for (std::size_t c = 0; c < case_count; ++c) {
        states[c] = static_cast<std::uint8_t>(all_states[(first + c) % all_states.size()]);
      }
      fill_outcomes(row, symbols, states, limit);
      if (first == 0 && std::none_of(gene.begin(), gene.end(),
                                     [](char symbol) { return moves_blocks(symbol); })) {
        const auto known = std::count_if(row.next.begin(), row.next.begin() + stack_state_count,
                                         [](std::uint8_t next) { return next != unknown_state; });
        EXPECT_EQ(known, stack_state_count - 1) << "still gene " << gene << " filled at once";
        ++still;
      }
    }
    for (int state = 0; state < stack_state_count; ++state) {
      ASSERT_EQ(row.next[state], gene_outcome(symbols, state, limit))
          << "gene " << gene << " on state " << state;
    }
  }
  EXPECT_GE(still, static_cast<int>(std::size(still_genes)));
}

// Genes of other heads under other loop limits: the early end of a loop that
// repeats a stack must fail exactly where the limit fails, whatever the
// limit, and long genes' grids hold more loops.
TEST(outcome_fill, other_heads_and_loop_limits_match_the_interpreter_on_every_state) {
  std::mt19937 rng(8);
  int failures = 0;
  for (const int head : {2, 6, 9}) {
    for (const int loop_limit : {1, 3, 9, 10, 40}) {
      for (int i = 0; i < 150; ++i) {
        const std::string gene = testing::random_gene(rng, head);
        const expressed_gene expressed = express_gene(gene);
        for (int state = 0; state < stack_state_count; ++state) {
          stack_cells stack;
          if (!representative_stack(state, stack)) {
            continue;
          }
          world w = make_world(stack);
          const bool finished = run_expressed_gene(expressed, w, loop_limit);
          const std::uint8_t direct =
              finished ? static_cast<std::uint8_t>(state_of_stack(w.stack)) : failed_state;
          failures += finished ? 0 : 1;
          ASSERT_EQ(gene_outcome(expressed, state, loop_limit), direct)
              << "gene " << gene << ", limit " << loop_limit << ", state " << state;
        }
      }
    }
  }
  EXPECT_GT(failures, 0) << "some loops fail at their limit";
}

}  // namespace
}  // namespace stackgep
