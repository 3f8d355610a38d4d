#include "blockworld/fitness_cases.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "random/draw_runs.hpp"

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

TEST(fitness_cases, a_case_stack_is_a_height_then_nine_distinct_positions) {
  int rejected_draws = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    random_generator random(seed);
    random_generator replay = random;
    std::array<sized_order, 1> drawn{};
    draw_sized_orders(random, drawn);
    world drawn_world;
    reset_case_world(drawn_world, drawn[0]);
    const stack_cells& stack = drawn_world.stack;
    const replayed_case expected = replay_case(replay);
    EXPECT_EQ(shown(stack), shown(expected.stack));
    EXPECT_EQ(random.state(), replay.state());
    rejected_draws += expected.letter_draws - 9;
  }
  // The seeds above must include rejected letter draws, or the replay would
  // not show that a rejection still consumes its draw.
  EXPECT_GT(rejected_draws, 0);
}

// Every height with orders that make a correct stack of any height (the
// word's own order), a correct bottom under a wrong block, and no correct
// block at all: the world on the drawn stack is make_world's, moves cleared.
TEST(fitness_cases, a_case_world_is_the_world_on_its_stack) {
  using order = std::array<std::uint8_t, 9>;
  const order orders[] = {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 8, 7},
                          {0, 1, 2, 5, 4, 3, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1, 0},
                          {1, 0, 2, 3, 4, 5, 6, 7, 8}, {3, 8, 0, 6, 1, 7, 2, 5, 4}};
  for (int height = 1; height <= 9; ++height) {
    for (const order& positions : orders) {
      const sized_order drawn{static_cast<std::uint8_t>(height), positions};
      stack_cells stack;
      stack.fill('#');
      for (int slot = 0; slot < height; ++slot) {
        stack[static_cast<std::size_t>(slot)] =
            "universal"[positions[static_cast<std::size_t>(slot)]];
      }
      const world expected = make_world(stack);
      world w = make_world(stack_of("nu"));
      w.moves = 7;
      reset_case_world(w, drawn);
      SCOPED_TRACE(shown(stack));
      EXPECT_EQ(shown(w.stack), shown(expected.stack));
      EXPECT_EQ(w.top_block, expected.top_block);
      EXPECT_EQ(w.top_correct_block, expected.top_correct_block);
      EXPECT_EQ(w.next_needed_block, expected.next_needed_block);
      EXPECT_EQ(w.moves, 0);
    }
  }
}

class drawn_cases : public ::testing::Test {
 protected:
  // `case_count` cases: 10 in the classic experiment.
  void draw(std::uint32_t seed, int case_count = 10) {
    random_generator random(seed);
    replay_ = random;
    // Leftovers of an earlier pass, which drawing must overwrite.
    cases_.assign(static_cast<std::size_t>(case_count), make_world(stack_of("nu")));
    draw_fitness_cases(random, cases_);
    state_after_ = random.state();
  }

  case_worlds cases_;
  random_generator replay_;
  std::uint32_t state_after_ = 0;
};

TEST_F(drawn_cases, the_random_cases_in_draw_order_then_the_empty_stack) {
  for (const auto& [seed, case_count] : {std::pair{1u, 10}, std::pair{7u, 10}, std::pair{2024u, 10},
                                         std::pair{5u, 1}, std::pair{6u, 40}}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << case_count << " cases");
    draw(seed, case_count);
    for (int c = 0; c + 1 < case_count; ++c) {
      SCOPED_TRACE(c);
      const stack_cells& stack = cases_[c].stack;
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
    EXPECT_EQ(state_after_, replay_.state()) << "the last case draws nothing";
    const world& last = cases_[case_count - 1];
    EXPECT_EQ(shown(last.stack), "#########");
    EXPECT_EQ(last.top_block, '*');
    EXPECT_EQ(last.top_correct_block, '@');
    EXPECT_EQ(last.next_needed_block, 'u');
  }
}

TEST_F(drawn_cases, every_case_has_its_sensors_set) {
  draw(99);
  for (std::size_t c = 0; c < cases_.size(); ++c) {
    const world& start = cases_[c];
    const world fresh = make_world(start.stack);
    EXPECT_EQ(start.top_block, fresh.top_block) << c;
    EXPECT_EQ(start.top_correct_block, fresh.top_correct_block) << c;
    EXPECT_EQ(start.next_needed_block, fresh.next_needed_block) << c;
  }
}

}  // namespace
}  // namespace stackgep
