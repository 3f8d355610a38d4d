// Scoring through the outcome table must give the values, sums and best
// chromosome of running every chromosome on every case.
#include "evaluation/outcome_table/outcome_scoring.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "chromosome/initial_population.hpp"
#include "evaluation/population_run.hpp"
#include "support/genes.hpp"

namespace stackgep {
namespace {

TEST(outcome_scoring, points_of_a_state_are_the_points_of_its_stacks) {
  std::mt19937 rng(7);
  for (int height = 0; height <= stack_capacity; ++height) {
    for (int correct = 0; correct <= height; ++correct) {
      stack_cells stack;
      for (int sample = 0; sample < 8 && testing::random_stack(height, correct, rng, stack);
           ++sample) {
        EXPECT_EQ(points_of_states()[state_index(height, correct)], score_case(stack))
            << std::string(stack.begin(), stack.end());
      }
    }
  }
  stack_cells failed;
  failed.fill(failure_marker);
  EXPECT_EQ(points_of_states()[failed_state], score_case(failed));
}

// Scores populations both ways: by running the interpreter on every chromosome
// and case, and through the outcome cache.
TEST(outcome_scoring, population_scores_equal_those_of_running_every_chromosome_on_every_case) {
  random_generator random(4242);
  auto copies = std::make_unique<case_copies>();
  auto expression = std::make_unique<expression_areas>();
  auto do_until = std::make_unique<do_until_areas>();
  gene_outcome_cache cache;
  std::mt19937 rng(99);
  for (int round = 0; round < 40; ++round) {
    population_store population;
    draw_population(random, population);
    // Terminal roots and other shapes that only mutation makes.
    population.change_codes([&rng](population_codes& codes) {
      for (int n = 0; n < 200; ++n) {
        const int position = std::uniform_int_distribution<int>(0, population_length - 1)(rng);
        const bool head = position % gene_length < head_length;
        codes[position] =
            std::uniform_int_distribution<int>(head ? 1 : function_code_count + 1, code_count)(rng);
      }
    });

    express_population(population, *expression);
    decompose_population(*expression, *do_until);
    case_worlds cases;
    draw_fitness_cases(random, cases);
    copy_for_cases(*expression, *do_until, cases, *copies);
    execute_population(*expression, *do_until, *copies);
    fitness_scores expected;
    score_population(copies->result_stacks, expected);

    fitness_scores tabled;
    score_population_by_outcomes(population, states_of_cases(cases), cache, tabled);
    ASSERT_EQ(tabled.fitness_values, expected.fitness_values) << "round " << round;
    ASSERT_EQ(tabled.best_index, expected.best_index);
    ASSERT_EQ(tabled.best_fitness, expected.best_fitness);
  }
}

}  // namespace
}  // namespace stackgep
