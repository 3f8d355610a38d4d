// The three transpositions (root insertion, insertion, gene) and the drawing
// of distinct chromosomes that they and the recombinations share. Each makes
// single draws of different kinds, so each runs on a stream of draws and is
// handed only the stream.
#pragma once

#include <span>

#include "chromosome/population.hpp"
#include "evolution/breeding_areas.hpp"
#include "random/draw_stream.hpp"

namespace stackgep {

using chromosome_codes = std::span<stored_code>;
using const_chromosome_codes = std::span<const stored_code>;

// Fills `chosen` with distinct chromosome indices 0..population - 1 in the
// order drawn; a repeated draw is dropped but still consumed.
void draw_distinct_chromosomes(draw_stream& draws, int population, std::span<int> chosen) noexcept;

// Root insertion of one chromosome: in a drawn gene, the first function from
// a drawn gene position 1..insertion_last on (to insertion_last) becomes the
// gene's root with a transposon of a drawn length, and the head moves right.
// Without a function there the row stays as it was and no length is drawn.
void transpose_root_insertion_row(draw_stream& draws, const experiment& e,
                                  const_chromosome_codes old_row,
                                  chromosome_codes new_row) noexcept;

// Insertion of one chromosome: a transposon of a drawn length from a drawn
// position 0..insertion_source_last of the chromosome is inserted at a drawn
// gene position 1..insertion_last of a drawn gene; the head moves right.
void transpose_insertion_row(draw_stream& draws, const experiment& e,
                             const_chromosome_codes old_row, chromosome_codes new_row) noexcept;

// Gene transposition of one chromosome: a gene other than the first moves to
// the front.
void transpose_gene_row(draw_stream& draws, const experiment& e, const_chromosome_codes old_row,
                        chromosome_codes new_row) noexcept;

// Each operator draws its number of distinct chromosomes (ris_chromosomes,
// is_chromosomes, gene_transposition_chromosomes) and rebuilds them from the
// population as it was when the operator began.
void transpose_root_insertion(draw_stream& draws, const experiment& e, population_codes codes,
                              breeding_areas& areas) noexcept;
void transpose_insertion(draw_stream& draws, const experiment& e, population_codes codes,
                         breeding_areas& areas) noexcept;
void transpose_gene(draw_stream& draws, const experiment& e, population_codes codes,
                    breeding_areas& areas) noexcept;

}  // namespace stackgep
