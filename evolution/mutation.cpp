#include "evolution/mutation.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "random/draw_runs.hpp"

namespace stackgep {

namespace {

// A mutation draws its code as random_between(0, 9) until it lies in the
// position's set, so every code must be a single digit.
static_assert(code_count <= 9, "codes are drawn modulo 10");

// The mutation without vectors, drawing one value at a time. Kept out of
// line: inlined into the pass loop, whose state fills the registers, the
// stretch loop below reloaded its area pointers from the stack on every
// point.
[[gnu::noinline]] void mutate_in_stretches(random_generator& random, const experiment& e,
                                           population_codes codes, breeding_areas& areas) noexcept {
  const int point_count = e.mutation_points;

  // Each position in turn draws in lowest..code_count (any code in a head, a
  // terminal in a tail) until the code differs from the one there at that
  // moment. The points are taken in stretches without a repeated position,
  // whose present codes are all known before the stretch starts; over a
  // stretch the draws form one run, each draw tested against its point's
  // allowed codes and an accepted one written to its position, moving on to
  // the next point.
  //
  // A position's mark is the number of the stretch that last took it: one
  // byte per position, so that looking up one position waits on no store but
  // one to the same position. The numbers go on from one breeding to the
  // next; when they run out, every mark is cleared and numbering starts
  // again. The areas are read through local pointers: a byte store may
  // change any memory as far as the compiler knows, and would otherwise make
  // it load every area's place again after each mark.
  const int* points = areas.points.data();
  int* places = areas.places.data();
  unsigned* allowed = areas.allowed.data();
  std::uint8_t* taken_in = areas.taken_in.data();
  const std::uint16_t* codes_of_position = areas.codes_of_position.data();
  stored_code* population = codes.data();
  std::uint8_t stretch = areas.last_stretch;
  int first = 0;
  while (first < point_count) {
    if (stretch == std::numeric_limits<std::uint8_t>::max()) {
      std::fill(areas.taken_in.begin(), areas.taken_in.end(), std::uint8_t{0});
      stretch = 0;
    }
    ++stretch;
    int end = first;
    for (; end < point_count; ++end) {
      const int x = points[end] - 1;
      if (taken_in[x] == stretch) {
        break;
      }
      taken_in[x] = stretch;
      places[end] = x;
      allowed[end] = other_than(codes_of_position[x], population[x]);
    }
    const auto stretch_length = static_cast<std::size_t>(end - first);
    draw_allowed(random, std::span<const unsigned>(allowed + first, stretch_length),
                 std::span<const int>(places + first, stretch_length), codes);
    first = end;
  }
  areas.last_stretch = stretch;
}

}  // namespace

void mutate_points(random_generator& random, const experiment& e, population_codes codes,
                   breeding_areas& areas) noexcept {
  random_run_between(random, 1, e.population_length, 0, areas.points);
  const vector_path path = vectors_in_use();
  if (path == vector_path::none) {
    mutate_in_stretches(random, e, codes, areas);
    return;
  }
  // With vectors the points form one run: each reads the code at its
  // position when its turn comes. The places are written through local
  // pointers and a count read once, so that the compiler makes this a vector
  // loop: through the areas, each store might change the count and the
  // areas' own pointers as far as it knows, and the loop took six
  // instructions a point.
  const int* points = areas.points.data();
  int* places = areas.places.data();
  const int point_count = e.mutation_points;
  for (int k = 0; k < point_count; ++k) {
    places[k] = points[k] - 1;
  }
  draw_changes(path, random, areas.places, areas.codes_of_position.data(), codes);
}

}  // namespace stackgep
