// The rows of genes met lately, by some bits of their key's hash: most genes
// of a pass were met in the pass before, and finding them here takes one
// read of a small table, where the outcome cache's index leads to a row that
// must be read before a lookup's result is known.
#pragma once

#include <span>
#include <vector>

#include "evaluation/outcome_table/gene_keys.hpp"
#include "evaluation/outcome_table/outcome_cache.hpp"
#include "platform/wide_vectors.hpp"

namespace stackgep {

// About 32 entries per gene of a population (4096 for the classic 90), 256
// to 8192. An entry holds the last row remembered for its bits; a table
// emptied (as it must be whenever the cache is) holds key 0, which is no
// gene's (every key holds its gene's length, at least 1), so a key found
// equal needs no other test.
class recent_rows {
 public:
  // The vector forms of `path` (one the processor has) find the rows.
  explicit recent_rows(int gene_total, vector_path path = vectors_in_use());

  void clear() noexcept;

  // For every gene g, rows[g] is the row of keys[g] where the table has it;
  // the genes it lacks are listed in `missed` in gene order (their rows are
  // whatever their entries hold), and their count is returned. `rows` and
  // `missed` have room for a row and a gene per key.
  int find(std::span<const gene_key> keys, gene_outcome_row** rows, int* missed) const noexcept;

  // The row of `key` from now on, in place of what its entry held.
  void remember(gene_key key, gene_outcome_row* row) noexcept {
    entries_[hash_slot(key, shift_)] = entry{key, row};
  }

  struct entry {
    gene_key key = 0;
    gene_outcome_row* row = nullptr;
  };

 private:
  vector_path path_;
  int shift_;
  std::vector<entry> entries_;
};

}  // namespace stackgep
