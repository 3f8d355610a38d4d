#include "chromosome/initial_population.hpp"

#include <array>

#include "random/draw_runs.hpp"

namespace stackgep {

namespace {

// One block is as many gene rows as the population has chromosomes: gene slot
// Pb + r (P the population size), that is gene (Pb + r) mod 3 of chromosome
// (Pb + r) div 3.
constexpr int block_rows = population_size;
constexpr int block_length = block_rows * gene_length;

}  // namespace

void draw_population_codes(random_generator& random, population_codes& codes) noexcept {
  for (int block = 0; block < gene_count; ++block) {
    // Each stretch of same-range draws taken as one run: the roots, then the
    // rest of the heads row by row, then the tails row by row. Every range
    // draws, so the previous value of a draw never matters.
    std::array<int, block_rows> roots{};
    std::array<int, block_rows*(head_length - 1)> heads{};
    std::array<int, block_rows * tail_length> tails{};
    random_run_between(random, 1, function_code_count, 0, roots);
    random_run_between(random, 1, code_count, 0, heads);
    random_run_between(random, function_code_count + 1, code_count, 0, tails);
    int* out = codes.data() + block * block_length;
    for (int row = 0; row < block_rows; ++row) {
      out[row * gene_length] = roots[row];
      for (int p = 1; p < head_length; ++p) {
        out[row * gene_length + p] = heads[row * (head_length - 1) + p - 1];
      }
      for (int p = head_length; p < gene_length; ++p) {
        out[row * gene_length + p] = tails[row * tail_length + p - head_length];
      }
    }
  }
}

void draw_population(random_generator& random, population_store& population) {
  population.change_codes(
      [&random](population_codes& codes) { draw_population_codes(random, codes); });
}

}  // namespace stackgep
