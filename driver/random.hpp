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

// A value in lo..hi, found by cutting raw draws down to the decimal magnitude
// of hi and throwing away those outside the range (every rejected draw still
// advances the generator). For hi above 32768 nothing is drawn and `previous`
// comes back unchanged. The range must hold a value that the magnitude class
// can produce, or the draw never ends.
int random_between(random_generator& random, int lo, int hi, int previous) noexcept;

}  // namespace stackgep
