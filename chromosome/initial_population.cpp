#include "chromosome/initial_population.hpp"

#include <vector>

#include "random/draw_runs.hpp"

namespace stackgep {

void draw_population_codes(random_generator& random, const experiment& e, population_codes codes) {
  // One block is as many gene rows as the population has chromosomes: gene
  // slot Pb + r (P the population size), that is gene (Pb + r) mod G of
  // chromosome (Pb + r) div G, G genes to a chromosome.
  const int block_rows = e.population;
  const int head_draws = block_rows * (e.head - 1);
  const int tail_draws = block_rows * e.tail;
  // Each stretch of same-range draws taken as one run: the roots, then the
  // rest of the heads row by row, then the tails row by row. Every range
  // draws, so the previous value of a draw never matters.
  std::vector<int> drawn(static_cast<std::size_t>(block_rows + head_draws + tail_draws));
  const std::span<int> roots(drawn.data(), static_cast<std::size_t>(block_rows));
  const std::span<int> heads(drawn.data() + block_rows, static_cast<std::size_t>(head_draws));
  const std::span<int> tails(drawn.data() + block_rows + head_draws,
                             static_cast<std::size_t>(tail_draws));
  for (int block = 0; block < e.genes; ++block) {
    random_run_between(random, 1, function_code_count, 0, roots);
    random_run_between(random, 1, code_count, 0, heads);
    random_run_between(random, function_code_count + 1, code_count, 0, tails);
    stored_code* out = codes.data() + block * block_rows * e.gene_length;
    for (int row = 0; row < block_rows; ++row) {
      stored_code* gene = out + row * e.gene_length;
      gene[0] = static_cast<stored_code>(roots[row]);
      for (int p = 1; p < e.head; ++p) {
        gene[p] = static_cast<stored_code>(heads[row * (e.head - 1) + p - 1]);
      }
      for (int p = e.head; p < e.gene_length; ++p) {
        gene[p] = static_cast<stored_code>(tails[row * e.tail + p - e.head]);
      }
    }
  }
}

void draw_population(random_generator& random, const experiment& e, population_store& population) {
  population.change_codes(
      [&random, &e](population_codes codes) { draw_population_codes(random, e, codes); });
}

}  // namespace stackgep
