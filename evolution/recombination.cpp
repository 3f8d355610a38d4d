#include "evolution/recombination.hpp"

#include "evolution/transposition.hpp"
#include "platform/short_copies.hpp"

namespace stackgep {

namespace {

// The partners of `pairs` pairs, drawn as distinct chromosomes: entries 2k
// and 2k + 1 form pair k. Every row takes part in at most one pair, so the
// exchanges can be made in place without one pair seeing another's result.
std::span<const int> draw_partners(draw_stream& draws, const experiment& e, int pairs,
                                   breeding_areas& areas) noexcept {
  const std::span<int> partners(areas.chosen.data(), static_cast<std::size_t>(2 * pairs));
  draw_distinct_chromosomes(draws, e.population, partners);
  return partners;
}

}  // namespace

void recombine_one_point(draw_stream& draws, const experiment& e, population_codes codes,
                         breeding_areas& areas) noexcept {
  const std::span<const int> partners = draw_partners(draws, e, e.one_point_pairs, areas);
  for (int k = 0; k < e.one_point_pairs; ++k) {
    const int point = draws.between(1, e.chromosome_length - 1);
    stored_code* a =
        codes.data() + e.population_index(partners[2 * static_cast<std::size_t>(k)], 0, 0);
    stored_code* b =
        codes.data() + e.population_index(partners[2 * static_cast<std::size_t>(k) + 1], 0, 0);
    swap_short_runs<most_genes * most_gene_length>(a + point, b + point,
                                                   e.chromosome_length - point);
  }
}

void recombine_genes(draw_stream& draws, const experiment& e, population_codes codes,
                     breeding_areas& areas) noexcept {
  const std::span<const int> partners = draw_partners(draws, e, e.gene_recombination_pairs, areas);
  for (int k = 0; k < e.gene_recombination_pairs; ++k) {
    const int gene = draws.between(0, e.genes - 1);
    stored_code* a =
        codes.data() + e.population_index(partners[2 * static_cast<std::size_t>(k)], gene, 0);
    stored_code* b =
        codes.data() + e.population_index(partners[2 * static_cast<std::size_t>(k) + 1], gene, 0);
    swap_short_runs<most_gene_length>(a, b, e.gene_length);
  }
}

}  // namespace stackgep
