// What genes do to stacks, remembered. A gene's effect on a stack depends only
// on the stack's state (see stack_state.hpp), so it is a table of 55 outcomes,
// each filled the first time it is needed by running the interpreter once on a
// stack of that state (a run that makes no move fills every state that reads
// the same on the sensors). The tables live in a cache of fixed size keyed by the
// gene's expressed symbols, so a gene that recurs (elitism and selection copy
// genes across generations) is evaluated once.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "blockworld/fitness_cases.hpp"
#include "blockworld/stack_state.hpp"
#include "evaluation/scoring.hpp"
#include "evaluation/single_run.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

// The expressed part of a gene (the symbols its tree reads, "A" whatever its
// code) packed with its length; genes that differ only in unread positions
// share a key.
[[nodiscard]] std::uint32_t expressed_key(std::span<const int, gene_length> codes) noexcept;

// The keys of all the genes of a population, in gene order.
void expressed_keys(std::span<const int, population_length> codes,
                    std::span<std::uint32_t, gene_total> keys) noexcept;

// The outcome of running a gene on a stack in `state`: the final state, or
// failed_state when one of its loops did not end.
[[nodiscard]] std::uint8_t gene_outcome(const expressed_gene& gene, int state) noexcept;
[[nodiscard]] std::uint8_t gene_outcome(gene_symbols gene, int state) noexcept;

// The states of the ten fitness cases' starting stacks.
using case_states = std::array<std::uint8_t, case_count>;

// One cache line per gene. The outcome of a failed case is a failed case, so
// a chromosome's later genes need no test for it.
struct alignas(64) gene_outcome_row {
  std::array<std::uint8_t, stack_state_count + 1> next{};
  std::uint32_t key = 0;
  bool common_states_filled = false;  // see gene_outcome_cache::fill
};
static_assert(sizeof(gene_outcome_row) == 64);

// A fixed-size table of gene outcome rows: an open-addressing index from keys
// to rows, and the rows in the order they were first needed, so that a
// program start touches only the memory its genes use. When the table is full
// it is emptied and refilled on demand; its memory never grows past the fixed
// bound.
class gene_outcome_cache {
 public:
  static constexpr int index_bits = 14;
  static constexpr int capacity = 1 << index_bits;
  static constexpr int fill_limit = capacity / 4 * 3;

  gene_outcome_cache();

  // Empties the table when `rows` more rows might not fit, so that rows handed
  // out afterwards stay in place until the next call.
  void make_room(int rows) noexcept;

  // Starts reading the index entry of `key` ahead of row_for.
  void prefetch(std::uint32_t key) const noexcept;

  // The row of `key`, a fresh one with every outcome unknown when absent.
  // Never empties the table: call make_room first.
  gene_outcome_row& row_for(std::uint32_t key) noexcept;

  // Fills the row's unknown outcomes for the given states by expressing the
  // row's gene, `gene`, and running it. The first time, the outcomes on the
  // states that most genes meet are filled as well, and all of them for a
  // gene that moves no block.
  static void fill(gene_outcome_row& row, gene_symbols gene, const case_states& states) noexcept;

  [[nodiscard]] int size() const noexcept { return static_cast<int>(rows_.size()); }
  [[nodiscard]] long long clears() const noexcept { return clears_; }

 private:
  // An index entry is the number of its row plus one, 0 when free; the key is
  // compared in the row, which is read next anyway, so the index stays small.
  using index_slot = std::uint16_t;
  static_assert(fill_limit < 0xFFFF, "every row number fits an entry");

  std::vector<index_slot> index_;
  std::vector<gene_outcome_row> rows_;
  long long clears_ = 0;
};

[[nodiscard]] case_states states_of_cases(const std::array<world, case_count>& cases) noexcept;

// Scores every chromosome of the population on the cases through the cache,
// with the same values, sums and best chromosome as running every chromosome on
// every case and scoring the final stacks.
void score_population_by_outcomes(const population_store& population, const case_states& cases,
                                  gene_outcome_cache& cache, fitness_scores& scores) noexcept;

}  // namespace stackgep
