#include "tools/lab/generator_cycle.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "random/generator.hpp"

namespace stackgep::lab {

namespace {

constexpr int state_bits = 32;

// The step of 2^k draws, s -> multiply[k] s + add[k], for k = 0..31.
struct power_jumps {
  std::array<std::uint32_t, state_bits> multiply{};
  std::array<std::uint32_t, state_bits> add{};
};

constexpr power_jumps make_power_jumps() noexcept {
  power_jumps jumps;
  std::uint32_t multiply = random_generator::multiplier;
  std::uint32_t add = random_generator::increment;
  for (int k = 0; k < state_bits; ++k) {
    jumps.multiply[static_cast<std::size_t>(k)] = multiply;
    jumps.add[static_cast<std::size_t>(k)] = add;
    // Twice the step: s -> m (m s + a) + a.
    add = multiply * add + add;
    multiply = multiply * multiply;
  }
  return jumps;
}

constexpr power_jumps jumps = make_power_jumps();

// A stretch of at least the whole cycle is the whole cycle.
std::int64_t clipped(std::uint64_t draws) noexcept {
  return static_cast<std::int64_t>(std::min(draws, cycle_length));
}

std::int64_t intersection(std::int64_t a0, std::int64_t a1, std::int64_t b0,
                          std::int64_t b1) noexcept {
  return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// The states two stretches share, the second `ahead` states after the first
// on the cycle (0 <= ahead < 2^32): the first is [0, a), the second [ahead,
// ahead + b) and, once around, [ahead - 2^32, ahead + b - 2^32).
std::uint64_t shared_states(std::int64_t ahead, std::int64_t a, std::int64_t b) noexcept {
  const auto length = static_cast<std::int64_t>(cycle_length);
  return static_cast<std::uint64_t>(intersection(0, a, ahead, ahead + b) +
                                    intersection(0, a, ahead - length, ahead + b - length));
}

void count_draws(overlap_count& count, std::span<const cycle_stretch> stretches) noexcept {
  count.starts = static_cast<std::int64_t>(stretches.size());
  count.pairs = count.starts * (count.starts - 1) / 2;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const std::uint64_t draws = stretches[i].draws;
    count.fewest_draws = i == 0 ? draws : std::min(count.fewest_draws, draws);
    count.most_draws = i == 0 ? draws : std::max(count.most_draws, draws);
  }
}

}  // namespace

std::uint32_t state_after(std::uint32_t state, std::uint64_t steps) noexcept {
  for (int k = 0; k < state_bits; ++k) {
    if (((steps >> k) & 1u) != 0) {
      state = jumps.multiply[static_cast<std::size_t>(k)] * state +
              jumps.add[static_cast<std::size_t>(k)];
    }
  }
  return state;
}

std::uint32_t cycle_distance(std::uint32_t from, std::uint32_t to) noexcept {
  std::uint32_t steps = 0;
  for (int k = 0; k < state_bits; ++k) {
    if ((((from ^ to) >> k) & 1u) != 0) {
      from = jumps.multiply[static_cast<std::size_t>(k)] * from +
             jumps.add[static_cast<std::size_t>(k)];
      steps |= std::uint32_t{1} << k;
    }
  }
  return steps;
}

overlap_count count_overlaps(std::span<const cycle_stretch> stretches) {
  overlap_count count;
  count_draws(count, stretches);
  // Each start's place on the cycle, counted from state 0, in order.
  struct placed {
    std::int64_t place;
    std::int64_t draws;
  };
  std::vector<placed> order;
  order.reserve(stretches.size());
  for (const cycle_stretch& stretch : stretches) {
    order.push_back(
        {static_cast<std::int64_t>(cycle_distance(0, stretch.seed)), clipped(stretch.draws)});
  }
  std::sort(order.begin(), order.end(),
            [](const placed& a, const placed& b) { return a.place < b.place; });
  const auto n = order.size();
  const auto length = static_cast<std::int64_t>(cycle_length);
  for (std::size_t i = 0; i < n; ++i) {
    const placed& first = order[i];
    // The others in the order they follow it around the cycle: how far each
    // begins ahead of this one only grows, so the scan ends at the first that
    // begins beyond this stretch. Those that stand at the same place and
    // before it in the order come last, a whole cycle ahead.
    for (std::size_t step = 1; step < n; ++step) {
      const std::size_t j = (i + step) % n;
      const placed& second = order[j];
      const std::int64_t ahead = second.place - first.place + (j < i ? length : 0);
      if (ahead >= first.draws) {
        break;
      }
      // A pair that holds each other's beginnings is counted from the one
      // that comes first in the order.
      if (j < i && first.place - second.place < second.draws) {
        continue;
      }
      ++count.overlapping_pairs;
      count.same_seed_pairs += first.place == second.place ? 1 : 0;
      count.shared_draws += shared_states(ahead % length, first.draws, second.draws);
    }
  }
  return count;
}

overlap_count count_overlaps_pairwise(std::span<const cycle_stretch> stretches) {
  overlap_count count;
  count_draws(count, stretches);
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    for (std::size_t j = i + 1; j < stretches.size(); ++j) {
      const std::uint32_t ahead = cycle_distance(stretches[i].seed, stretches[j].seed);
      const std::uint64_t shared =
          shared_states(ahead, clipped(stretches[i].draws), clipped(stretches[j].draws));
      if (shared > 0) {
        ++count.overlapping_pairs;
        count.same_seed_pairs += ahead == 0 ? 1 : 0;
        count.shared_draws += shared;
      }
    }
  }
  return count;
}

}  // namespace stackgep::lab
