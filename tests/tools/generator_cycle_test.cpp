// Places on the generator's cycle: jumps agree with single draws, the
// distance between two states undoes a jump, and the fast count of
// overlapping stretches agrees with comparing every pair.
#include "tools/lab/generator_cycle.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "random/generator.hpp"

namespace stackgep::lab {
namespace {

// Each jump starts again from the seed 12345 instead of from the previous state, so a passing loop
// covers jump lengths 1 to 5000, not 5000 jumps of one step. ASSERT stops at the first length that
// disagrees.
TEST(generator_cycle, a_jump_is_the_same_as_drawing_one_step_at_a_time) {
  random_generator random(12345);
  std::uint32_t state = 12345;
  for (std::uint64_t steps = 1; steps <= 5000; ++steps) {
    random.draw_rand();
    ASSERT_EQ(state_after(12345, steps), random.state()) << steps;
    // Kept past the loop so that the jump of zero steps is tried on a state other than the seed.
    state = random.state();
  }
  EXPECT_EQ(state_after(state, 0), state);
  // Around the whole cycle and back to the start.
  EXPECT_EQ(state_after(987654321, cycle_length), 987654321u);
}

TEST(generator_cycle, the_distance_between_two_states_undoes_the_jump) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const auto from = static_cast<std::uint32_t>(rng());
    // The remainder keeps steps below cycle_length. A full lap ends where it began, so
    // cycle_distance could not tell it from zero steps.
    const std::uint64_t steps = rng() % cycle_length;
    ASSERT_EQ(cycle_distance(from, state_after(from, steps)), steps) << from << " + " << steps;
  }
  EXPECT_EQ(cycle_distance(5, 5), 0u);
  random_generator random(5);
  random.draw_rand();
  EXPECT_EQ(cycle_distance(5, random.state()), 1u);
  // Distance is directed: one step forward from 5 is cycle_length - 1 steps forward when going
  // back to it.
  EXPECT_EQ(cycle_distance(random.state(), 5), cycle_length - 1);
}

// Seeds `ahead` states after a base state.
cycle_stretch at(std::uint64_t ahead, std::uint64_t draws) {
  // Every row counts from the same state, so its overlaps can be worked out as intervals of
  // offsets: at(0, 101) covers 0 to 100 and at(100, 100) covers 100 to 199, sharing only 100.
  return {state_after(1000, ahead), draws};
}

TEST(generator_cycle, overlapping_stretches_are_counted_as_comparing_every_pair_counts_them) {
  struct row {
    const char* shows;
    std::vector<cycle_stretch> stretches;
    std::int64_t overlapping;
    std::int64_t same_seed;
    // Summed over pairs, not distinct states: three equal stretches of 10 draws make three pairs
    // and 30 shared draws.
    std::uint64_t shared;
  };
  // Offsets wrap at cycle_length: 10 draws from cycle_length - 5 end at offset 4 and meet the
  // stretch from 2 in 2, 3 and 4. Where each stretch reaches the other's start, the two separate
  // overlaps of 10 add to 20, yet count as one pair.
  const row rows[] = {
      {"apart", {at(0, 100), at(100, 100), at(200, 100)}, 0, 0, 0},
      {"one state in common", {at(0, 101), at(100, 100)}, 1, 0, 1},
      {"one inside another", {at(0, 1000), at(10, 5), at(20, 5)}, 2, 0, 10},
      {"the same seed twice", {at(50, 30), at(50, 20)}, 1, 1, 20},
      {"three at one seed", {at(7, 10), at(7, 10), at(7, 10)}, 3, 3, 30},
      {"no draws share nothing", {at(0, 0), at(0, 10)}, 0, 0, 0},
      {"across the end of the cycle", {at(cycle_length - 5, 10), at(2, 10)}, 1, 0, 3},
      {"longer than the cycle", {at(0, cycle_length + 7), at(12345, 1)}, 1, 0, 1},
      {"each reaching the other's start",
       {at(0, cycle_length / 2 + 10), at(cycle_length / 2, cycle_length / 2 + 10)},
       1,
       0,
       20},
      {"one start", {at(3, 10)}, 0, 0, 0},
      {"none", {}, 0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shows);
    const overlap_count fast = count_overlaps(r.stretches);
    const overlap_count plain = count_overlaps_pairwise(r.stretches);
    EXPECT_EQ(fast.overlapping_pairs, r.overlapping);
    EXPECT_EQ(fast.same_seed_pairs, r.same_seed);
    EXPECT_EQ(fast.shared_draws, r.shared);
    EXPECT_EQ(plain.overlapping_pairs, r.overlapping);
    EXPECT_EQ(plain.shared_draws, r.shared);
    const auto n = static_cast<std::int64_t>(r.stretches.size());
    EXPECT_EQ(fast.pairs, n * (n - 1) / 2);
  }

  // Random studies, crowded enough that many pairs overlap.
  std::mt19937_64 rng(11);
  for (int study = 0; study < 40; ++study) {
    std::vector<cycle_stretch> stretches;
    const int starts = 2 + study * 5;
    for (int s = 0; s < starts; ++s) {
      // Every third study picks among 64 seeds, which makes repeated seeds likely.
      const auto seed = static_cast<std::uint32_t>(study % 3 == 0 ? rng() % 64 : rng());
      const std::uint64_t draws = study % 4 == 0 ? rng() % (cycle_length / 2) : rng() % 200000000;
      stretches.push_back({seed, draws});
    }
    // The repeated front guarantees a pair with one seed even when seeds come from the full 32-bit
    // range.
    if (study % 5 == 0) {
      stretches.push_back(stretches.front());
    }
    const overlap_count fast = count_overlaps(stretches);
    const overlap_count plain = count_overlaps_pairwise(stretches);
    EXPECT_EQ(fast.overlapping_pairs, plain.overlapping_pairs) << "study " << study;
    EXPECT_EQ(fast.same_seed_pairs, plain.same_seed_pairs) << "study " << study;
    EXPECT_EQ(fast.shared_draws, plain.shared_draws) << "study " << study;
    EXPECT_EQ(fast.fewest_draws, plain.fewest_draws);
    EXPECT_EQ(fast.most_draws, plain.most_draws);
  }
}

}  // namespace
}  // namespace stackgep::lab
