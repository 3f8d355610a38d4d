// Scoring a population through the outcome table: every gene's row is found
// by its key, the cases' states are passed through the rows of a
// chromosome's genes one after another, and the final states give the
// points, with the same values, sums and best chromosome as running every
// chromosome on every case (evaluation/population_run.hpp) and scoring the
// final stacks.
#pragma once

#include <array>

#include "blockworld/fitness_cases.hpp"
#include "chromosome/population.hpp"
#include "evaluation/outcome_table/outcome_cache.hpp"
#include "evaluation/scoring.hpp"

namespace stackgep {

// Points of a final stack in each state, and of a failed case.
[[nodiscard]] const std::array<int, stack_state_count + 1>& points_of_states() noexcept;

// The states of the cases' starting stacks.
[[nodiscard]] case_states states_of_cases(const case_worlds& cases) noexcept;

// Scores every chromosome of the population on the cases through the cache,
// filling the outcomes that are not known yet.
void score_population_by_outcomes(const population_store& population, const case_states& cases,
                                  gene_outcome_cache& cache, fitness_scores& scores) noexcept;

}  // namespace stackgep
