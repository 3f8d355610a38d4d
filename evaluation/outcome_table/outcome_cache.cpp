#include "evaluation/outcome_table/outcome_cache.hpp"

#include <algorithm>

namespace stackgep {

namespace {

std::uint32_t slot_of(std::uint32_t key) noexcept {
  // Fibonacci hashing onto the table's index bits.
  return (key * 2654435769u) >> (32 - gene_outcome_cache::index_bits);
}

}  // namespace

gene_outcome_cache::gene_outcome_cache() : index_(capacity) {
  // Reserved, not filled: the pages of rows are touched only as genes arrive.
  rows_.reserve(fill_limit);
}

void gene_outcome_cache::make_room(int rows) noexcept {
  if (size() + rows > fill_limit) {
    std::fill(index_.begin(), index_.end(), index_slot{0});
    rows_.clear();
    ++clears_;
  }
}

void gene_outcome_cache::prefetch(std::uint32_t key) const noexcept {
  __builtin_prefetch(&index_[slot_of(key)]);
}

gene_outcome_row& gene_outcome_cache::row_for(std::uint32_t key) noexcept {
  static_assert((capacity & (capacity - 1)) == 0, "the probe wraps with a mask");
  std::uint32_t slot = slot_of(key);
  for (;;) {
    index_slot& entry = index_[slot];
    if (entry == 0) {
      rows_.emplace_back();
      entry = static_cast<index_slot>(rows_.size());
      gene_outcome_row& row = rows_.back();
      row.next.fill(unknown_state);
      row.next[failed_state] = failed_state;
      row.key = key;
      return row;
    }
    gene_outcome_row& row = rows_[entry - 1u];
    if (row.key == key) {
      return row;
    }
    slot = (slot + 1) & (capacity - 1);
  }
}

}  // namespace stackgep
