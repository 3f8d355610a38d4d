// The three transpositions (root insertion, insertion, gene) and the drawing
// of distinct chromosomes that they and the recombinations share. Each makes
// single draws of different kinds, so each runs on a stream of draws and is
// handed only the stream.
#pragma once

#include <span>

#include "chromosome/population.hpp"
#include "random/draw_stream.hpp"

namespace stackgep {

using chromosome_codes = std::span<int, chromosome_length>;
using const_chromosome_codes = std::span<const int, chromosome_length>;

// Fills `chosen` with distinct chromosome indices in the order drawn; a
// repeated draw is dropped but still consumed.
void draw_distinct_chromosomes(draw_stream& draws, std::span<int> chosen) noexcept;

// Root insertion of one chromosome: the first function at gene position 1 or
// 2 (from a drawn start) becomes the gene's root and the head moves right.
// Without a function there the row stays as it was and no length is drawn.
void transpose_root_insertion_row(draw_stream& draws, const_chromosome_codes old_row,
                                  chromosome_codes new_row) noexcept;

// Insertion of one chromosome: a symbol from anywhere but the chromosome's
// last position is inserted at gene position 1 or 2 of a drawn gene; the head
// moves right.
void transpose_insertion_row(draw_stream& draws, const_chromosome_codes old_row,
                             chromosome_codes new_row) noexcept;

// Gene transposition of one chromosome: a gene other than the first moves to
// the front.
void transpose_gene_row(draw_stream& draws, const_chromosome_codes old_row,
                        chromosome_codes new_row) noexcept;

// Each operator draws transposed_chromosomes distinct chromosomes and rebuilds
// them from the population as it was when the operator began.
void transpose_root_insertion(draw_stream& draws, population_codes& codes) noexcept;
void transpose_insertion(draw_stream& draws, population_codes& codes) noexcept;
void transpose_gene(draw_stream& draws, population_codes& codes) noexcept;

}  // namespace stackgep
