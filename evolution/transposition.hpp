// The three transpositions (root insertion, insertion, gene) and the drawing
// of distinct chromosomes that they and the recombinations share.
#pragma once

#include <array>
#include <span>

#include "chromosome/symbols.hpp"
#include "random/draw_stream.hpp"
#include "random/generator.hpp"

namespace stackgep {

inline constexpr int transposed_chromosomes = 3;
// Transposon lengths selected by a length draw of 1..3; every entry is 1.
inline constexpr std::array<int, 3> ris_lengths = {1, 1, 1};
inline constexpr std::array<int, 3> is_lengths = {1, 1, 1};

using chromosome_codes = std::span<int, chromosome_length>;
using const_chromosome_codes = std::span<const int, chromosome_length>;

// Fills `chosen` with distinct chromosome indices 0..29 in the order drawn; a
// repeated draw is dropped but still consumed.
void draw_distinct_chromosomes(draw_stream& draws, std::span<int> chosen) noexcept;
void draw_distinct_chromosomes(random_generator& random, std::span<int> chosen) noexcept;

// Root insertion of one chromosome: the first function at gene position 1 or
// 2 (from a drawn start) becomes the gene's root and the head moves right.
// Without a function there the row stays as it was and no length is drawn.
void transpose_root_insertion_row(draw_stream& draws, const_chromosome_codes old_row,
                                  chromosome_codes new_row) noexcept;
void transpose_root_insertion_row(random_generator& random, const_chromosome_codes old_row,
                                  chromosome_codes new_row) noexcept;

// Insertion of one chromosome: a symbol from anywhere in positions 0..25 is
// inserted at gene position 1 or 2 of a drawn gene; the head moves right.
void transpose_insertion_row(draw_stream& draws, const_chromosome_codes old_row,
                             chromosome_codes new_row) noexcept;
void transpose_insertion_row(random_generator& random, const_chromosome_codes old_row,
                             chromosome_codes new_row) noexcept;

// Gene transposition of one chromosome: gene 1 or 2 moves to the front.
void transpose_gene_row(draw_stream& draws, const_chromosome_codes old_row,
                        chromosome_codes new_row) noexcept;
void transpose_gene_row(random_generator& random, const_chromosome_codes old_row,
                        chromosome_codes new_row) noexcept;

// Each operator draws three distinct chromosomes and rebuilds them from the
// population as it was when the operator began.
void transpose_root_insertion(draw_stream& draws, population_store& population) noexcept;
void transpose_insertion(draw_stream& draws, population_store& population) noexcept;
void transpose_gene(draw_stream& draws, population_store& population) noexcept;
void transpose_root_insertion(random_generator& random, population_store& population) noexcept;
void transpose_insertion(random_generator& random, population_store& population) noexcept;
void transpose_gene(random_generator& random, population_store& population) noexcept;

}  // namespace stackgep
