// A gene compiled for running on many stacks: every walk of the interpreter
// over its grids listed as the nodes it evaluates, with the cells they read
// and write, so that a run evaluates only those nodes instead of scanning
// whole grids and testing markers at every cell. Fills of outcome rows run a
// gene on up to 55 stacks; the scanning, identical on each, is done once here.
//
// The walks' shape is fixed by the gene: which cells a walk evaluates, and
// where it reads their arguments, depends on the symbols and on the markers
// and finished loops in the value grids, and those follow from the gene
// alone (a later loop runs only when every loop before it finished). Node
// values are not fixed, but none can change the shape: negation and equality
// give "V" or "F", removal and placement pass their argument on. A gene where
// a removal or placement would pass on a marker or read outside the grid
// (possible only where a passed-by loop shifts the argument cursor) is not
// compiled; such genes run on the interpreter itself.
#pragma once

#include <array>
#include <cstdint>

#include "blockworld/stack_state.hpp"
#include "evaluation/interpreter.hpp"
#include "expression/expressed_gene.hpp"

namespace stackgep {

// One evaluated node: its value cell and its argument cells in the walk's
// value grid.
struct walk_step {
  enum class action : std::uint8_t { finished_loop, negation, removal, placement, equality };
  action act;
  std::uint8_t cell;
  std::uint8_t first;
  std::uint8_t second;
};

// Steps [first, end) of a compiled gene's steps.
struct step_range {
  std::uint16_t first;
  std::uint16_t end;
};

// One iteration of a loop: the walk of its body, the walk of its condition,
// and where the condition is read (no_stop_cell when the condition walk never
// reached the loop's node, which reads as false).
struct iteration_plan {
  step_range body;
  step_range condition;
  int condition_cell;
  // The condition is itself a loop, finished by then: it holds.
  bool condition_is_loop;
};

struct compiled_loop {
  // The first iteration turns the finished markers of the loops nested in it
  // into "V"; every later iteration walks as the second.
  iteration_plan first;
  iteration_plan later;
};

class compiled_gene {
 public:
  // Compiles the gene, 2 x head + 1 symbols; compiled() tells whether it
  // could be.
  explicit compiled_gene(gene_symbols gene) noexcept;

  [[nodiscard]] bool compiled() const noexcept { return compiled_; }
  // Whether the gene's tree holds a symbol that moves a block.
  [[nodiscard]] bool moves_blocks() const noexcept { return moves_blocks_; }

  // Runs the compiled gene on a stack known by its state as
  // run_expressed_gene runs the gene on a stack in that state: it finishes or
  // fails alike, and leaves the same state, having moved a block or not
  // alike. A loop's iteration after the first depends on the state it
  // starts from alone, so with loop_ending::on_repeat a loop is given up
  // when such an iteration starts from a state an earlier one started from.
  // Its value grids are kept from run to run: every value a walk reads is
  // either written earlier in the same walk or never written by any walk.
  bool run(state_stack& s, int iteration_limit, loop_ending ending) noexcept;

  // What a run follows, for running the gene in other forms
  // (evaluation/every_state_run.hpp): the loops in order, their plans, the
  // gene walk, the steps the plans' ranges index, and the value grids' cells.
  // A cell that a walk reads before writing it is never written by any walk
  // with a value that varies, so value() gives what such a read finds.
  [[nodiscard]] int loop_count() const noexcept { return du_count_; }
  [[nodiscard]] const compiled_loop& loop(int n) const noexcept { return loops_[n]; }
  [[nodiscard]] step_range gene_walk() const noexcept { return gene_walk_; }
  [[nodiscard]] const walk_step& step(int n) const noexcept { return steps_[n]; }
  [[nodiscard]] int step_count() const noexcept { return step_count_; }
  // Value grid `grid`: loop n's body 2n, its condition 2n + 1, the gene walk's
  // 2 x loop_count().
  [[nodiscard]] char value(int grid, int cell) const noexcept { return values_[grid][cell]; }

 private:
  // Value grids: for loop n, its body's at 2n and its condition's at 2n + 1;
  // the gene walk's after the loops.
  static constexpr int most_value_grids = 2 * most_do_until_nodes + 1;
  // Every walk evaluates at most every cell of its grid once.
  static constexpr int most_steps = (4 * most_do_until_nodes + 1) * most_grid_cells;

  bool compile(gene_symbols gene) noexcept;
  bool plan_gene_walk(const_grid_view grid) noexcept;
  bool plan_walk(const char* program, char* values, int stop_cell, step_range& range,
                 int& argument) noexcept;
  void run_steps(step_range range, char* values, state_stack& s) const noexcept;
  bool run_loop(int n, state_stack& s, int iteration_limit, loop_ending ending) noexcept;

  grid_shape shape_{0};
  int du_count_ = 0;
  bool compiled_ = false;
  bool moves_blocks_ = false;
  // The plans, steps and value grids are written by compile() as far as the
  // gene uses them, and only that far read.
  std::array<compiled_loop, most_do_until_nodes> loops_;
  step_range gene_walk_{0, 0};
  int step_count_ = 0;
  std::array<walk_step, most_steps> steps_;
  std::array<std::array<char, most_grid_cells>, most_value_grids> values_;
};

}  // namespace stackgep
