// The outcome table's memory: one row per gene key with the gene's outcome on
// every stack state, in a cache of fixed size, so that a gene that recurs
// (elitism and selection copy genes across generations) is evaluated once.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "blockworld/stack_state.hpp"
#include "evaluation/outcome_table/gene_keys.hpp"

namespace stackgep {

// The states of the fitness cases' starting stacks, or of the stacks the
// genes before have left, one per case.
using case_states = std::span<const std::uint8_t>;

// One cache line per gene. The outcome of a failed case is a failed case, so
// a chromosome's later genes need no test for it.
struct alignas(64) gene_outcome_row {
  std::array<std::uint8_t, stack_state_count + 1> next{};
  gene_key key = 0;
};
static_assert(sizeof(gene_outcome_row) == 64);

// A fixed-size table of gene outcome rows: an open-addressing index from keys
// to rows, and the rows in the order they were first needed, so that a
// program start touches only the memory its genes use. When the table is full
// it is emptied and refilled on demand; its memory never grows past the
// bound fixed when it is made.
class gene_outcome_cache {
 public:
  // Room for the genes of about 180 passes of an experiment with `gene_total`
  // genes in a population (16384 rows for the classic 90), 16384 to 65536
  // rows.
  explicit gene_outcome_cache(int gene_total);

  [[nodiscard]] int capacity() const noexcept { return capacity_; }
  // Rows in use at most: three quarters of the capacity.
  [[nodiscard]] int fill_limit() const noexcept { return fill_limit_; }

  // Empties the table when `rows` more rows might not fit, so that rows handed
  // out afterwards stay in place until the next call.
  void make_room(int rows) noexcept;

  // Starts reading the index entry of `key` ahead of row_for.
  void prefetch(gene_key key) const noexcept;

  // The row of `key`, a fresh one with every outcome unknown when absent.
  // Never empties the table: call make_room first.
  gene_outcome_row& row_for(gene_key key) noexcept;

  [[nodiscard]] int size() const noexcept { return static_cast<int>(rows_.size()); }
  [[nodiscard]] long long clears() const noexcept { return clears_; }

 private:
  // An index entry is the number of its row plus one in its low 16 bits, 0
  // when free, and 16 bits of the key's hash that its slot does not use (a
  // tag) above them. A probe reads a row, to compare its key, only where the
  // tag matches: in a well-filled table most probes pass entries of other
  // keys, and each row read is a memory read of its own.
  using index_slot = std::uint32_t;

  [[nodiscard]] std::uint64_t hash_of(gene_key key) const noexcept;
  [[nodiscard]] std::uint32_t slot_of(std::uint64_t hash) const noexcept;

  int index_bits_;
  int capacity_;
  int fill_limit_;
  std::vector<index_slot> index_;
  std::vector<gene_outcome_row> rows_;
  long long clears_ = 0;
};

}  // namespace stackgep
