#include "evolution/mutation.hpp"

#include <array>

namespace stackgep {

void mutate_points(random_generator& random, population_store& population) noexcept {
  std::array<int, mutation_points> points{};
  random_run_between(random, 1, population_length, 0, points);
  for (const int point : points) {
    const int x = point - 1;
    const bool in_head = (x % chromosome_length) % gene_length < head_length;
    const int lowest = in_head ? 1 : function_code_count + 1;
    int& code = population.codes[x];
    // Drawing in lowest..8 until the symbol differs from the present one, as
    // one test on each raw draw: a draw outside the range and a draw of the
    // present symbol are both passed over.
    const int present = code;
    const int mutated = random.draw_first(
        [](int r) { return reduce_draw(r, symbol_count); },
        [lowest, present](int r) { return r >= lowest && r <= symbol_count && r != present; });
    code = mutated;
  }
}

}  // namespace stackgep
