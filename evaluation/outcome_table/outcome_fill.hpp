// Filling outcome rows: what a gene does to a stack depends only on the
// stack's state (blockworld/stack_state.hpp), so each outcome is filled the
// first time it is needed by running the gene once on that state (compiled,
// evaluation/compiled_gene.hpp, or on the interpreter when it cannot be). With
// vector instructions a compiled gene runs on every state at once and fills
// its whole row; one state at a time, a run that makes no move fills every
// state that reads the same on the sensors.
#pragma once

#include <cstdint>

#include "blockworld/stack_state.hpp"
#include "chromosome/alphabet.hpp"
#include "evaluation/outcome_table/outcome_cache.hpp"
#include "evaluation/single_run.hpp"
#include "platform/wide_vectors.hpp"

namespace stackgep {

// What makes a table of outcomes by state exact: a gene reads the world only
// through the sensors (its terminals) and changes it only by a removal of the
// top block or a placement of the next needed letter, both of which leave a
// stack whose state follows from the state before. A symbol of any other role
// would have to be shown to keep to this before it is added here.
[[nodiscard]] constexpr bool depends_on_state_only(const alphabet_row& row) noexcept {
  switch (row.role) {
    case symbol_role::terminal:
      return row.reads != sensor::none && !row.moves_blocks;
    case symbol_role::removal:
    case symbol_role::placement:
      return row.moves_blocks && row.reads == sensor::none;
    case symbol_role::negation:
    case symbol_role::do_until:
    case symbol_role::equality:
      return !row.moves_blocks && row.reads == sensor::none;
    case symbol_role::none:
      break;
  }
  return false;
}

static_assert(
    [] {
      for (const alphabet_row& row : alphabet) {
        if (!depends_on_state_only(row)) {
          return false;
        }
      }
      return true;
    }(),
    "every symbol reads the world only through the sensors and moves blocks only by removal "
    "and placement");

// The outcome of running a gene on a stack in `state`, its loops failing after
// `iteration_limit` iterations: the final state, or failed_state when one of
// its loops did not end. This is the definition that every filled outcome
// equals.
[[nodiscard]] std::uint8_t gene_outcome(const expressed_gene& gene, int state,
                                        int iteration_limit) noexcept;
[[nodiscard]] std::uint8_t gene_outcome(gene_symbols gene, int state, int iteration_limit) noexcept;

// Whether the row was ever filled: every first fill fills the outcome on
// the empty stack (and a row that takes the outcomes of another takes it as
// well).
[[nodiscard]] inline bool filled_before(const gene_outcome_row& row) noexcept {
  return row.next[state_index(0, 0)] != unknown_state;
}

// Fills the row's unknown outcomes for the given states by compiling the
// row's gene, `gene`, and running it. On the vector paths a compiled gene is
// run on every state at once (evaluation/every_state_run.hpp), which fills
// the whole row. Otherwise, the first time (while the empty stack's outcome
// is unknown, which the first fill always fills), the outcomes on the states
// that most genes meet are filled as well, and all of them for a gene that
// moves no block.
void fill_outcomes(gene_outcome_row& row, gene_symbols gene, case_states states,
                   int iteration_limit, vector_path path = vectors_in_use()) noexcept;

}  // namespace stackgep
