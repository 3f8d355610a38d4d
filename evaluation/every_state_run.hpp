// A compiled gene run on the stacks of every state at once: the outcome row
// of a new gene in one go. The vector forms hold one state in each byte lane
// of 64 (one 512-bit register, or two 256-bit ones) and walk the gene's plans
// in lockstep; a lane whose loop has ended, or that failed, is masked from
// the moves after it. The definition runs the gene on one state after the
// other.
#pragma once

#include <cstdint>
#include <span>

#include "blockworld/stack_state.hpp"
#include "evaluation/compiled_gene.hpp"
#include "platform/wide_vectors.hpp"

namespace stackgep {

// The outcomes of a stack state's row: one per state.
using state_outcomes = std::span<std::uint8_t, stack_state_count>;

// Writes the gene's outcome on every state as a fill finds it, its loops
// given up when they repeat a state or reach `iteration_limit`: the final
// state, failed_state when a loop failed, unknown_state for the state
// without a stack. `gene` must be compiled. On `none`, and on the vector
// paths for a gene whose walks are too long for their room, each state is run
// by compiled_gene::run.
void outcomes_on_every_state(compiled_gene& gene, int iteration_limit, vector_path path,
                             state_outcomes outcomes) noexcept;

// Whether the vector paths run `gene` (compiled) in lanes, its walks fitting
// their room.
[[nodiscard]] bool runs_in_lanes(const compiled_gene& gene) noexcept;

}  // namespace stackgep
