#include "random/draw_stream.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace stackgep {
namespace {

// One step of a script: a ranged draw lo..hi, or `count` distinct values in
// 0..last when count > 0.
struct step {
  int lo;
  int hi;
  int count;
};

// The plain definition of a step, one raw draw at a time.
void plain_step(random_generator& random, const step& s, std::vector<int>& out) {
  if (s.count == 0) {
    int x = 0;
    do {
      x = reduce_draw(random.draw_rand(), s.hi);
    } while (x < s.lo || x > s.hi);
    out.push_back(x);
    return;
  }
  std::vector<bool> taken(static_cast<std::size_t>(s.hi) + 1, false);
  for (int n = 0; n < s.count; ++n) {
    int x = 0;
    do {
      x = reduce_draw(random.draw_rand(), s.hi);
    } while (x > s.hi || taken[static_cast<std::size_t>(x)]);
    taken[static_cast<std::size_t>(x)] = true;
    out.push_back(x);
  }
}

void stream_step(draw_stream& draws, const step& s, std::vector<int>& out) {
  if (s.count == 0) {
    out.push_back(draws.between(s.lo, s.hi));
    return;
  }
  std::vector<int> values(static_cast<std::size_t>(s.count), -1);
  draws.distinct(s.hi, values);
  out.insert(out.end(), values.begin(), values.end());
}

// The script's draws on one stream against the plain definition: the same
// values, and the generator left at the same state.
void expect_plain_draws(std::uint32_t seed, const std::vector<step>& script) {
  random_generator plain(seed);
  std::vector<int> expected;
  for (const step& s : script) {
    plain_step(plain, s, expected);
  }
  random_generator random(seed);
  std::vector<int> drawn;
  with_draw_stream(random, [&script, &drawn](draw_stream& draws) {
    for (const step& s : script) {
      stream_step(draws, s, drawn);
    }
  });
  ASSERT_EQ(drawn, expected) << "seed " << seed << ", " << script.size() << " steps";
  ASSERT_EQ(random.state(), plain.state()) << "seed " << seed << ", " << script.size() << " steps";
}

TEST(draw_stream, a_stream_makes_the_draws_of_its_steps_one_by_one) {
  // The kinds of draw the operators and the cases make, from ranges that
  // most draws pass to ranges that one in fifty passes, across every
  // magnitude; long scripts cross many windows. The five before the last
  // three: runs of different values in wider ranges, the chromosomes of
  // larger populations, up to the widest range the window's bytes hold and
  // beyond it. The last three: upper bounds that each open a magnitude.
  const step kinds[] = {
      {1, 9, 0},   {0, 8, 9},    {0, 2, 0},      {10, 11, 0},      {19, 20, 0},   {1, 2, 0},
      {0, 25, 0},  {1, 3, 0},    {0, 29, 3},     {0, 29, 2},       {1, 26, 0},    {0, 29, 30},
      {-5, 3, 0},  {1, 810, 0},  {5, 5, 0},      {1, 9999, 0},     {7, 32768, 0}, {0, 31, 32},
      {0, 15, 16}, {0, 12, 4},   {0, 32, 33},    {0, 99, 66},      {0, 254, 40},  {0, 255, 8},
      {0, 999, 5}, {95, 100, 0}, {990, 1000, 0}, {9000, 10000, 0},
  };
  constexpr int kind_count = static_cast<int>(std::size(kinds));
  // A stride prime to the number of kinds, so that every script of at least
  // that many steps has each kind.
  constexpr int stride = 5;
  static_assert(std::gcd(stride, kind_count) == 1);
  for (const std::uint32_t seed : {0u, 1u, 7u, 12345u, 0xFFFFFFFFu}) {
    for (const int length : {1, 2, 5, 40, 400}) {
      std::vector<step> script;
      for (int n = 0; n < length; ++n) {
        script.push_back(kinds[(n * stride + static_cast<int>(seed % 5)) % kind_count]);
      }
      expect_plain_draws(seed, script);
    }
  }
}

TEST(draw_stream, short_runs_of_different_values_in_turn_share_a_window) {
  // Runs of a few values each, so that several fall in one window: ranges
  // reduced modulo 10 and modulo 100 in turn, wider and narrower ones.
  const std::vector<step> script = {{0, 12, 2}, {0, 8, 2}, {0, 15, 3}, {0, 9, 2}, {0, 5, 2},
                                    {0, 12, 1}, {1, 9, 0}, {0, 3, 2},  {0, 8, 3}, {0, 14, 2}};
  for (const std::uint32_t seed : {0u, 1u, 7u, 12345u, 0xFFFFFFFFu}) {
    std::vector<step> repeated;
    for (int n = 0; n < 30; ++n) {
      repeated.insert(repeated.end(), script.begin(), script.end());
    }
    expect_plain_draws(seed, repeated);
  }
}

TEST(draw_stream, a_stream_that_draws_nothing_leaves_the_generator_as_it_was) {
  random_generator random(4242);
  with_draw_stream(random, [](draw_stream& draws) {
    std::vector<int> none;
    draws.distinct(29, none);
    EXPECT_EQ(draws.between(0, 40000), 0);
  });
  EXPECT_EQ(random.state(), 4242u);
}

}  // namespace
}  // namespace stackgep
