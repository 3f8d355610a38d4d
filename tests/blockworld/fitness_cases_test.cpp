#include "blockworld/fitness_cases.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace stackgep {
namespace {

std::string shown(const stack_cells& stack) {
  return std::string(stack.begin(), stack.end());
}

// What one random case draws: the stack it gives and how many letter draws
// it took, rejected ones included.
struct replayed_case {
  stack_cells stack{};
  int letter_draws = 0;
};

// Draws one case by the rule on its own: a height 1..9, then letter positions
// 0..8 until nine distinct ones are accepted, each rejected draw still being
// the previous draw of the next call; the i-th accepted position r puts
// letter r of the word into slot i while i is below the height.
replayed_case replay_case(random_generator& random) {
  replayed_case drawn;
  drawn.stack.fill('#');
  const int height = random_between(random, 1, 9, 0);
  std::array<bool, 9> taken{};
  int previous = 0;
  int accepted = 0;
  while (accepted < 9) {
    const int r = random_between(random, 0, 8, previous);
    ++drawn.letter_draws;
    previous = r;
    if (taken[r]) {
      continue;
    }
    taken[r] = true;
    if (accepted < height) {
      drawn.stack[accepted] = "universal"[r];
    }
    ++accepted;
  }
  return drawn;
}

TEST(fitness_cases, draw_case_stack_draws_a_height_then_nine_distinct_positions) {
  int rejected_draws = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    random_generator random(seed);
    random_generator replay = random;
    const stack_cells stack = draw_case_stack(random);
    const replayed_case expected = replay_case(replay);
    EXPECT_EQ(shown(stack), shown(expected.stack));
    EXPECT_EQ(random.state(), replay.state());
    rejected_draws += expected.letter_draws - 9;
  }
  // The seeds above must include rejected letter draws, or the replay would
  // not show that a rejection still consumes its draw.
  EXPECT_GT(rejected_draws, 0);
}

class built_cases : public ::testing::Test {
 protected:
  void build(std::uint32_t seed) {
    random_generator random(seed);
    replay_ = random;
    // Leftovers of an earlier pass, which building must overwrite.
    for (world& w : areas_.work) {
      w = make_world(stack_of("nu"));
    }
    for (stack_cells& result : areas_.result_stacks) {
      result.fill('-');
    }
    build_fitness_cases(random, areas_);
    state_after_ = random.state();
  }

  fitness_case_areas areas_;
  random_generator replay_;
  std::uint32_t state_after_ = 0;
};

TEST_F(built_cases, nine_random_cases_in_draw_order_then_the_empty_stack) {
  for (std::uint32_t seed : {1u, 7u, 2024u}) {
    SCOPED_TRACE(seed);
    build(seed);
    for (int c = 0; c < random_case_count; ++c) {
      SCOPED_TRACE(c);
      const stack_cells& stack = areas_.cases[c].stack;
      EXPECT_EQ(shown(stack), shown(replay_case(replay_).stack));
      // Letters first, then "#", each letter of the word at most once.
      const int height = stack_height(stack);
      EXPECT_GE(height, 1);
      std::array<int, 9> uses{};
      for (int slot = 0; slot < stack_capacity; ++slot) {
        if (slot < height) {
          const auto letter = target_word.find(stack[slot]);
          ASSERT_NE(letter, std::string_view::npos);
          EXPECT_EQ(++uses[letter], 1) << "letter " << stack[slot] << " twice";
        } else {
          EXPECT_EQ(stack[slot], '#');
        }
      }
    }
    EXPECT_EQ(state_after_, replay_.state()) << "case 9 draws nothing";
    const world& last = areas_.cases[case_count - 1];
    EXPECT_EQ(shown(last.stack), "#########");
    EXPECT_EQ(last.top_block, '*');
    EXPECT_EQ(last.top_correct_block, '@');
    EXPECT_EQ(last.next_needed_block, 'u');
  }
}

TEST_F(built_cases, sensors_are_set_and_every_chromosome_starts_from_a_copy_of_each_case) {
  build(99);
  for (int c = 0; c < case_count; ++c) {
    const world& start = areas_.cases[c];
    const world fresh = make_world(start.stack);
    EXPECT_EQ(start.top_block, fresh.top_block) << c;
    EXPECT_EQ(start.top_correct_block, fresh.top_correct_block) << c;
    EXPECT_EQ(start.next_needed_block, fresh.next_needed_block) << c;
    for (int k = 0; k < population_size; ++k) {
      SCOPED_TRACE(::testing::Message() << "case " << c << ", chromosome " << k);
      const world& work = areas_.work[work_index(c, k)];
      EXPECT_EQ(shown(work.stack), shown(start.stack));
      EXPECT_EQ(work.top_block, start.top_block);
      EXPECT_EQ(work.top_correct_block, start.top_correct_block);
      EXPECT_EQ(work.next_needed_block, start.next_needed_block);
      EXPECT_EQ(areas_.result_stacks[work_index(c, k)], stack_cells{}) << "results cleared";
    }
  }
}

TEST(fitness_cases, work_index_is_case_major) {
  EXPECT_EQ(work_index(0, 0), 0);
  EXPECT_EQ(work_index(0, 29), 29);
  EXPECT_EQ(work_index(1, 0), 30);
  EXPECT_EQ(work_index(9, 29), 299);
}

}  // namespace
}  // namespace stackgep
