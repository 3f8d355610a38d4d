#include "evolution/mutation.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "chromosome/initial_population.hpp"

namespace stackgep {
namespace {

bool in_head(int population_position) {
  return population_position % chromosome_length % gene_length < head_length;
}

// The sixty 1-based points, drawn first.
std::array<int, mutation_points> draw_points(random_generator& random) {
  std::array<int, mutation_points> points{};
  int previous = 0;
  for (int& point : points) {
    point = random_between(random, 1, 810, previous);
    previous = point;
  }
  return points;
}

TEST(mutation, all_points_are_drawn_first_then_each_gets_a_different_code_in_order) {
  int repeated_points = 0;
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    random_generator random(seed);
    population_codes codes{};
    draw_population_codes(random, codes);

    // The rule replayed: a head point draws 1..8, a tail point 6..8, until the
    // code differs from the one there now; a point drawn twice mutates twice.
    random_generator replay = random;
    population_codes expected = codes;
    std::array<int, population_length> times_drawn{};
    for (const int point : draw_points(replay)) {
      repeated_points += ++times_drawn[point - 1] == 2 ? 1 : 0;
      int& code = expected[point - 1];
      int drawn = code;
      while (drawn == code) {
        drawn =
            in_head(point - 1) ? random_between(replay, 1, 8, 0) : random_between(replay, 6, 8, 0);
      }
      code = drawn;
    }

    mutate_points(random, codes);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(random.state(), replay.state());
  }
  EXPECT_GT(repeated_points, 0) << "the seeds should mutate some position twice";
}

TEST(mutation, tails_receive_only_terminals_and_a_point_never_keeps_its_code) {
  int roots_made_terminal = 0;
  for (std::uint32_t seed = 1; seed <= 50; ++seed) {
    random_generator random(seed);
    population_codes codes{};
    draw_population_codes(random, codes);
    const population_codes before = codes;
    random_generator points_only = random;
    std::array<int, population_length> times_drawn{};
    for (const int point : draw_points(points_only)) {
      ++times_drawn[point - 1];
    }

    mutate_points(random, codes);
    for (int n = 0; n < population_length; ++n) {
      const int code = codes[n];
      ASSERT_GE(code, 1) << "seed " << seed << ", position " << n;
      ASSERT_LE(code, 8) << "seed " << seed << ", position " << n;
      if (!in_head(n)) {
        ASSERT_GE(code, 6) << "a function in the tail at " << n << ", seed " << seed;
      }
      if (times_drawn[n] == 0) {
        ASSERT_EQ(code, before[n]) << "seed " << seed << ", position " << n;
      } else if (times_drawn[n] == 1) {
        ASSERT_NE(code, before[n]) << "seed " << seed << ", position " << n;
      }
      if (n % gene_length == 0 && times_drawn[n] > 0 && code >= 6) {
        ++roots_made_terminal;
      }
    }
  }
  // Roots are head positions like any other: some become terminals.
  EXPECT_GT(roots_made_terminal, 0);
}

}  // namespace
}  // namespace stackgep
