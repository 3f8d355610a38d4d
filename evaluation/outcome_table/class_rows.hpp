// A row of each class of keys met lately (outcome_class.hpp): a gene new to
// the outcome table whose class is found here shares that row, with every
// outcome known of it and every one filled later, instead of being run for
// them in a row of its own.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "evaluation/outcome_table/gene_keys.hpp"
#include "evaluation/outcome_table/outcome_cache.hpp"
#include "platform/large_pages.hpp"

namespace stackgep {

// About 256 entries per gene of a population (8192 to 131072), by some bits
// of the class's hash, in sets of four entries that share a cache line: a
// class is looked for in the one set its bits name, one memory read, and
// keeps its row until four other classes of that set have come after it.
// Held in one entry per set, the classes of a start of population 100 and 4
// genes overwrote each other so often that about a quarter of the rows run
// were of a class met before. Key 0 is no class (every key holds its gene's
// length, at least 1), so an entry emptied holds none.
class class_rows {
 public:
  explicit class_rows(int gene_total);

  void clear() noexcept;

  // Starts reading the set of `key_class`.
  void prefetch(gene_key key_class) const noexcept;

  // The row held for `key_class`, or null.
  [[nodiscard]] gene_outcome_row* row_of(gene_key key_class) const noexcept;

  // Makes `row` the row of `key_class`, in an entry that then comes first
  // in its set: the class's own where the set holds it, otherwise a new one
  // in place of the set's last, the entry held longest ago.
  void hold(gene_key key_class, gene_outcome_row* row) noexcept;

  static constexpr int ways = 4;

  // The set that `key_class` lies in: the highest bits of its hash.
  [[nodiscard]] std::size_t set_of(gene_key key_class) const noexcept {
    return hash_slot(key_class, shift_);
  }

 private:
  struct entry {
    gene_key key = 0;
    gene_outcome_row* row = nullptr;
  };
  // The entries from the one held last to the one held longest ago.
  struct alignas(64) entry_set {
    std::array<entry, ways> entries;
  };
  static_assert(sizeof(entry_set) == 64, "a set is a cache line");

  int shift_;
  // A table of a megabyte or more is read at random and lies in large pages,
  // as the cache's own areas do.
  std::vector<entry_set, large_page_allocator<entry_set>> sets_;
};

}  // namespace stackgep
