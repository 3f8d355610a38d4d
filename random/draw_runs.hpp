// Runs of draws of one kind, each with the same draws and the same values as
// drawing them one at a time: a run of ranged draws, one draw per position
// from a set of allowed values, and the sized orders that fitness cases are
// drawn as. Where the processor has vectors they are made
// sixteen or eight draws at a time (random/vector_draws.hpp), the allowed
// values as changes of the values at their places (draw_changes); otherwise
// draw by draw (scalar_draws, which also has the run of different values that
// a draw stream makes without vectors), with a rejected draw passed over by
// arithmetic rather than by a branch.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "platform/branch_free.hpp"
#include "platform/wide_vectors.hpp"
#include "random/generator.hpp"
#include "random/vector_draws.hpp"

namespace stackgep {

// The values a set allows besides the value at its place: the set (bit v for
// value v) without that value's bit.
[[nodiscard]] constexpr unsigned other_than(unsigned set, unsigned present) noexcept {
  return set & ~(present < 16 ? 1u << present : 0u);
}

namespace scalar_draws {

// values[i] = random_between(random, lo, hi, ...) in turn; hi <= 32768.
inline void run_between(random_generator& random, int lo, int hi, std::span<int> values) noexcept {
  if (values.empty()) {
    return;
  }
  const std::size_t wanted = values.size();
  const auto span = static_cast<unsigned>(hi - lo);
  std::size_t count = 0;
  random.draw_until([hi](int x) { return reduce_draw(x, hi); },
                    [lo, span, wanted, &count, values](int x) {
                      // Written in any case; a value outside the range is
                      // overwritten by the next one.
                      values[count] = x;
                      count += as_data(static_cast<unsigned>(x - lo) <= span);
                      return count == wanted;
                    });
}

// The first values.size() different values in 0..last of
// random_between(random, 0, last, ...) drawn in turn; last <= 31.
inline void distinct(random_generator& random, int last, std::span<int> values) noexcept {
  if (values.empty()) {
    return;
  }
  std::uint32_t taken = 0;
  std::size_t count = 0;
  random.draw_until([last](int x) { return reduce_draw(x, last); },
                    [last, &taken, &count, values](int r) {
                      // A draw above the range has no bit, so it is never
                      // new; it goes into the slot that the next new value
                      // will overwrite.
                      const std::uint32_t bit = static_cast<std::uint32_t>(r <= last) << (r & 31);
                      const bool fresh = (bit & ~taken) != 0;
                      taken |= bit;
                      values[count] = r;
                      count += as_data(fresh);
                      return count == values.size();
                    });
}

// distinct for ranges beyond a word, last < 32768: the values taken are kept
// as the bits of as many words as the draws' magnitude needs, so that a draw
// above the range finds an empty bit and is never new.
inline void distinct_beyond_a_word(random_generator& random, int last,
                                   std::span<int> values) noexcept {
  if (values.empty()) {
    return;
  }
  std::array<std::uint64_t, largest_drawn_bound / 64> taken;
  std::fill_n(taken.begin(), (magnitude_of(last) + 63) / 64, std::uint64_t{0});
  std::size_t count = 0;
  random.draw_until([last](int x) { return reduce_draw(x, last); },
                    [last, &taken, &count, values](int r) {
                      std::uint64_t& word = taken[static_cast<std::size_t>(r / 64)];
                      const std::uint64_t bit = static_cast<std::uint64_t>(r <= last) << (r % 64);
                      const bool fresh = (bit & ~word) != 0;
                      word |= bit;
                      values[count] = r;
                      count += as_data(fresh);
                      return count == values.size();
                    });
}

// For each k in turn, draws modulo 10 until one lies in the bit set
// allowed[k]; out[places[k]] is that draw.
inline void allowed_runs(random_generator& random, std::span<const unsigned> allowed,
                         std::span<const int> places, std::span<std::uint8_t> out) noexcept {
  if (allowed.empty()) {
    return;
  }
  std::size_t k = 0;
  random.draw_until([](int r) { return reduce_draw(r, 9); },
                    [&k, allowed, places, out](int r) {
                      // A draw outside the set is overwritten by the next
                      // draw for the same place.
                      out[static_cast<std::size_t>(places[k])] = static_cast<std::uint8_t>(r);
                      k += as_data(((allowed[k] >> r) & 1u) != 0);
                      return k == allowed.size();
                    });
}

// A sized order drawn as its definition says: random_between(random, 1, 9,
// ...), then the first nine different values of random_between(random, 0, 8,
// ...).
inline sized_order sized_order_of(random_generator& random) noexcept {
  sized_order drawn{};
  // random_between(random, 1, 9, ...) one draw at a time, as it draws a range
  // that most draws pass, written out so that it is inlined here.
  int size = 0;
  do {
    size = reduce_draw(random.draw_rand(), 9);
  } while (size < 1);
  drawn.size = static_cast<std::uint8_t>(size);
  std::array<int, sized_order::values> order{};
  distinct(random, sized_order::values - 1, order);
  std::copy(order.begin(), order.end(), drawn.order.begin());
  return drawn;
}

}  // namespace scalar_draws

// Fills `values` with one random_between(random, lo, hi, previous) after
// another, each call's value the next call's previous, with the same draws.
inline void random_run_between(random_generator& random, int lo, int hi, int previous,
                               std::span<int> values) noexcept {
  if (values.empty()) {
    return;
  }
  if (hi > largest_drawn_bound) {
    std::fill(values.begin(), values.end(), previous);
    return;
  }
  if (const vector_path path = vectors_in_use(); path != vector_path::none && lo <= hi) {
    std::uint32_t state = random.state();
    vector_draws::run_between(path, state, magnitude_of(hi), lo, hi, values.data(),
                              static_cast<int>(values.size()));
    random.seed_random(state);
    return;
  }
  scalar_draws::run_between(random, lo, hi, values);
}

// Fills `orders` with one sized order after another, with the same draws as
// scalar_draws::sized_order_of in turn.
inline void draw_sized_orders(random_generator& random, std::span<sized_order> orders) noexcept {
  if (const vector_path path = vectors_in_use(); path != vector_path::none) {
    std::uint32_t state = random.state();
    vector_draws::sized_orders(path, state, orders.data(), static_cast<int>(orders.size()));
    random.seed_random(state);
    return;
  }
  for (sized_order& drawn : orders) {
    drawn = scalar_draws::sized_order_of(random);
  }
}

// For each k in turn, draws random_between(random, 0, 9, ...) until the value
// lies in the bit set allowed[k] (bit v for value v), and stores it at
// out[places[k]], one draw at a time. No set may be empty of 0..9, and places
// holds a place in `out` for every set.
inline void draw_allowed(random_generator& random, std::span<const unsigned> allowed,
                         std::span<const int> places, std::span<std::uint8_t> out) noexcept {
  scalar_draws::allowed_runs(random, allowed, places, out);
}

// For each k in turn, draws random_between(random, 0, 9, ...) until the value
// lies in the bit set sets[places[k]] and differs from out[places[k]], and
// stores it there (vector_draws::change_runs), with the vectors of `path`,
// which is not none. Where a place comes again, its allowed values are those
// at its turn; one draw at a time they would have to be found afresh after
// every value drawn, and draw_allowed takes sets made beforehand instead.
inline void draw_changes(vector_path path, random_generator& random, std::span<const int> places,
                         const std::uint16_t* sets, std::span<std::uint8_t> out) noexcept {
  std::uint32_t state = random.state();
  vector_draws::change_runs(path, state, places.data(), sets, out.data(),
                            static_cast<int>(places.size()));
  random.seed_random(state);
}

}  // namespace stackgep
