// Recombination: one-point crossover and gene exchange between pairs of
// distinct chromosomes. Both make single draws of different kinds, so each
// runs on a stream of draws and is handed only the stream.
#pragma once

#include "chromosome/population.hpp"
#include "evolution/breeding_areas.hpp"
#include "random/draw_stream.hpp"

namespace stackgep {

// 2 x one_point_pairs distinct chromosomes, drawn before any point, form the
// pairs; each pair exchanges every position from a drawn point
// 1..chromosome_length - 1 on.
void recombine_one_point(draw_stream& draws, const experiment& e, population_codes codes,
                         breeding_areas& areas) noexcept;

// 2 x gene_recombination_pairs distinct chromosomes, drawn before any gene,
// form the pairs; each pair exchanges one drawn gene.
void recombine_genes(draw_stream& draws, const experiment& e, population_codes codes,
                     breeding_areas& areas) noexcept;

}  // namespace stackgep
