// Scoring a population through the outcome table: every gene's row is found
// by its key, the cases' states are passed through the rows of a
// chromosome's genes one after another, and the final states give the
// points, with the same values, sums and best chromosome as running every
// chromosome on every case (evaluation/population_run.hpp) and scoring the
// final stacks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "blockworld/fitness_cases.hpp"
#include "chromosome/population.hpp"
#include "evaluation/outcome_table/class_rows.hpp"
#include "evaluation/outcome_table/gene_keys.hpp"
#include "evaluation/outcome_table/outcome_cache.hpp"
#include "evaluation/outcome_table/recent_rows.hpp"
#include "evaluation/scoring.hpp"
#include "platform/wide_vectors.hpp"

namespace stackgep {

// Points of a final stack in each state, and of a failed case.
[[nodiscard]] const std::array<int, stack_state_count + 1>& points_of_states() noexcept;

// The states of the cases' starting stacks, one per case.
void states_of_cases(const case_worlds& cases, std::span<std::uint8_t> states) noexcept;

// Scores populations of one experiment through its cache of outcome rows,
// filling the outcomes that are not known yet. Its areas are allocated once.
class outcome_scorer {
 public:
  // The vector forms of `path` (one the processor has) read the rows.
  explicit outcome_scorer(const experiment& e, vector_path path = vectors_in_use());

  // Scores every chromosome of the population on the cases whose starting
  // states are `cases`.
  void score(const population_store& population, case_states cases,
             fitness_scores& scores) noexcept;

  [[nodiscard]] gene_outcome_cache& cache() noexcept { return cache_; }

 private:
  // The row of `key`, new to the table, whose class by the first rules is
  // `first_class`: the row of its class where one is held, else a new row,
  // then held for its class.
  gene_outcome_row* row_of_class(gene_key key, gene_key first_class) noexcept;

  vector_path path_;
  int population_;
  int genes_;
  int iteration_limit_;
  gene_outcome_cache cache_;
  gene_key_maker key_maker_;
  std::vector<gene_key> keys_;
  std::vector<gene_outcome_row*> rows_;
  // The rows of the genes met lately. Emptied whenever the cache is.
  recent_rows recent_;
  long long clears_seen_ = 0;
  // A row of each class of keys met lately. Emptied whenever the cache is.
  class_rows classes_;
  // The genes not found among the recent rows.
  std::vector<int> missed_;
  // For each missed gene, the entry its key's tag names in the cache's index.
  std::vector<gene_key_entry*> tagged_;
  // The missed genes whose keys are new to the cache, their entries, and
  // their keys' classes by the first rules.
  std::vector<int> fresh_;
  std::vector<gene_key_entry*> fresh_entries_;
  std::vector<gene_key> fresh_classes_;
  // Each chromosome's points on the cases.
  std::vector<int> point_sums_;
};

}  // namespace stackgep
