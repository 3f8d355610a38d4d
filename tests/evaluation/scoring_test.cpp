/*
 * Checks how final stacks turn into points, points into a fitness per chromosome, and fitnesses
 * into a best value and index. Single stacks are scored first; the fixture then fills a whole pass
 * of results, puts stale values in the scores and runs the population scoring over them. Results
 * lie case by case, with a case's chromosomes next to each other, so the fixture writes through
 * the same index function that a later test pins down with numbers. The last tests compare the two
 * ways of entering sums and check the threshold for a solution.
 */
#include "evaluation/scoring.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace stackgep {
namespace {

// Needs at least `stack_capacity` characters, because `at` throws on a shorter text; characters
// beyond that are ignored. The first character is the bottom block.
stack_cells cells_of(std::string_view nine) {
  stack_cells stack{};
  for (int slot = 0; slot < stack_capacity; ++slot) {
    stack[slot] = nine.at(slot);
  }
  return stack;
}

TEST(scoring, a_case_scores_by_how_much_of_the_word_it_spells) {
  struct row {
    const char* what;
    std::string_view result;
    int points;
  };
  // '#' marks an empty slot and '-' a failed case. A correct beginning earns 2 whatever its
  // length, but one wrong block anywhere drops the case to 0, below the 1 point of an empty stack.
  const row rows[] = {
      {"the complete word", "universal", 3},
      {"a correct beginning with nothing on it", "univ#####", 2},
      {"u alone", "u########", 2},
      {"all but the last letter", "universa#", 2},
      {"the empty stack", "#########", 1},
      {"a wrong bottom block", "nu#######", 0},
      {"a wrong block on a correct beginning", "unl######", 0},
      {"nine letters with the last two swapped", "universla", 0},
      {"a failed case", "---------", 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(score_case(cells_of(r.result)), r.points) << r.what;
  }
}

class population_scores : public ::testing::Test {
 protected:
  // Every chromosome leaves `result` on every case.
  void leave_everywhere(std::string_view result) {
    for (stack_cells& stack : results_) {
      stack = cells_of(result);
    }
  }
  void leave(int chromosome, int fitness_case, std::string_view result) {
    results_[work_index(fitness_case, chromosome, population)] = cells_of(result);
  }
  void score() {
    // What a previous pass left, which scoring must not keep.
    std::fill(scores_.fitness_values.begin(), scores_.fitness_values.end(), 7.0);
    // This stale best is above the 6, 12 and 0 that later tests expect, so a best carried over
    // from an earlier pass would win there and show.
    scores_.best_fitness = 25.0;
    scores_.best_index = 4;
    score_population(results_, case_count, scores_);
  }

  static constexpr int population = 30;
  static constexpr int case_count = 10;
  final_stacks results_ = final_stacks(case_count * population);
  fitness_scores scores_ = fitness_scores(population);
};

TEST_F(population_scores, the_complete_word_on_every_case_is_thirty) {
  // A wrong bottom block scores 0, so chromosome 8 alone collects points: 10 cases of 3 points
  // make 30.
  leave_everywhere("nu#######");
  for (int c = 0; c < case_count; ++c) {
    leave(8, c, "universal");
  }
  score();
  EXPECT_EQ(scores_.fitness_values[8], 30.0);
  EXPECT_EQ(scores_.best_fitness, 30.0);
  EXPECT_EQ(scores_.best_index, 8);
  EXPECT_EQ(scores_.fitness_values[7], 0.0);
}

TEST_F(population_scores, cases_add_up_per_chromosome) {
  leave_everywhere("---------");
  leave(2, 0, "universal");  // 3
  leave(2, 4, "un#######");  // 2
  leave(2, 9, "#########");  // 1
  // This result sits at 9 * 30 + 3 = 273, right after chromosome 2's at 272, so an index off by
  // one would move its 3 points into the wrong sum.
  leave(3, 9, "universal");  // case 9 of the next chromosome
  score();
  EXPECT_EQ(scores_.fitness_values[2], 6.0);
  EXPECT_EQ(scores_.fitness_values[3], 3.0);
  EXPECT_EQ(scores_.best_index, 2);
}

TEST_F(population_scores, among_equal_best_values_the_highest_index_wins) {
  // Every chromosome scores 1 (one empty stack) but 3 and 17, which score 12.
  leave_everywhere("nu#######");
  for (int k = 0; k < population; ++k) {
    leave(k, 9, "#########");
  }
  for (const int k : {3, 17}) {
    for (int c = 0; c < 4; ++c) {
      leave(k, c, "universal");
    }
    // Takes back the empty stack placed above, leaving 4 * 3 = 12 points; with it the sum would be
    // 13.
    leave(k, 9, "nu#######");
  }
  score();
  EXPECT_EQ(scores_.fitness_values[3], 12.0);
  EXPECT_EQ(scores_.fitness_values[29], 1.0);
  EXPECT_EQ(scores_.best_fitness, 12.0);
  EXPECT_EQ(scores_.best_index, 17);
}

// The tie rule carried to its limit: thirty equal zeros still give a valid index, the highest one,
// 29.
TEST_F(population_scores, when_everything_scores_zero_the_best_is_the_last_chromosome) {
  leave_everywhere("---------");
  score();
  for (const double fitness : scores_.fitness_values) {
    EXPECT_EQ(fitness, 0.0);
  }
  EXPECT_EQ(scores_.best_fitness, 0.0);
  EXPECT_EQ(scores_.best_index, 29);
}

TEST(scoring, point_sums_entered_at_once_give_the_scores_of_entering_them_one_by_one) {
  // The lists cover a single chromosome, all zeros, ties for the best apart and side by side, a
  // best at the front, and sums below zero.
  const std::vector<std::vector<int>> sum_lists = {
      {7}, {0, 0, 0, 0}, {3, 12, 5, 12, 1}, {30, 29, 30, 0}, {0, 4, 9, 9}, {9, 4, 0, 0}, {-2, -1},
  };
  for (const std::vector<int>& sums : sum_lists) {
    const auto population = static_cast<int>(sums.size());
    fitness_scores expected(population);
    start_scores(expected);
    for (int k = 0; k < population; ++k) {
      enter_fitness(expected, k, static_cast<double>(sums[static_cast<std::size_t>(k)]));
    }
    fitness_scores entered(population);
    // Entering the sums at once must set the best by itself: no `start_scores` call comes first,
    // and a leftover 99 would beat every sum in the lists.
    entered.best_fitness = 99.0;
    entered.best_index = 99;
    enter_point_sums(entered, sums);
    EXPECT_EQ(entered.fitness_values, expected.fitness_values) << ::testing::PrintToString(sums);
    EXPECT_EQ(entered.best_fitness, expected.best_fitness) << ::testing::PrintToString(sums);
    EXPECT_EQ(entered.best_index, expected.best_index) << ::testing::PrintToString(sums);
  }
}

TEST(scoring, work_index_is_case_major) {
  EXPECT_EQ(work_index(0, 0, 30), 0);
  EXPECT_EQ(work_index(0, 29, 30), 29);
  EXPECT_EQ(work_index(1, 0, 30), 30);
  EXPECT_EQ(work_index(9, 29, 30), 299);
  // A population other than 30 shows that the stride is the argument: 2 * 50 + 3 = 103.
  EXPECT_EQ(work_index(2, 3, 50), 103);
}

TEST(scoring, a_run_succeeds_when_its_best_reaches_the_maximum_fitness) {
  const experiment& classic = classic_experiment();
  EXPECT_TRUE(is_solution(30.0, classic));
  EXPECT_FALSE(is_solution(29.0, classic));
  experiment_settings lower;
  lower.max_fitness = 27;
  const experiment threshold(lower);
  EXPECT_TRUE(is_solution(27.0, threshold));
  EXPECT_TRUE(is_solution(30.0, threshold)) << "above a maximum set lower counts as well";
  EXPECT_FALSE(is_solution(26.0, threshold));
}

}  // namespace
}  // namespace stackgep
