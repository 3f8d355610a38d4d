// The program's one pseudo-random generator and its ranged draw. Every random
// decision of a program start goes through one generator object, passed by
// reference, so the order of draws alone decides an evolution.
#pragma once

#include <cstdint>

namespace stackgep {

class random_generator {
 public:
  explicit random_generator(std::uint32_t seed = 0) noexcept : state_(seed) {}

  void seed_random(std::uint32_t seed) noexcept { state_ = seed; }

  // A 15-bit value 0..32767 from a 32-bit linear congruential step.
  int draw_rand() noexcept {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

  [[nodiscard]] std::uint32_t state() const noexcept { return state_; }

 private:
  std::uint32_t state_;
};

// Upper bounds above this draw nothing.
inline constexpr int largest_drawn_bound = 32768;

// A raw draw cut down to the decimal magnitude of `hi`: the last digit for hi
// up to 9 (negative bounds included), the last two digits up to 99, three up
// to 999, four up to 9999, and the raw draw itself up to 32768. This is the
// value that reducing by 30000, 20000, 10000, 1000, 100 and 10 in turn, each
// only when reached, leaves: every one of those moduli is a multiple of the
// last one applied.
[[nodiscard]] constexpr int reduce_draw(int x, int hi) noexcept {
  if (hi <= 9) {
    return x % 10;
  }
  if (hi <= 99) {
    return x % 100;
  }
  if (hi <= 999) {
    return x % 1000;
  }
  if (hi <= 9999) {
    return x % 10000;
  }
  return x;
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
  for (;;) {
    const int x = reduce_draw(random.draw_rand(), hi);
    if (x >= lo && x <= hi) {
      return x;
    }
  }
}

}  // namespace stackgep
