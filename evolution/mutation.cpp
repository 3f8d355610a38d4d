#include "evolution/mutation.hpp"

#include <array>

namespace stackgep {

void mutate_points(random_generator& random, population_store& population) noexcept {
  std::array<int, mutation_points> points{};
  int previous = 0;
  for (int& point : points) {
    point = random_between(random, 1, population_length, previous);
    previous = point;
  }
  for (const int point : points) {
    const int x = point - 1;
    const bool in_head = (x % chromosome_length) % gene_length < head_length;
    const int lowest = in_head ? 1 : function_code_count + 1;
    int& code = population.codes[x];
    int mutated = 0;
    do {
      mutated = random_between(random, lowest, symbol_count, 0);
    } while (mutated == code);
    code = mutated;
  }
}

}  // namespace stackgep
