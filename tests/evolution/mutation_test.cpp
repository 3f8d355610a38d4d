#include "evolution/mutation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chromosome/initial_population.hpp"

namespace stackgep {
namespace {

bool in_head(const experiment& e, int population_position) {
  return population_position % e.chromosome_length % e.gene_length < e.head;
}

// The experiment's 1-based points, drawn first.
std::vector<int> draw_points(random_generator& random, const experiment& e) {
  std::vector<int> points(static_cast<std::size_t>(e.mutation_points));
  int previous = 0;
  for (int& point : points) {
    point = random_between(random, 1, e.population_length, previous);
    previous = point;
  }
  return points;
}

// The classic experiment; more points than a stretch's number can count
// (every mark cleared once on the way); a population of more than 32768 / 10
// positions, whose points are raw draws.
std::vector<experiment> experiments() {
  std::vector<experiment> all{classic_experiment()};
  experiment_settings many_points;
  many_points.population = 8;
  many_points.mutation_points = 3000;
  all.emplace_back(many_points);
  experiment_settings large;
  large.population = 1100;
  large.genes = 2;
  large.head = 6;
  all.emplace_back(large);
  return all;
}

TEST(mutation, all_points_are_drawn_first_then_each_gets_a_different_code_in_order) {
  for (const experiment& e : experiments()) {
    int repeated_points = 0;
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << differing_settings(e));
      random_generator random(seed);
      std::vector<stored_code> codes(static_cast<std::size_t>(e.population_length));
      draw_population_codes(random, e, codes);
      breeding_areas areas(e);

      // The rule replayed: a head point draws 1..8, a tail point 6..8, until
      // the code differs from the one there now; a point drawn twice mutates
      // twice. Two breedings on one set of areas: the second must not see the
      // marks of the first.
      random_generator replay = random;
      std::vector<stored_code> expected = codes;
      for (int breeding = 0; breeding < 2; ++breeding) {
        std::vector<int> times_drawn(codes.size());
        for (const int point : draw_points(replay, e)) {
          repeated_points += ++times_drawn[point - 1] == 2 ? 1 : 0;
          stored_code& code = expected[point - 1];
          int drawn = code;
          while (drawn == code) {
            drawn = in_head(e, point - 1) ? random_between(replay, 1, 8, 0)
                                          : random_between(replay, 6, 8, 0);
          }
          code = static_cast<stored_code>(drawn);
        }
        mutate_points(random, e, codes, areas);
      }
      EXPECT_EQ(codes, expected);
      EXPECT_EQ(random.state(), replay.state());
    }
    EXPECT_GT(repeated_points, 0) << "the seeds should mutate some position twice";
  }
}

TEST(mutation, tails_receive_only_terminals_and_a_point_never_keeps_its_code) {
  const experiment& e = classic_experiment();
  breeding_areas areas(e);
  int roots_made_terminal = 0;
  for (std::uint32_t seed = 1; seed <= 50; ++seed) {
    random_generator random(seed);
    std::vector<stored_code> codes(static_cast<std::size_t>(e.population_length));
    draw_population_codes(random, e, codes);
    const std::vector<stored_code> before = codes;
    random_generator points_only = random;
    std::vector<int> times_drawn(codes.size());
    for (const int point : draw_points(points_only, e)) {
      ++times_drawn[point - 1];
    }

    mutate_points(random, e, codes, areas);
    for (int n = 0; n < e.population_length; ++n) {
      const int code = codes[n];
      ASSERT_GE(code, 1) << "seed " << seed << ", position " << n;
      ASSERT_LE(code, 8) << "seed " << seed << ", position " << n;
      if (!in_head(e, n)) {
        ASSERT_GE(code, 6) << "a function in the tail at " << n << ", seed " << seed;
      }
      if (times_drawn[n] == 0) {
        ASSERT_EQ(code, before[n]) << "seed " << seed << ", position " << n;
      } else if (times_drawn[n] == 1) {
        ASSERT_NE(code, before[n]) << "seed " << seed << ", position " << n;
      }
      if (n % e.gene_length == 0 && times_drawn[n] > 0 && code >= 6) {
        ++roots_made_terminal;
      }
    }
  }
  // Roots are head positions like any other: some become terminals.
  EXPECT_GT(roots_made_terminal, 0);
}

}  // namespace
}  // namespace stackgep
