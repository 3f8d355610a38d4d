#include "driver/random.hpp"

#include <array>

namespace stackgep {

namespace {

// The reduction of a raw draw for upper bounds of one decimal magnitude: each
// modulus is applied, in order, only when the value reaches it.
struct magnitude_class {
  int largest_hi;
  std::array<int, 6> moduli;
  int modulus_count;
};

constexpr std::array<magnitude_class, 5> magnitude_classes = {{
    {9, {30000, 20000, 10000, 1000, 100, 10}, 6},
    {99, {30000, 20000, 10000, 1000, 100, 0}, 5},
    {999, {30000, 20000, 10000, 1000, 0, 0}, 4},
    {9999, {30000, 20000, 10000, 0, 0, 0}, 3},
    {32768, {0, 0, 0, 0, 0, 0}, 0},
}};

}  // namespace

int random_between(random_generator& random, int lo, int hi, int previous) noexcept {
  const magnitude_class* found = nullptr;
  for (const magnitude_class& candidate : magnitude_classes) {
    if (hi <= candidate.largest_hi) {
      found = &candidate;
      break;
    }
  }
  if (found == nullptr) {
    return previous;
  }
  for (;;) {
    int x = random.draw_rand();
    for (int m = 0; m < found->modulus_count; ++m) {
      const int modulus = found->moduli[m];
      if (x >= modulus) {
        x %= modulus;
      }
    }
    if (x >= lo && x <= hi) {
      return x;
    }
  }
}

}  // namespace stackgep
