// Whether a chromosome is general: whether it builds the word from every
// stack, not only from the ten cases that scored it. A gene reads a stack only
// through its height h and the length m of its correct bottom run (see
// blockworld/stack_state.hpp), and each gene starts from the state the one
// before it left, so one stack of each reachable state decides it exactly.
#pragma once

#include <optional>
#include <vector>

#include "blockworld/stack_state.hpp"
#include "blockworld/world.hpp"
#include "evaluation/outcome_table/outcome_cache.hpp"
#include "evolution/run_records.hpp"

namespace stackgep::lab {

// A state a stack can be in, and the stack that stands for it.
struct reachable_state {
  int height = 0;
  int correct = 0;
  int index = 0;  // as state_index numbers it
  stack_cells stack{};
};

// Every state with a stack: h = 0..9 and m = 0..h, except h = 9, m = 8 (nine
// blocks of which exactly eight are correct cannot be). In order of height,
// then of correct run: 54 states.
[[nodiscard]] const std::vector<reachable_state>& reachable_states();

// What a chromosome does to one state's stack.
struct state_run {
  stack_cells final_stack{};  // nine "-" when the case failed
  bool failed = false;
  std::optional<int> failed_gene;  // the gene whose loop did not end
  int points = 0;

  [[nodiscard]] bool builds_word() const noexcept;
  friend bool operator==(const state_run&, const state_run&) = default;
};

// One run per reachable state, in the order of reachable_states().
struct state_survey {
  std::vector<state_run> runs;

  // Builds the complete word from every state.
  [[nodiscard]] bool general() const noexcept;
  [[nodiscard]] int failing_states() const noexcept;
};

// The definition: the interpreter runs the chromosome's genes one after
// another on each state's stack, as a pass of the generation loop does. The
// states are those of the one world whatever the experiment; its genes and
// loop limit are the experiment's.
[[nodiscard]] state_survey survey_by_interpreter(chromosome_symbols chromosome,
                                                 const experiment& e);

// The same answers from the engine's gene outcome tables: what each gene does
// to each state, filled by the same interpreter once per gene and kept, so
// that chromosomes sharing genes (as those of one run do) cost a lookup. The
// final stack follows from the start and the final state: a stack with a
// block out of place was never correct, so only removals touched it.
class survey_tables {
 public:
  explicit survey_tables(const experiment& e);

  [[nodiscard]] state_survey survey(chromosome_symbols chromosome);

 private:
  int genes_;
  int gene_length_;
  int iteration_limit_;
  gene_outcome_cache cache_;
};

}  // namespace stackgep::lab
