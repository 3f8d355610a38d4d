/*
 * Runs a chromosome from each reachable stack and records how each run ends. One way interprets
 * the genes on a world per stack; the other looks up, gene by gene, which state follows which,
 * filling the missing entries of a cache kept between calls. Both go through the states in the
 * order of reachable_states and build their results with the same helpers, so their surveys can be
 * compared run by run.
 */
#include "tools/lab/state_survey.hpp"

#include <algorithm>

#include "evaluation/outcome_table/gene_keys.hpp"
#include "evaluation/outcome_table/outcome_fill.hpp"
#include "evaluation/scoring.hpp"
#include "evaluation/single_run.hpp"

namespace stackgep::lab {

namespace {

// Fills all cells with the marker, so that a failed run is scored by score_case like a finished
// one.
stack_cells failed_stack() {
  stack_cells stack;
  stack.fill(failure_marker);
  return stack;
}

state_run finished_run(const stack_cells& final_stack) {
  state_run run;
  run.final_stack = final_stack;
  run.points = score_case(final_stack);
  return run;
}

// `gene` is the zero-based position of the first gene that failed; later genes were not run.
state_run failed_run(int gene) {
  state_run run;
  run.final_stack = failed_stack();
  run.failed = true;
  run.failed_gene = gene;
  run.points = score_case(run.final_stack);
  return run;
}

// The stack a run from `start` ends with when it ends in `state`.
stack_cells stack_in_state(const stack_cells& start, int state) {
  // Finds the largest height whose first state number is not above `state`. This needs state_index
  // to number states by height and, within a height, by the count of correct cells: a state two
  // above state_index(3, 0) has height 3 and 2 correct cells.
  int height = 0;
  while (state_index(height + 1, 0) <= state) {
    ++height;
  }
  const int correct = state - state_index(height, 0);
  stack_cells stack;
  stack.fill(empty_cell);
  for (int slot = 0; slot < height; ++slot) {
    // A stack with no wrong cell is the beginning of the target word. One with a wrong cell is
    // taken to be what is left of the start stack, so its cells are copied from there.
    stack[slot] = correct == height ? target_word[slot] : start[slot];
  }
  return stack;
}

// The reachable states in groups of the classic cases' number, as a pass's
// table fills take them.
constexpr std::size_t group_size = 10;
using state_group = std::array<std::uint8_t, group_size>;

// Groups have a fixed size, so the last is padded by repeating the last state: 23 states would
// give a third group of states 20, 21 and 22, followed by 22 seven more times.
std::vector<state_group> state_groups() {
  std::vector<state_group> groups;
  const std::vector<reachable_state>& states = reachable_states();
  for (std::size_t first = 0; first < states.size(); first += group_size) {
    state_group group{};
    for (std::size_t i = 0; i < group.size(); ++i) {
      group[i] = static_cast<std::uint8_t>(states[std::min(first + i, states.size() - 1)].index);
    }
    groups.push_back(group);
  }
  return groups;
}

}  // namespace

// Built once, on the first call, by trying each pair of height and correct cells and keeping those
// for which representative_stack finds a stack. The order matters: run i of a survey belongs to
// entry i of this list.
const std::vector<reachable_state>& reachable_states() {
  static const std::vector<reachable_state> states = [] {
    std::vector<reachable_state> list;
    for (int height = 0; height <= stack_capacity; ++height) {
      for (int correct = 0; correct <= height; ++correct) {
        reachable_state state;
        state.height = height;
        state.correct = correct;
        state.index = state_index(height, correct);
        if (representative_stack(state.index, state.stack)) {
          list.push_back(state);
        }
      }
    }
    return list;
  }();
  return states;
}

bool state_run::builds_word() const noexcept {
  // Compares all cells of the stack, so target_word must be at least as long as the stack.
  return !failed && std::equal(final_stack.begin(), final_stack.end(), target_word.begin());
}

bool state_survey::general() const noexcept {
  // True for a survey without runs as well.
  return std::all_of(runs.begin(), runs.end(),
                     [](const state_run& run) { return run.builds_word(); });
}

int state_survey::failing_states() const noexcept {
  return static_cast<int>(std::count_if(runs.begin(), runs.end(),
                                        [](const state_run& run) { return !run.builds_word(); }));
}

// Genes are expressed once and reused for all states. The chromosome must hold e.genes times
// e.gene_length symbols.
state_survey survey_by_interpreter(chromosome_symbols chromosome, const experiment& e) {
  std::vector<expressed_gene> genes;
  for (int j = 0; j < e.genes; ++j) {
    genes.push_back(express_gene(chromosome.subspan(static_cast<std::size_t>(j * e.gene_length),
                                                    static_cast<std::size_t>(e.gene_length))));
  }
  state_survey survey;
  for (const reachable_state& state : reachable_states()) {
    // Each state gets a fresh world, while the genes of one run share it: each gene continues from
    // the stack the previous one left.
    world w = make_world(state.stack);
    std::optional<int> failed;
    for (int j = 0; j < e.genes && !failed; ++j) {
      if (!run_expressed_gene(genes[static_cast<std::size_t>(j)], w, e.iteration_limit)) {
        failed = j;
      }
    }
    survey.runs.push_back(failed ? failed_run(*failed) : finished_run(w.stack));
  }
  return survey;
}

survey_tables::survey_tables(const experiment& e)
    : genes_(e.genes),
      gene_length_(e.gene_length),
      iteration_limit_(e.iteration_limit),
      cache_(e.genes) {}

// Works in two steps: first a complete row of outcomes for each gene, then a walk through the rows
// for each state.
state_survey survey_tables::survey(chromosome_symbols chromosome) {
  static const std::vector<state_group> groups = state_groups();
  // Room for all genes is made before any row is fetched, because the rows are held by address
  // until the survey is done.
  cache_.make_room(genes_);
  std::vector<const gene_outcome_row*> rows(static_cast<std::size_t>(genes_));
  std::vector<stored_code> codes(static_cast<std::size_t>(gene_length_));
  for (int j = 0; j < genes_; ++j) {
    const gene_symbols gene = chromosome.subspan(static_cast<std::size_t>(j * gene_length_),
                                                 static_cast<std::size_t>(gene_length_));
    for (int p = 0; p < gene_length_; ++p) {
      int code = 0;
      code_of_symbol(gene[static_cast<std::size_t>(p)], code);
      codes[static_cast<std::size_t>(p)] = static_cast<stored_code>(code);
    }
    gene_outcome_row& row = cache_.row_for(expressed_key(codes));
    for (const state_group& group : groups) {
      // A group is filled as a whole when at least one of its states is still unknown; rows known
      // from earlier surveys cost no gene runs.
      if (std::any_of(group.begin(), group.end(),
                      [&row](std::uint8_t state) { return row.next[state] == unknown_state; })) {
        fill_outcomes(row, gene, group, iteration_limit_);
      }
    }
    rows[static_cast<std::size_t>(j)] = &row;
  }
  state_survey survey;
  for (const reachable_state& state : reachable_states()) {
    int outcome = state.index;
    std::optional<int> failed;
    for (int j = 0; j < genes_ && !failed; ++j) {
      // The state after one gene is the index into the next gene's row. If the rows lead from 5 to
      // 8 and from 8 to 2, the run ends in state 2. failed_state ends the loop before it can be
      // used as an index.
      outcome = rows[static_cast<std::size_t>(j)]->next[outcome];
      if (outcome == failed_state) {
        failed = j;
      }
    }
    // The tables give just a state number, so the final stack is rebuilt from it and the start
    // stack.
    survey.runs.push_back(failed ? failed_run(*failed)
                                 : finished_run(stack_in_state(state.stack, outcome)));
  }
  return survey;
}

}  // namespace stackgep::lab
