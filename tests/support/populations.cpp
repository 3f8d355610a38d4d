/*
 * Turns plain fitness values into scores and gene texts into stored codes, so that a test can hand
 * a phase an exact starting state. Both helpers write in ascending index order.
 */
#include "support/populations.hpp"

#include <gtest/gtest.h>

#include <cstddef>

#include "chromosome/alphabet.hpp"

namespace stackgep::testing {

fitness_scores scores_of(const std::vector<double>& fitness_values) {
  fitness_scores scores;
  scores.fitness_values.resize(fitness_values.size());
  // The vector already has its final size here, and the values are entered only after this call.
  start_scores(scores);
  for (std::size_t k = 0; k < fitness_values.size(); ++k) {
    enter_fitness(scores, static_cast<int>(k), fitness_values[k]);
  }
  return scores;
}

void set_genes(population_store& population, const experiment& e,
               const std::function<std::string_view(int g)>& gene_of) {
  population.change_codes([&e, &gene_of](population_codes codes) {
    for (int i = 0; i < e.population; ++i) {
      for (int j = 0; j < e.genes; ++j) {
        const std::string_view gene = gene_of(e.gene_index(i, j));
        // A failed assertion returns from the lambda alone: genes written before it stay, and the
        // caller of set_genes goes on.
        ASSERT_EQ(static_cast<int>(gene.size()), e.gene_length) << gene;
        for (int p = 0; p < e.gene_length; ++p) {
          int code = 0;
          ASSERT_TRUE(code_of_symbol(gene[p], code)) << gene;
          codes[e.population_index(i, j, p)] = static_cast<stored_code>(code);
        }
      }
    }
  });
}

}  // namespace stackgep::testing
