#include "evolution/transposition.hpp"

#include <algorithm>
#include <array>

namespace stackgep {

namespace {

using row_operator = void (*)(draw_stream&, const_chromosome_codes, chromosome_codes);

// The frame shared by the transpositions: every chosen chromosome, in draw
// order, makes all its draws and gets its new row from its old row. A new row
// reads only its own old row and the chosen rows are distinct, so rewriting
// them in place leaves what rebuilding the population from its old state would.
void transpose_chosen(draw_stream& draws, population_codes& codes,
                      row_operator transpose) noexcept {
  std::array<int, transposed_chromosomes> chosen{};
  draw_distinct_chromosomes(draws, chosen);
  for (const int c : chosen) {
    const chromosome_codes row(codes.data() + population_index(c, 0, 0), chromosome_length);
    std::array<int, chromosome_length> old{};
    std::copy(row.begin(), row.end(), old.begin());
    transpose(draws, old, row);
  }
}

// Writes `inserted` at gene position `at` of gene g and moves the rest of the
// old head right by its length; the last symbols of the head drop out.
void insert_into_head(const_chromosome_codes old_row, chromosome_codes new_row, int gene, int at,
                      std::span<const int> inserted) noexcept {
  const int head_end = gene * gene_length + head_length;
  const int length = static_cast<int>(inserted.size());
  std::copy(old_row.begin(), old_row.end(), new_row.begin());
  std::copy(inserted.begin(), inserted.end(), new_row.begin() + at);
  std::copy(old_row.begin() + at, old_row.begin() + head_end - length,
            new_row.begin() + at + length);
}

bool is_function_code(int code) noexcept {
  return code >= 1 && code <= function_code_count;
}

// A transposon length chosen by a draw of 1..transposon_length_choices.
int draw_length(draw_stream& draws, const transposon_lengths& lengths) noexcept {
  return lengths[static_cast<std::size_t>(draws.between(1, transposon_length_choices) - 1)];
}

}  // namespace

void draw_distinct_chromosomes(draw_stream& draws, std::span<int> chosen) noexcept {
  // The draws of random_between(0, population_size - 1) one after another; an
  // index already chosen is passed over. The stream takes them as bits of
  // one word, which settings/classic.hpp keeps the population size within.
  draws.distinct(population_size - 1, chosen);
}

void transpose_root_insertion_row(draw_stream& draws, const_chromosome_codes old_row,
                                  chromosome_codes new_row) noexcept {
  const int gene = draws.between(0, gene_count - 1);
  const int root = gene * gene_length;
  const int start = draws.between(root + 1, root + 2);
  int transposon = -1;
  for (int p = start; p <= root + 2; ++p) {
    if (is_function_code(old_row[p])) {
      transposon = p;
      break;
    }
  }
  if (transposon < 0) {
    std::copy(old_row.begin(), old_row.end(), new_row.begin());
    return;
  }
  const int length = draw_length(draws, root_transposon_lengths);
  insert_into_head(old_row, new_row, gene, root,
                   std::span<const int>(old_row.data() + transposon, length));
}

void transpose_insertion_row(draw_stream& draws, const_chromosome_codes old_row,
                             chromosome_codes new_row) noexcept {
  const int gene = draws.between(0, gene_count - 1);
  const int source = draws.between(0, chromosome_length - 2);
  const int root = gene * gene_length;
  const int target = draws.between(root + 1, root + 2);
  const int length = draw_length(draws, insertion_transposon_lengths);
  insert_into_head(old_row, new_row, gene, target,
                   std::span<const int>(old_row.data() + source, length));
}

void transpose_gene_row(draw_stream& draws, const_chromosome_codes old_row,
                        chromosome_codes new_row) noexcept {
  const int moved = draws.between(1, gene_count - 1);
  std::copy(old_row.begin(), old_row.end(), new_row.begin());
  std::copy_n(old_row.begin() + moved * gene_length, gene_length, new_row.begin());
  std::copy_n(old_row.begin(), moved * gene_length, new_row.begin() + gene_length);
}

void transpose_root_insertion(draw_stream& draws, population_codes& codes) noexcept {
  transpose_chosen(draws, codes, transpose_root_insertion_row);
}

void transpose_insertion(draw_stream& draws, population_codes& codes) noexcept {
  transpose_chosen(draws, codes, transpose_insertion_row);
}

void transpose_gene(draw_stream& draws, population_codes& codes) noexcept {
  transpose_chosen(draws, codes, transpose_gene_row);
}

}  // namespace stackgep
