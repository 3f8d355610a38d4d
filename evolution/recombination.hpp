// Recombination: one-point crossover of one pair and gene exchange between
// pairs. Both make single draws of different kinds, so each runs on a stream
// of draws and is handed only the stream.
#pragma once

#include "chromosome/population.hpp"
#include "random/draw_stream.hpp"

namespace stackgep {

// Two distinct chromosomes exchange every position from a drawn point
// 1..chromosome_length - 1 on.
void recombine_one_point(draw_stream& draws, population_codes& codes) noexcept;

// 2 x gene_recombination_pairs distinct chromosomes, drawn before any gene,
// form the pairs; each pair exchanges one drawn gene.
void recombine_genes(draw_stream& draws, population_codes& codes) noexcept;

}  // namespace stackgep
