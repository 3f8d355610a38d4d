#include "evaluation/outcome_table/outcome_fill.hpp"

#include <algorithm>
#include <array>

#include "blockworld/stack_state.hpp"
#include "evaluation/compiled_gene.hpp"
#include "evaluation/every_state_run.hpp"

namespace stackgep {

namespace {

// The states that most genes meet: the stacks with at most one correct block
// at the bottom (the random cases' stacks mostly, and what genes leave of
// them) and the stacks of two blocks or fewer. A new gene's outcomes on them
// are filled at once while its grids are at hand, which costs less than the
// separate fills that would otherwise follow one by one.
constexpr bool is_common_state(int height, int correct) noexcept {
  return correct <= 1 || height <= 2;
}

constexpr int common_state_count = [] {
  int count = 0;
  for (int height = 0; height <= stack_capacity; ++height) {
    for (int correct = 0; correct <= height; ++correct) {
      count += is_common_state(height, correct) ? 1 : 0;
    }
  }
  return count;
}();

constexpr std::array<std::uint8_t, common_state_count> common_states = [] {
  std::array<std::uint8_t, common_state_count> states{};
  std::size_t n = 0;
  for (int height = 0; height <= stack_capacity; ++height) {
    for (int correct = 0; correct <= height; ++correct) {
      if (is_common_state(height, correct)) {
        states[n++] = static_cast<std::uint8_t>(state_index(height, correct));
      }
    }
  }
  return states;
}();

// A run of a gene on a state's stack: its outcome, and whether it moved a
// block.
struct state_run {
  std::uint8_t outcome = unknown_state;
  bool moved = false;
};

// A loop that cannot end is given up once it repeats itself; the outcome is
// the same failure as at the iteration limit.
state_run run_on_state(const expressed_gene& gene, int state, int iteration_limit) noexcept {
  const state_world& representative = representative_worlds()[state];
  if (!representative.exists) {
    return state_run{};
  }
  world w = representative.start;
  const bool finished = run_expressed_gene(gene, w, iteration_limit, loop_ending::on_repeat);
  return state_run{
      finished ? static_cast<std::uint8_t>(state_of_stack(w.stack)) : failed_state,
      w.moves != 0,
  };
}

// The same run of a compiled gene, on the state alone.
state_run run_on_state(compiled_gene& gene, int state, int iteration_limit) noexcept {
  if (!representative_worlds()[state].exists) {
    return state_run{};
  }
  state_stack s = stack_in_state(state);
  const bool finished = gene.run(s, iteration_limit, loop_ending::on_repeat);
  return state_run{finished ? static_cast<std::uint8_t>(state_of(s)) : failed_state, s.moves != 0};
}

// What the three sensors read on a world, one bit each.
int sensor_readings(const world& w) noexcept {
  return (w.top_block != no_block ? 1 : 0) | (w.top_correct_block != no_correct_block ? 2 : 0) |
         (w.next_needed_block != no_needed_block ? 4 : 0);
}

// The states whose stacks read the same on the sensors, for every state.
struct reading_classes {
  std::array<std::array<std::uint8_t, stack_state_count>, stack_state_count> members{};
  std::array<int, stack_state_count> size{};
};

const reading_classes& states_reading_alike() noexcept {
  static const reading_classes classes = [] {
    const std::array<state_world, stack_state_count>& worlds = representative_worlds();
    reading_classes table;
    for (int state = 0; state < stack_state_count; ++state) {
      for (int other = 0; other < stack_state_count; ++other) {
        if (worlds[state].exists && worlds[other].exists &&
            sensor_readings(worlds[state].start) == sensor_readings(worlds[other].start)) {
          table.members[state][table.size[state]++] = static_cast<std::uint8_t>(other);
        }
      }
    }
    return table;
  }();
  return classes;
}

// Fills the row's outcome on `state`, unknown, by running the gene on it:
// `run_on` gives the run on a state. A run that made no move saw the same
// three sensor readings from start to end, and every value it computed and
// every decision it took came from them; so on any stack that reads the same
// it runs the same way, makes no move either, and leaves the stack as it was
// or fails as this run did. Those states are filled at once.
template <typename RunOn>
void fill_state(gene_outcome_row& row, int state, RunOn& run_on) noexcept {
  const state_run run = run_on(state);
  row.next[state] = run.outcome;
  if (run.outcome != unknown_state && !run.moved) {
    const reading_classes& alike = states_reading_alike();
    for (int n = 0; n < alike.size[state]; ++n) {
      const std::uint8_t other = alike.members[state][n];
      row.next[other] = run.outcome == failed_state ? failed_state : other;
    }
  }
}

// The empty stack's state, which filled_before reads, is a common state:
// every first fill fills it.
static_assert(is_common_state(0, 0));

constexpr std::array<std::uint8_t, stack_state_count> every_state = [] {
  std::array<std::uint8_t, stack_state_count> states{};
  for (int state = 0; state < stack_state_count; ++state) {
    states[state] = static_cast<std::uint8_t>(state);
  }
  return states;
}();

}  // namespace

std::uint8_t gene_outcome(const expressed_gene& gene, int state, int iteration_limit) noexcept {
  return run_on_state(gene, state, iteration_limit).outcome;
}

std::uint8_t gene_outcome(gene_symbols gene, int state, int iteration_limit) noexcept {
  return gene_outcome(express_gene(gene), state, iteration_limit);
}

namespace {

// Fills the row's unknown outcomes on `states`, and at a first fill those on
// the common states or, for a gene that moves no block, on every state.
template <typename RunOn>
void fill_row(gene_outcome_row& row, bool moves_blocks, case_states states,
              RunOn& run_on) noexcept {
  const auto fill = [&row, &run_on](std::uint8_t state) {
    if (row.next[state] == unknown_state) {
      fill_state(row, state, run_on);
    }
  };
  if (!filled_before(row)) {
    // A gene that moves no block makes no move on any state, so a run on one
    // state of each sensor reading fills all of them.
    if (moves_blocks) {
      std::for_each(common_states.begin(), common_states.end(), fill);
    } else {
      std::for_each(every_state.begin(), every_state.end(), fill);
    }
  }
  std::for_each(states.begin(), states.end(), fill);
}

}  // namespace

void fill_outcomes(gene_outcome_row& row, gene_symbols gene, case_states states,
                   int iteration_limit, vector_path path) noexcept {
  // The gene is compiled anew at every fill rather than kept with its row: a
  // compiled gene takes hundreds of bytes, and touching that much fresh
  // memory costs more than compiling the gene again.
  compiled_gene compiled(gene);
  if (compiled.compiled() && path != vector_path::none) {
    outcomes_on_every_state(compiled, iteration_limit, path,
                            state_outcomes(row.next.data(), stack_state_count));
    return;
  }
  if (compiled.compiled()) {
    auto run_on = [&compiled, iteration_limit](int state) noexcept {
      return run_on_state(compiled, state, iteration_limit);
    };
    fill_row(row, compiled.moves_blocks(), states, run_on);
    return;
  }
  const expressed_gene expressed = express_gene(gene);
  auto run_on = [&expressed, iteration_limit](int state) noexcept {
    return run_on_state(expressed, state, iteration_limit);
  };
  fill_row(row, compiled.moves_blocks(), states, run_on);
}

}  // namespace stackgep
