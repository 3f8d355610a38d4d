// Recombination: one-point crossover of one pair and gene exchange between
// ten pairs.
#pragma once

#include "chromosome/symbols.hpp"
#include "random/draw_stream.hpp"
#include "random/generator.hpp"

namespace stackgep {

inline constexpr int gene_recombination_pairs = 10;

// Two distinct chromosomes exchange every position from a drawn point 1..26 on.
void recombine_one_point(draw_stream& draws, population_store& population) noexcept;
void recombine_one_point(random_generator& random, population_store& population) noexcept;

// Twenty distinct chromosomes, drawn before any gene, form ten pairs; each pair
// exchanges one drawn gene.
void recombine_genes(draw_stream& draws, population_store& population) noexcept;
void recombine_genes(random_generator& random, population_store& population) noexcept;

}  // namespace stackgep
