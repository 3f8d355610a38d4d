// Whether a chromosome builds the word from every stack: the reachable
// states, worked examples in the domain's words, and the gene outcome tables
// against the interpreter on many chromosomes.
#include "tools/lab/state_survey.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "blockworld/stack_state.hpp"
#include "evaluation/scoring.hpp"
#include "evaluation/single_run.hpp"
#include "lab_run.hpp"
#include "tools/lab/arguments.hpp"

namespace stackgep::lab::testing {
namespace {

std::string shown(const stack_cells& stack) {
  return std::string(stack.begin(), stack.end());
}

TEST(state_survey, there_are_54_reachable_states_each_with_a_stack_of_its_own_state) {
  const std::vector<reachable_state>& states = reachable_states();
  ASSERT_EQ(states.size(), 54u);
  std::set<std::pair<int, int>> seen;
  for (const reachable_state& state : states) {
    EXPECT_EQ(stack_height(state.stack), state.height);
    EXPECT_EQ(std::min(correct_run(state.stack), state.height), state.correct);
    EXPECT_EQ(state_of_stack(state.stack), state.index);
    seen.insert({state.height, state.correct});
  }
  // Nine blocks with exactly eight correct: the last block would have to be
  // the one letter left, which is the correct one.
  EXPECT_EQ(seen.count({9, 8}), 0u);
  EXPECT_EQ(seen.size(), 54u);
  EXPECT_EQ(shown(states.back().stack), "universal");
}

TEST(state_survey, worked_examples_decide_generality_as_the_run_on_each_state_shows) {
  struct row {
    const char* shows;
    const char* chromosome;
    bool general;
    std::vector<std::string> failing_starts;  // the stacks of the failing states
  };
  const row rows[] = {
      {"a gene that removes blocks until the stack is correct, then places needed letters "
       "until none is needed, is general",
       "AuARtuuuu ApARtuuuu AtNCpuuuu",
       true,
       {}},
      {"clearing the stack, then placing letters until none is needed, is general",
       "ARNuuuuuu ACNpppppp Cuuuuuuuu",
       true,
       {}},
      {"AACRppuppApNCpppptRNpCputpu fails on the finished word universal: its first loop takes "
       "l away, puts it back, and then no letter is needed for its condition",
       "AACRppuppApNCpppptRNpCputpu",
       false,
       {"universal"}},
      {"three genes that each place one letter build the word only from six letters or more",
       "Cpuuuuuuu Cpuuuuuuu Cpuuuuuuu",
       false,
       {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shows);
    const state_survey survey =
        survey_by_interpreter(parse_chromosome(r.chromosome, classic), classic);
    EXPECT_EQ(survey.general(), r.general);
    ASSERT_EQ(survey.runs.size(), 54u);
    std::vector<std::string> failing;
    for (std::size_t s = 0; s < survey.runs.size(); ++s) {
      if (!survey.runs[s].builds_word()) {
        failing.push_back(shown(reachable_states()[s].stack));
      }
    }
    EXPECT_EQ(survey.failing_states(), static_cast<int>(failing.size()));
    if (!r.failing_starts.empty()) {
      std::vector<std::string> expected;
      for (const std::string& start : r.failing_starts) {
        expected.push_back(shown(stack_of(start)));
      }
      EXPECT_EQ(failing, expected);
    }
  }
  // The one-letter placer: from the empty stack it ends as uni, two points; on
  // a stack with a block out of place it moves nothing and scores nothing.
  const state_survey placer =
      survey_by_interpreter(parse_chromosome("Cpuuuuuuu Cpuuuuuuu Cpuuuuuuu", classic), classic);
  EXPECT_EQ(shown(placer.runs[0].final_stack), "uni######");
  EXPECT_EQ(placer.runs[0].points, 2);
  EXPECT_EQ(reachable_states()[1].correct, 0);
  EXPECT_EQ(placer.runs[1].final_stack, reachable_states()[1].stack);
  EXPECT_EQ(placer.runs[1].points, 0);
  // The failing loop belongs to the first gene.
  const state_survey loop =
      survey_by_interpreter(parse_chromosome("AACRppuppApNCpppptRNpCputpu", classic), classic);
  EXPECT_TRUE(loop.runs.back().failed);
  EXPECT_EQ(loop.runs.back().failed_gene, 0);
}

TEST(state_survey, one_stack_per_state_decides_as_every_stack_of_that_state_would) {
  // A chromosome does the same to every stack of a state: other stacks of
  // each state, run directly, end in the same way.
  std::mt19937 rng(15);
  const std::vector<std::string> evolved = recorded_chromosomes("seed-1-answer-y");
  for (int n = 0; n < 300; ++n) {
    const std::string& chromosome = evolved[static_cast<std::size_t>(n) * 19 % evolved.size()];
    const state_survey survey = survey_by_interpreter(chromosome, classic);
    for (std::size_t s = 0; s < reachable_states().size(); ++s) {
      const reachable_state& state = reachable_states()[s];
      // The same height and correct run, the blocks above the run shuffled.
      std::string letters(target_word);
      std::shuffle(letters.begin() + state.correct, letters.end(), rng);
      if (state.correct < state.height && letters[state.correct] == target_word[state.correct]) {
        std::swap(letters[state.correct], letters.back());
      }
      const stack_cells other = stack_of(std::string_view(letters).substr(0, state.height));
      ASSERT_EQ(state_of_stack(other), state.index);
      const case_outcome outcome = run_chromosome(chromosome, other, classic);
      SCOPED_TRACE(std::string(chromosome.begin(), chromosome.end()) + " on " + shown(other));
      EXPECT_EQ(outcome.failed, survey.runs[s].failed);
      if (!outcome.failed && !survey.runs[s].failed) {
        EXPECT_EQ(state_of_stack(outcome.final_stack), state_of_stack(survey.runs[s].final_stack));
        EXPECT_EQ(score_case(outcome.final_stack), survey.runs[s].points);
      }
    }
  }
}

TEST(state_survey, the_gene_outcome_tables_agree_with_the_interpreter_on_every_state) {
  // Evolved chromosomes (perfect ones among them, general and not) and random
  // ones, through one set of tables, so that genes met before are read back.
  std::vector<std::string> chromosomes = recorded_chromosomes("seed-1-answer-y");
  std::mt19937 rng(2024);
  for (int n = 0; n < 6000; ++n) {
    chromosomes.push_back(random_chromosome(rng));
  }
  survey_tables tables(classic);
  int general = 0;
  int failed_runs = 0;
  for (const std::string& chromosome : chromosomes) {
    const state_survey exact = survey_by_interpreter(chromosome, classic);
    const state_survey tabled = tables.survey(chromosome);
    ASSERT_EQ(tabled.runs, exact.runs) << std::string(chromosome.begin(), chromosome.end());
    general += exact.general() ? 1 : 0;
    for (const state_run& run : exact.runs) {
      failed_runs += run.failed ? 1 : 0;
    }
  }
  // The comparison met both kinds of chromosome and failing loops.
  EXPECT_GT(general, 10);
  EXPECT_GT(failed_runs, 1000);
}

}  // namespace
}  // namespace stackgep::lab::testing
