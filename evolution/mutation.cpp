#include "evolution/mutation.hpp"

#include <array>

namespace stackgep {

void mutate_points(random_generator& random, population_store& population) noexcept {
  std::array<int, mutation_points> points{};
  random_run_between(random, 1, population_length, 0, points);
  // Each position with the lowest code it may take: any code in a head, a
  // terminal in a tail. One entry more than the points, so that reading the
  // entry after the last point is harmless.
  std::array<int, mutation_points + 1> places{};
  std::array<int, mutation_points + 1> lowest{};
  for (int j = 0; j < mutation_points; ++j) {
    const int x = points[j] - 1;
    places[j] = x;
    lowest[j] = (x % chromosome_length) % gene_length < head_length ? 1 : function_code_count + 1;
  }
  places[mutation_points] = places[mutation_points - 1];
  lowest[mutation_points] = lowest[mutation_points - 1];
  // For each position in turn, draws in lowest..8 until the code differs from
  // the one there at that moment. Taken as one run of raw draws: a draw out
  // of range or of the present code is passed over, and an accepted one is
  // written and moves on to the next position, without a branch either way.
  int j = 0;
  random.draw_until([](int r) { return reduce_draw(r, symbol_count); },
                    [&j, &places, &lowest, &population](int r) {
                      int& code = population.codes[places[j]];
                      const int present = code;
                      const int accepted =
                          as_data(static_cast<unsigned>(r - lowest[j]) <=
                                      static_cast<unsigned>(symbol_count - lowest[j]) &&
                                  r != present);
                      code = present + (r - present) * accepted;
                      j += accepted;
                      return j == mutation_points;
                    });
}

}  // namespace stackgep
