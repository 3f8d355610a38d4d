#include "evolution/transposition.hpp"

#include <algorithm>

#include "platform/short_copies.hpp"

namespace stackgep {

namespace {

using row_operator = void (*)(draw_stream&, const experiment&, const_chromosome_codes,
                              chromosome_codes);

// The frame shared by the transpositions: every chosen chromosome, in draw
// order, makes all its draws and gets its new row from its old row. A new row
// reads only its own old row and the chosen rows are distinct, so rewriting
// them in place leaves what rebuilding the population from its old state would.
void transpose_chosen(draw_stream& draws, const experiment& e, population_codes codes,
                      breeding_areas& areas, int count, row_operator transpose) noexcept {
  const std::span<int> chosen(areas.chosen.data(), static_cast<std::size_t>(count));
  draw_distinct_chromosomes(draws, e.population, chosen);
  const auto length = static_cast<std::size_t>(e.chromosome_length);
  for (const int c : chosen) {
    const chromosome_codes row = codes.subspan(static_cast<std::size_t>(c) * length, length);
    copy_short_run(row.data(), areas.old_row.data(), e.chromosome_length);
    transpose(draws, e, areas.old_row, row);
  }
}

// Writes `inserted` at gene position `at` of gene g and moves the rest of the
// old head right by its length; the last symbols of the head drop out. A
// transposon longer than the head from `at` on is cut at the head's end.
// The old row is a copy apart from the new one, so no copy overlaps another
// (and none of these few codes goes through the library's memmove).
void insert_into_head(const_chromosome_codes old_row, chromosome_codes new_row, int head_end,
                      int at, const_chromosome_codes inserted) noexcept {
  const int length = std::min(static_cast<int>(inserted.size()), head_end - at);
  copy_short_run(old_row.data(), new_row.data(), static_cast<int>(old_row.size()));
  copy_short_run(inserted.data(), new_row.data() + at, length);
  copy_short_run(old_row.data() + at, new_row.data() + at + length, head_end - length - at);
}

bool is_function_code(int code) noexcept {
  return code >= 1 && code <= function_code_count;
}

// A transposon length chosen by a draw of 1..(number of lengths).
int draw_length(draw_stream& draws, const std::vector<int>& lengths) noexcept {
  return lengths[static_cast<std::size_t>(draws.between(1, static_cast<int>(lengths.size())) - 1)];
}

}  // namespace

void draw_distinct_chromosomes(draw_stream& draws, int population, std::span<int> chosen) noexcept {
  // The draws of random_between(0, population - 1) one after another; an
  // index already chosen is passed over.
  draws.distinct(population - 1, chosen);
}

void transpose_root_insertion_row(draw_stream& draws, const experiment& e,
                                  const_chromosome_codes old_row,
                                  chromosome_codes new_row) noexcept {
  const int gene = draws.between(0, e.genes - 1);
  const int root = gene * e.gene_length;
  const int last = root + e.insertion_last;
  const int start = draws.between(root + 1, last);
  int transposon = -1;
  for (int p = start; p <= last; ++p) {
    if (is_function_code(old_row[static_cast<std::size_t>(p)])) {
      transposon = p;
      break;
    }
  }
  if (transposon < 0) {
    copy_short_run(old_row.data(), new_row.data(), static_cast<int>(old_row.size()));
    return;
  }
  const int length = draw_length(draws, e.ris_lengths);
  insert_into_head(
      old_row, new_row, root + e.head, root,
      old_row.subspan(static_cast<std::size_t>(transposon), static_cast<std::size_t>(length)));
}

void transpose_insertion_row(draw_stream& draws, const experiment& e,
                             const_chromosome_codes old_row, chromosome_codes new_row) noexcept {
  const int gene = draws.between(0, e.genes - 1);
  const int source = draws.between(0, e.insertion_source_last);
  const int root = gene * e.gene_length;
  const int target = draws.between(root + 1, root + e.insertion_last);
  const int length = draw_length(draws, e.is_lengths);
  insert_into_head(
      old_row, new_row, root + e.head, target,
      old_row.subspan(static_cast<std::size_t>(source), static_cast<std::size_t>(length)));
}

void transpose_gene_row(draw_stream& draws, const experiment& e, const_chromosome_codes old_row,
                        chromosome_codes new_row) noexcept {
  const int moved = draws.between(1, e.genes - 1);
  const int gene_length = e.gene_length;
  copy_short_run(old_row.data(), new_row.data(), static_cast<int>(old_row.size()));
  copy_short_run(old_row.data() + moved * gene_length, new_row.data(), gene_length);
  copy_short_run(old_row.data(), new_row.data() + gene_length, moved * gene_length);
}

void transpose_root_insertion(draw_stream& draws, const experiment& e, population_codes codes,
                              breeding_areas& areas) noexcept {
  transpose_chosen(draws, e, codes, areas, e.ris_chromosomes, transpose_root_insertion_row);
}

void transpose_insertion(draw_stream& draws, const experiment& e, population_codes codes,
                         breeding_areas& areas) noexcept {
  transpose_chosen(draws, e, codes, areas, e.is_chromosomes, transpose_insertion_row);
}

void transpose_gene(draw_stream& draws, const experiment& e, population_codes codes,
                    breeding_areas& areas) noexcept {
  transpose_chosen(draws, e, codes, areas, e.gene_transposition_chromosomes, transpose_gene_row);
}

}  // namespace stackgep
