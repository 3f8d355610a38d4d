#include "evolution/mutation.hpp"

#include <array>
#include <cstdint>

#include "random/draw_runs.hpp"

namespace stackgep {

namespace {

// A mutation draws its code as random_between(0, 9) until it lies in the
// position's set, so every code must be a single digit.
static_assert(code_count <= 9, "codes are drawn modulo 10");

// The codes each position of the population may take, one bit each: any code
// in a head, a terminal in a tail.
constexpr std::array<std::uint16_t, population_length> codes_of_position = [] {
  std::array<std::uint16_t, population_length> codes{};
  for (int x = 0; x < population_length; ++x) {
    const int lowest =
        (x % chromosome_length) % gene_length < head_length ? 1 : function_code_count + 1;
    codes[x] = static_cast<std::uint16_t>(((1u << (code_count + 1)) - 1) & ~((1u << lowest) - 1));
  }
  return codes;
}();

// The codes position x may take other than the present one.
unsigned allowed_codes(int x, int present) noexcept {
  const bool has_bit = present >= 0 && present <= code_count;
  return codes_of_position[x] & ~(static_cast<unsigned>(has_bit) << (present & 15));
}

}  // namespace

void mutate_points(random_generator& random, population_codes& codes) noexcept {
  std::array<int, mutation_points> points{};
  random_run_between(random, 1, population_length, 0, points);

  // Each position in turn draws in lowest..code_count (any code in a head, a
  // terminal in a tail) until the code differs from the one there at that
  // moment. The points are taken in stretches without a repeated position,
  // whose present codes are all known before the stretch starts; over a
  // stretch the draws form one run, each draw tested against its point's
  // allowed codes and an accepted one moving on to the next point.
  std::array<int, mutation_points> places{};
  std::array<unsigned, mutation_points> allowed{};
  std::array<int, mutation_points> drawn{};
  // A position's mark is the number of the stretch that last took it: one
  // byte per position, so that looking up one position waits on no store but
  // one to the same position.
  std::array<std::uint8_t, population_length> taken_in{};
  static_assert(mutation_points < 256, "a stretch's number fits a byte");
  std::uint8_t stretch = 0;
  int first = 0;
  while (first < mutation_points) {
    ++stretch;
    int end = first;
    for (; end < mutation_points; ++end) {
      const int x = points[end] - 1;
      if (taken_in[x] == stretch) {
        break;
      }
      taken_in[x] = stretch;
      places[end] = x;
      allowed[end] = allowed_codes(x, codes[x]);
    }
    const auto stretch_length = static_cast<std::size_t>(end - first);
    draw_allowed(random, std::span<const unsigned>(allowed.data() + first, stretch_length),
                 std::span<int>(drawn.data() + first, stretch_length));
    for (int n = first; n < end; ++n) {
      codes[places[n]] = drawn[n];
    }
    first = end;
  }
}

}  // namespace stackgep
