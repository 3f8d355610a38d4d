// The runs of draws a generation makes, drawn one raw draw at a time, by the
// scalar routines and by the vector routines of the path in use (set
// STACKGEP_VECTORS=avx2 for the 256-bit ones; skipped on the scalar path):
// nine cases' heights and letters, runs of distinct values (nine of 0..8,
// distinct chromosomes for gene recombination), thirty wheel spins and sixty
// mutation symbols.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "platform/wide_vectors.hpp"
#include "random/draw_runs.hpp"
#include "random/draw_stream.hpp"
#include "random/vector_draws.hpp"

namespace stackgep {
namespace {

enum class way { one_by_one, scalar, wide };

constexpr way ways[] = {way::one_by_one, way::scalar, way::wide};

bool skipped(benchmark::State& state, way w) {
  if (w == way::wide && vectors_in_use() == vector_path::none) {
    state.SkipWithError("no vector path in use");
    return true;
  }
  return false;
}

// One raw draw at a time, as the plain definition reads.
int next_in(random_generator& random, int lo, int hi) {
  int x = 0;
  do {
    x = reduce_draw(random.draw_rand(), hi);
  } while (x < lo || x > hi);
  return x;
}

// Times drawing `count` values the way the first argument names, each way
// from the same generator seed.
template <typename OneByOne, typename Scalar, typename Wide>
void time_ways(benchmark::State& state, std::size_t count, OneByOne one_by_one, Scalar scalar,
               Wide wide) {
  const way w = ways[state.range(0)];
  if (skipped(state, w)) {
    return;
  }
  random_generator random(1);
  std::vector<int> values(count);
  for (auto _ : state) {
    if (w == way::one_by_one) {
      one_by_one(random, values);
    } else if (w == way::scalar) {
      scalar(random, values);
    } else {
      wide(random, values);
    }
    benchmark::DoNotOptimize(values.data());
  }
}

void distinct_values(benchmark::State& state) {
  const int last = static_cast<int>(state.range(1));
  time_ways(
      state, static_cast<std::size_t>(state.range(2)),
      [last](random_generator& random, std::vector<int>& values) {
        std::array<bool, 256> taken{};
        for (int& value : values) {
          do {
            value = next_in(random, 0, last);
          } while (taken[static_cast<std::size_t>(value)]);
          taken[static_cast<std::size_t>(value)] = true;
        }
      },
      [last](random_generator& random, std::vector<int>& values) {
        if (last < 32) {
          scalar_draws::distinct(random, last, values);
        } else {
          scalar_draws::distinct_beyond_a_word(random, last, values);
        }
      },
      [last](random_generator& random, std::vector<int>& values) {
        draw_distinct(random, last, values);
      });
}
// Nine of 0..8, as a case's letters are drawn, and gene recombination
// partners: twenty of 0..29 in the classic population, sixty-six of 0..99 in
// a population of 100, each way.
BENCHMARK(distinct_values)
    ->ArgsProduct({{0, 1, 2}, {8}, {9}})
    ->ArgsProduct({{0, 1, 2}, {29}, {20}})
    ->ArgsProduct({{0, 1, 2}, {99}, {66}});

// A generation's nine random cases: each a height of 1..9, then the letter
// positions 0..8 until each has come.
void sized_orders(benchmark::State& state) {
  constexpr std::size_t cases = 9;
  std::array<sized_order, cases> orders{};
  time_ways(
      state, cases,
      [](random_generator& random, std::vector<int>& values) {
        for (int& height : values) {
          height = next_in(random, 1, 9);
          std::uint32_t taken = 0;
          while (taken != 0x1FFu) {
            taken |= 1u << next_in(random, 0, 8);
          }
        }
      },
      [&orders](random_generator& random, std::vector<int>& values) {
        for (std::size_t k = 0; k < cases; ++k) {
          orders[k] = scalar_draws::sized_order_of(random);
          values[k] = orders[k].size;
        }
      },
      [&orders](random_generator& random, std::vector<int>& values) {
        draw_sized_orders(random, orders);
        values[0] = orders[0].size;
      });
}
BENCHMARK(sized_orders)->DenseRange(0, 2);

void ranged_run(benchmark::State& state) {
  const int hi = static_cast<int>(state.range(1));
  time_ways(
      state, static_cast<std::size_t>(state.range(2)),
      [hi](random_generator& random, std::vector<int>& values) {
        for (int& value : values) {
          value = next_in(random, 1, hi);
        }
      },
      [hi](random_generator& random, std::vector<int>& values) {
        scalar_draws::run_between(random, 1, hi, values);
      },
      [hi](random_generator& random, std::vector<int>& values) {
        random_run_between(random, 1, hi, 0, values);
      });
}
// Wheel spins (thirty of 1..287) and mutation points (sixty of 1..810).
BENCHMARK(ranged_run)->ArgsProduct({{0, 1, 2}, {287}, {30}})->ArgsProduct({{0, 1, 2}, {810}, {60}});

void allowed_symbols(benchmark::State& state) {
  // Mutation's sets: a head position takes any other code, a tail position
  // another terminal. The codes drawn go to sixty different places of a
  // population of 810. The vector form draws changes: each place's set
  // without the code there, which is the code drawn the time before.
  std::vector<unsigned> sets;
  std::vector<int> places;
  std::vector<std::uint16_t> sets_by_place(810);
  for (int k = 0; k < 60; ++k) {
    sets.push_back(k % 9 < 4 ? 0x1FEu & ~(2u << (k % 8)) : 0x1C0u & ~(0x40u << (k % 3)));
    places.push_back(k * 13);
    sets_by_place[static_cast<std::size_t>(k * 13)] = static_cast<std::uint16_t>(sets.back());
  }
  std::vector<std::uint8_t> codes(810);
  time_ways(
      state, sets.size(),
      [&sets](random_generator& random, std::vector<int>& values) {
        for (std::size_t k = 0; k < sets.size(); ++k) {
          do {
            values[k] = reduce_draw(random.draw_rand(), 9);
          } while ((sets[k] >> values[k] & 1u) == 0);
        }
      },
      [&sets, &places, &codes](random_generator& random, std::vector<int>&) {
        scalar_draws::allowed_runs(random, sets, places, codes);
      },
      [&places, &sets_by_place, &codes](random_generator& random, std::vector<int>&) {
        draw_changes(vectors_in_use(), random, places, sets_by_place.data(), codes);
      });
}
BENCHMARK(allowed_symbols)->DenseRange(0, 2);

}  // namespace
}  // namespace stackgep

BENCHMARK_MAIN();
