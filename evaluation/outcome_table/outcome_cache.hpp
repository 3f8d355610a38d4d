// The outcome table's memory: one row per gene key with the gene's outcome on
// every stack state, in a cache of fixed size, so that a gene that recurs
// (elitism and selection copy genes across generations) is evaluated once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "blockworld/stack_state.hpp"
#include "evaluation/outcome_table/gene_keys.hpp"
#include "platform/large_pages.hpp"

namespace stackgep {

// The states of the fitness cases' starting stacks, or of the stacks the
// genes before have left, one per case.
using case_states = std::span<const std::uint8_t>;

// The bits of the index of a table with about `per_gene` entries for each of
// `gene_total` genes: the fewest from `least` up to `most` whose entries
// reach that many. The outcome cache, the recent rows and the class rows are
// each sized so.
[[nodiscard]] constexpr int table_bits(int gene_total, int per_gene, int least,
                                       int most) noexcept {
  int bits = least;
  while (bits < most && (1 << bits) < gene_total * per_gene) {
    ++bits;
  }
  return bits;
}

// One cache line per class of genes that run alike, each gene's entry naming
// its class's row. The outcome of a failed case is a failed case, so a
// chromosome's later genes need no test for it.
struct alignas(64) gene_outcome_row {
  std::array<std::uint8_t, stack_state_count + 1> next{};
  // The key of the gene the row was made for.
  gene_key key = 0;
};
static_assert(sizeof(gene_outcome_row) == 64);

// A key in the table and the row of its outcomes: keys of one class of
// outcomes (outcome_class.hpp) may share a row.
struct gene_key_entry {
  gene_key key = 0;
  gene_outcome_row* row = nullptr;
};

// A table of gene keys and outcome rows: an open-addressing index from keys
// to their entries, the entries in the order their keys were first needed,
// and the rows in the order they were made, so that a program start touches
// only the memory its genes use. When the table is first full it grows at
// once to its bound, 262144 index slots (196608 keys: 3 MB of entries, up to
// 12 MB of rows, and 1 MB of index), keeping its keys and rows; full at the
// bound, it is emptied and refilled on demand. A gene met again after an
// emptying is looked up anew, and the runs of one program start meet many of
// the same genes: a start of population 100, 4 genes and head 6 meets about
// 133,000 genes, and filled 305,000 rows in a table emptied at 49,152.
class gene_outcome_cache {
 public:
  // The odd multiplier of Fibonacci hashing that spreads keys over the
  // index: the index's slot and tag of a key are bits of key * multiplier.
  static constexpr std::uint64_t hash_multiplier = 0x9E3779B97F4A7C15ull;

  // Room at first for the genes of about 180 passes of an experiment with
  // `gene_total` genes in a population (16384 keys for the classic 90),
  // 16384 to 65536 keys.
  explicit gene_outcome_cache(int gene_total);

  [[nodiscard]] int capacity() const noexcept { return capacity_; }
  // Keys in the table at most: three quarters of the capacity.
  [[nodiscard]] int fill_limit() const noexcept { return fill_limit_; }

  // Grows the table, or empties it at its bound, when `keys` more keys might
  // not fit, so that entries and rows handed out afterwards stay in place
  // until the next call. Growing keeps every entry and row in place.
  void make_room(int keys) noexcept;

  // Starts reading the index entry of `key` ahead of entry_for.
  void prefetch(gene_key key) const noexcept;

  // The first entry whose index slot carries the tag of `key`, or null: the
  // entry of `key` when it is in the table, all but certainly, found without
  // reading any entry, so that the reads of many such entries can overlap
  // before their keys are compared.
  [[nodiscard]] gene_key_entry* tagged_entry(gene_key key) noexcept;

  // The entry of `key`, a new one without a row when absent. Never empties
  // the table: call make_room first.
  gene_key_entry& entry_for(gene_key key) noexcept;

  // A new row with every outcome unknown, made for `key`.
  gene_outcome_row& new_row(gene_key key) noexcept;

  // The row of `key`, a new one of its own when absent or without a row.
  gene_outcome_row& row_for(gene_key key) noexcept;

  // Keys in the table, and rows made for them.
  [[nodiscard]] int size() const noexcept { return static_cast<int>(entries_.size()); }
  [[nodiscard]] int rows() const noexcept { return static_cast<int>(rows_.size()); }
  [[nodiscard]] long long clears() const noexcept { return clears_; }

 private:
  // An index slot is the number of its entry plus one in its low 18 bits, 0
  // when free, and 14 bits of the key's hash that its slot does not use (a
  // tag) above them. A probe reads an entry, to compare its key, only where
  // the tag matches: in a well-filled table most probes pass slots of other
  // keys, and each entry read is a memory read of its own.
  using index_slot = std::uint32_t;

  [[nodiscard]] std::uint64_t hash_of(gene_key key) const noexcept;
  [[nodiscard]] std::uint32_t slot_of(std::uint64_t hash) const noexcept;
  // Grows the table to its bound, its entries and rows kept; false when it
  // is there already, or when the memory cannot be had, the table then
  // unchanged.
  bool grow() noexcept;

  int index_bits_;
  int capacity_;
  int fill_limit_;
  std::vector<index_slot, large_page_allocator<index_slot>> index_;
  // Both reserved once to the bound, on large pages: a start of other
  // settings fills megabytes of them and reads them at random.
  std::vector<gene_key_entry, large_page_allocator<gene_key_entry>> entries_;
  std::vector<gene_outcome_row, large_page_allocator<gene_outcome_row>> rows_;
  long long clears_ = 0;
};

// The entry of `key` in a table of 2^(64 - shift) entries, the highest bits
// of its hash: the recent rows and the class rows are indexed so.
[[nodiscard]] constexpr std::size_t hash_slot(gene_key key, int shift) noexcept {
  return static_cast<std::size_t>((key * gene_outcome_cache::hash_multiplier) >> shift);
}

}  // namespace stackgep
