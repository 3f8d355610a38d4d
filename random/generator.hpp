// The program's one pseudo-random generator and its ranged draw. Every random
// decision of a program start goes through one generator object, passed by
// reference, so the order of draws alone decides an evolution.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "platform/wide_vectors.hpp"
#include "random/vector_draws.hpp"

namespace stackgep {

class random_generator {
 public:
  static constexpr std::uint32_t multiplier = 214013u;
  static constexpr std::uint32_t increment = 2531011u;
  // Draws looked at together by draw_first and draw_until.
  static constexpr int lookahead = 8;

  explicit random_generator(std::uint32_t seed = 0) noexcept : state_(seed) {}

  // The state k draws after s is multiply[k] * s + add[k], modulo 2^32, for
  // k = 0..Count.
  template <int Count>
  struct jump_table {
    std::array<std::uint32_t, Count + 1> multiply{};
    std::array<std::uint32_t, Count + 1> add{};
  };

  template <int Count>
  [[nodiscard]] static constexpr jump_table<Count> jumps_ahead() noexcept {
    jump_table<Count> table;
    table.multiply[0] = 1u;
    table.add[0] = 0u;
    for (int k = 1; k <= Count; ++k) {
      table.multiply[k] = table.multiply[k - 1] * multiplier;
      table.add[k] = table.add[k - 1] * multiplier + increment;
    }
    return table;
  }

  void seed_random(std::uint32_t seed) noexcept { state_ = seed; }

  // A 15-bit value 0..32767 from a 32-bit linear congruential step.
  int draw_rand() noexcept {
    state_ = state_ * multiplier + increment;
    return value_of(state_);
  }

  [[nodiscard]] std::uint32_t state() const noexcept { return state_; }

  // Draws until `accept` holds for `reduce` of a raw draw and returns that
  // reduced value, exactly as calling draw_rand in a loop would: the generator
  // ends right after the accepted draw. The coming draws are computed eight at
  // a time from the current state, so a test that often fails costs no
  // mispredicted branch per draw; the draws after the accepted one are only
  // looked at, never consumed.
  template <typename Reduce, typename Accept>
  int draw_first(Reduce reduce, Accept accept) noexcept {
    for (;;) {
      const std::array<std::uint32_t, lookahead> states = states_ahead();
      std::array<int, lookahead> values{};
      unsigned accepted = 0;
      for (int k = 0; k < lookahead; ++k) {
        values[k] = reduce(value_of(states[k]));
        accepted |= static_cast<unsigned>(accept(values[k])) << k;
      }
      if (accepted != 0) {
        const int first = std::countr_zero(accepted);
        state_ = states[first];
        return values[first];
      }
      state_ = states[lookahead - 1];
    }
  }

  // Hands raw draws, each cut down by `reduce`, to `take` one after another
  // until `take` says that the draw just handed over was the last, exactly as
  // calling draw_rand in a loop would: the generator ends right after that
  // draw. The coming draws are computed eight at a time from the current
  // state, each independently of the others, so only `take` itself is done in
  // order.
  template <typename Reduce, typename Take>
  void draw_until(Reduce reduce, Take take) noexcept {
    for (;;) {
      const std::array<std::uint32_t, lookahead> states = states_ahead();
      std::array<int, lookahead> values{};
      for (int k = 0; k < lookahead; ++k) {
        values[k] = reduce(value_of(states[k]));
      }
      for (int k = 0; k < lookahead; ++k) {
        if (take(values[k])) {
          state_ = states[k];
          return;
        }
      }
      state_ = states[lookahead - 1];
    }
  }

 private:
  static constexpr int value_of(std::uint32_t state) noexcept {
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }

  // The states after each of the coming eight draws, each computed from the
  // current state alone.
  [[nodiscard]] std::array<std::uint32_t, lookahead> states_ahead() const noexcept {
    static constexpr jump_table<lookahead> jumps = jumps_ahead<lookahead>();
    std::array<std::uint32_t, lookahead> states{};
    for (int k = 0; k < lookahead; ++k) {
      states[k] = jumps.multiply[k + 1] * state_ + jumps.add[k + 1];
    }
    return states;
  }

  std::uint32_t state_;
};

// Upper bounds above this draw nothing.
inline constexpr int largest_drawn_bound = 32768;

// How many values a raw draw is cut down to for upper bound `hi`: 10 for hi
// up to 9 (negative bounds included), 100 up to 99, 1000 up to 999, 10000 up
// to 9999, and all 32768 raw values up to 32768.
[[nodiscard]] constexpr int magnitude_of(int hi) noexcept {
  return hi <= 9 ? 10 : hi <= 99 ? 100 : hi <= 999 ? 1000 : hi <= 9999 ? 10000 : 32768;
}

// A raw draw cut down to the decimal magnitude of `hi`. This is the value that
// reducing by 30000, 20000, 10000, 1000, 100 and 10 in turn, each only when
// reached and as far as the magnitude goes, leaves: every one of those moduli
// is a multiple of the last one applied.
[[nodiscard]] constexpr int reduce_draw(int x, int hi) noexcept {
  return x % magnitude_of(hi);
}

// A value in lo..hi, found by cutting raw draws down to the decimal magnitude
// of hi and throwing away those outside the range (every rejected draw still
// advances the generator). For hi above 32768 nothing is drawn and `previous`
// comes back unchanged. The range must hold a value that the magnitude class
// can produce, or the draw never ends. Defined here so that callers with a
// constant upper bound get a constant reduction.
inline int random_between(random_generator& random, int lo, int hi, int previous) noexcept {
  if (hi > largest_drawn_bound) {
    return previous;
  }
  // When fewer than half of the raw draws land in the range, the draws are
  // looked at sixteen or eight at a time (with vectors, or eight without);
  // otherwise one by one.
  const int magnitude = magnitude_of(hi);
  const int reachable = (hi < magnitude ? hi : magnitude - 1) - (lo > 0 ? lo : 0) + 1;
  if (2 * reachable < magnitude) {
    if (const vector_path path = vectors_in_use(); path != vector_path::none && lo <= hi) {
      std::uint32_t state = random.state();
      int x = previous;
      vector_draws::run_between(path, state, magnitude, lo, hi, &x, 1);
      random.seed_random(state);
      return x;
    }
    return random.draw_first([hi](int x) { return reduce_draw(x, hi); },
                             [lo, hi](int x) { return x >= lo && x <= hi; });
  }
  for (;;) {
    const int x = reduce_draw(random.draw_rand(), hi);
    if (x >= lo && x <= hi) {
      return x;
    }
  }
}

}  // namespace stackgep
