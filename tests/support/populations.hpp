// Populations and scores made to order for tests of the phases that read them.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "chromosome/population.hpp"
#include "evaluation/scoring.hpp"
#include "settings/experiment.hpp"

namespace stackgep::testing {

// Scores as scoring leaves them for these fitness values: entered in index
// order, so the best is the last of the highest.
fitness_scores scores_of(const std::vector<double>& fitness_values);

// Writes gene_of(g), a gene's symbols, into every gene g of the population
// (g = experiment::gene_index(chromosome, gene)).
void set_genes(population_store& population, const experiment& e,
               const std::function<std::string_view(int g)>& gene_of);

}  // namespace stackgep::testing
