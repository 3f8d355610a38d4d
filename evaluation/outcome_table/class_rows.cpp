#include "evaluation/outcome_table/class_rows.hpp"

#include <algorithm>

namespace stackgep {

namespace {

// The bits of a class's hash that name its set: about 256 entries per gene,
// 2^13 to 2^17 entries in sets of four.
int set_bits_for(int gene_total) noexcept {
  return table_bits(gene_total, 256, 13, 17) - 2;
}

static_assert(class_rows::ways == 4, "four entries a set, two bits fewer for the sets");

}  // namespace

class_rows::class_rows(int gene_total)
    : shift_(64 - set_bits_for(gene_total)), sets_(std::size_t{1} << (64 - shift_)) {}

void class_rows::clear() noexcept {
  std::fill(sets_.begin(), sets_.end(), entry_set{});
}

void class_rows::prefetch(gene_key key_class) const noexcept {
  __builtin_prefetch(&sets_[set_of(key_class)]);
}

gene_outcome_row* class_rows::row_of(gene_key key_class) const noexcept {
  for (const entry& e : sets_[set_of(key_class)].entries) {
    if (e.key == key_class) {
      return e.row;
    }
  }
  return nullptr;
}

void class_rows::hold(gene_key key_class, gene_outcome_row* row) noexcept {
  std::array<entry, ways>& entries = sets_[set_of(key_class)].entries;
  // Where the class is held, the entries before its own move up one, so
  // that it comes first; otherwise every entry does, and the last leaves.
  int from = ways - 1;
  for (int w = 0; w < ways - 1; ++w) {
    if (entries[static_cast<std::size_t>(w)].key == key_class) {
      from = w;
      break;
    }
  }
  std::copy_backward(entries.begin(), entries.begin() + from, entries.begin() + from + 1);
  entries[0] = entry{key_class, row};
}

}  // namespace stackgep
