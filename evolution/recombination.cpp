#include "evolution/recombination.hpp"

#include <algorithm>
#include <array>

#include "evolution/transposition.hpp"

namespace stackgep {

void recombine_one_point(draw_stream& draws, population_codes& codes) noexcept {
  std::array<int, 2> pair{};
  draw_distinct_chromosomes(draws, pair);
  // The two rows are distinct, so exchanging in place reads each of them as it
  // was when the operator began.
  const int point = draws.between(1, chromosome_length - 1);
  int* a = codes.data() + population_index(pair[0], 0, 0);
  int* b = codes.data() + population_index(pair[1], 0, 0);
  std::swap_ranges(a + point, a + chromosome_length, b + point);
}

void recombine_genes(draw_stream& draws, population_codes& codes) noexcept {
  std::array<int, 2 * gene_recombination_pairs> partners{};
  draw_distinct_chromosomes(draws, partners);
  // Every row takes part in at most one pair, so the exchanges can be made in
  // place without one pair seeing another's result.
  for (int k = 0; k < gene_recombination_pairs; ++k) {
    const int gene = draws.between(0, gene_count - 1);
    int* a = codes.data() + population_index(partners[2 * k], gene, 0);
    int* b = codes.data() + population_index(partners[2 * k + 1], gene, 0);
    std::swap_ranges(a, a + gene_length, b);
  }
}

}  // namespace stackgep
