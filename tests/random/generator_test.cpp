/*
 * Checks the raw generator, its ranged draws and the decimal reduction against arithmetic spelled
 * out in the tests. Ranged draws are compared by value and by the state they leave, using a copy
 * or a second generator with the same seed, because a wrong number of rejected draws would
 * otherwise show only in later values. The reduction is compared with a step-by-step cascade over
 * the whole range of raw draws.
 */
#include "random/generator.hpp"
#include "random/draw_runs.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace stackgep {
namespace {

TEST(random_draws, seed_zero_draws_38_first) {
  random_generator random;
  random.seed_random(0);
  // 38 is the new state shifted right by 16 bits: 2531011 / 65536 is 38.6.
  EXPECT_EQ(random.draw_rand(), 38);
  EXPECT_EQ(random.state(), 2531011u);
}

// Replays the raw draws on a copy of the generator to find what a ranged draw
// must return and how many raw draws it must consume.
struct expected_draw {
  int value;
  // Includes the accepted draw, so it is at least 1.
  int raw_draws;
};

// The generator is taken by value, so the caller's stays where it is and can make the real draw
// afterwards. The range must contain a value the modulus can produce, or the loop never ends.
expected_draw replay(random_generator copy, int modulus, int lo, int hi) {
  for (int draws = 1;; ++draws) {
    const int x = copy.draw_rand();
    // Modulus 0 stands for no reduction and must not reach the % operator.
    const int reduced = modulus == 0 ? x : x % modulus;
    if (reduced >= lo && reduced <= hi) {
      return {reduced, draws};
    }
  }
}

TEST(random_draws, ranged_draws_reduce_to_the_decimal_magnitude_of_the_upper_bound) {
  struct row {
    const char* shows;
    int lo;
    int hi;
    int modulus;
  };
  const row rows[] = {
      {"a single value waits for its last digit", 3, 3, 10},
      {"codes 1..8 reject last digits 0 and 9", 1, 8, 10},
      {"a negative lower bound only widens the range", -5, 3, 10},
      {"two-digit bounds keep two digits", 0, 29, 100},
      {"a two-value range of two digits passes one draw in fifty", 10, 11, 100},
      {"a range above the values a class can reach is cut to them", 19, 99, 100},
      {"three-digit bounds keep three digits", 1, 810, 1000},
      {"four-digit bounds keep four digits", 1, 9999, 10000},
      {"five-digit bounds keep the raw draw", 1, 32768, 0},
  };
  for (const row& r : rows) {
    // One generator serves all 200 calls, so each call starts from the state the previous one
    // left.
    random_generator random(12345);
    for (int call = 0; call < 200; ++call) {
      const std::uint32_t before = random.state();
      const expected_draw expected = replay(random, r.modulus, r.lo, r.hi);
      const int value = random_between(random, r.lo, r.hi, 0);
      // Stepping a second generator from the same starting state by the expected number of raw
      // draws gives the state the ranged draw must end in.
      random_generator counted(before);
      for (int i = 0; i < expected.raw_draws; ++i) {
        counted.draw_rand();
      }
      ASSERT_EQ(value, expected.value) << r.shows;
      ASSERT_EQ(random.state(), counted.state()) << r.shows;
      ASSERT_GE(value, r.lo) << r.shows;
      ASSERT_LE(value, r.hi) << r.shows;
    }
  }
}

TEST(random_draws, a_run_of_draws_equals_the_calls_one_by_one) {
  struct row {
    const char* shows;
    int lo;
    int hi;
    int count;
  };
  const row rows[] = {
      {"mutation points", 1, 810, 60},
      {"wheel spins", 1, 287, 30},
      {"a two-value range of two digits", 10, 11, 7},
      {"every draw accepted", 0, 9, 25},
      {"a single value", 4, 4, 1},
  };
  for (const row& r : rows) {
    for (const std::uint32_t seed : {1u, 2u, 12345u, 0xFFFFFFFFu}) {
      random_generator alone(seed);
      std::vector<int> expected;
      int previous = 0;
      for (int i = 0; i < r.count; ++i) {
        // The previous value is handed on as a caller would do, but it is returned only for upper
        // bounds above 32768, which these rows do not have.
        previous = random_between(alone, r.lo, r.hi, previous);
        expected.push_back(previous);
      }
      random_generator run(seed);
      std::vector<int> values(static_cast<std::size_t>(r.count), -1);
      random_run_between(run, r.lo, r.hi, 0, values);
      EXPECT_EQ(values, expected) << r.shows << ", seed " << seed;
      EXPECT_EQ(run.state(), alone.state()) << r.shows << ", seed " << seed;
    }
  }
  random_generator untouched(99);
  std::vector<int> above(3, -1);
  // The bound is above 32768, so the whole run is filled with the fallback 17 and the generator
  // stays still.
  random_run_between(untouched, 0, 40000, 17, above);
  EXPECT_EQ(above, std::vector<int>(3, 17));
  EXPECT_EQ(untouched.state(), 99u);
}

// The reduction as a cascade of moduli, each applied only when the value
// reaches it, for the five magnitude classes of the upper bound.
int reduce_by_cascade(int x, int hi) {
  // A 0 marks a step that is left out. Each modulus in a row is a multiple of the last nonzero
  // one, so the earlier steps do not alter the final remainder. For `hi` 29, 32767 goes to 2767,
  // 767 and 67, the same as 32767 % 100.
  static const int cascades[5][6] = {{30000, 20000, 10000, 1000, 100, 10},
                                     {30000, 20000, 10000, 1000, 100, 0},
                                     {30000, 20000, 10000, 1000, 0, 0},
                                     {30000, 20000, 10000, 0, 0, 0},
                                     {0, 0, 0, 0, 0, 0}};
  // Negative bounds fall into the one-digit class, as -3 does in the test below.
  const int magnitude = hi <= 9 ? 0 : hi <= 99 ? 1 : hi <= 999 ? 2 : hi <= 9999 ? 3 : 4;
  for (const int modulus : cascades[magnitude]) {
    if (modulus != 0 && x >= modulus) {
      x %= modulus;
    }
  }
  return x;
}

TEST(random_draws, the_reduction_equals_the_cascade_of_moduli_for_every_raw_draw) {
  // The bounds sit on both sides of the class limits, such as 9 and 10 or 999 and 1000, where a
  // wrong comparison would pick the wrong modulus.
  for (const int hi : {-3, 0, 9, 10, 99, 100, 810, 999, 1000, 9999, 10000, 32768}) {
    for (int x = 0; x < 32768; ++x) {
      ASSERT_EQ(reduce_draw(x, hi), reduce_by_cascade(x, hi)) << "draw " << x << ", hi " << hi;
    }
  }
}

TEST(random_draws, bounds_above_32768_return_previous_without_drawing) {
  random_generator random(99);
  EXPECT_EQ(random_between(random, 0, 40000, 17), 17);
  EXPECT_EQ(random.state(), 99u);
}

TEST(random_draws, the_upper_bound_32768_is_never_reached) {
  random_generator random(7);
  for (int i = 0; i < 100000; ++i) {
    // Raw draws end at 32767 and this bound leaves them unreduced, so only 0 is rejected.
    ASSERT_LT(random_between(random, 1, 32768, 0), 32768);
  }
}

}  // namespace
}  // namespace stackgep
