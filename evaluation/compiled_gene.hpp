// A gene compiled for running on many stacks: every walk of the interpreter
// over its grids listed as the nodes it evaluates, with the slots of the
// values they read and write, so that a run evaluates only those nodes
// instead of scanning whole grids and testing markers at every cell. Fills of
// outcome rows run a gene on up to 55 stacks; the scanning, identical on
// each, is done once here. The same steps run on one stack
// (compiled_gene::run) and on every state's stack at once in vector lanes
// (evaluation/every_state_run.hpp).
//
// The walks' shape is fixed by the gene: which cells a walk evaluates, and
// where it reads their arguments, depends on the symbols and on the markers
// and finished loops in the value grids, and those follow from the gene
// alone (a later loop runs only when every loop before it finished). Node
// values are not fixed, but none can change the shape: negation and equality
// give "V" or "F", removal and placement pass their argument on. A gene where
// a removal or placement would pass on a marker (possible only where a
// passed-by loop shifts the argument cursor) is not compiled; such genes run
// on the interpreter itself.
#pragma once

#include <array>
#include <cstdint>

#include "blockworld/stack_state.hpp"
#include "evaluation/interpreter.hpp"
#include "expression/expressed_gene.hpp"

namespace stackgep {

// Every value a run reads or writes is a slot of one array: the constants
// first (what a walk reads where no walk writes a value that varies: symbols,
// markers, "V" of a finished loop), set when the gene is compiled, then one
// slot for each value a node computes. A removal or placement computes none:
// its node's value is its argument's slot.
inline constexpr int constant_slot_room = 32;

// One evaluated node: the slot it writes (negation, equality) and the slots
// of its arguments.
struct walk_step {
  enum class action : std::uint8_t { negation, removal, placement, equality };
  action act;
  std::uint16_t out;
  std::uint16_t first;
  std::uint16_t second;
};

// Steps [first, end) of a compiled gene's steps.
struct step_range {
  std::uint16_t first;
  std::uint16_t end;
};

// One iteration of a loop: the walk of its body, the walk of its condition,
// and how the condition ends the loop: always (the condition is itself a
// loop, finished by then), or when the value in condition_slot is true.
struct iteration_plan {
  enum class ending : std::uint8_t { always, on_truth };
  step_range body;
  step_range condition;
  ending ends;
  std::uint16_t condition_slot;
};

struct compiled_loop {
  // The first iteration turns the finished markers of the loops nested in it
  // into "V"; every later iteration walks as the second.
  iteration_plan first;
  iteration_plan later;
  // Whether the first iteration found no such marker and walks as the later
  // ones: then it, too, depends on the state it starts from alone.
  bool first_walks_as_later;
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
  // starts from alone, and so does the first where it walks as the later
  // ones; with loop_ending::on_repeat a loop is given up when such an
  // iteration starts from a state an earlier one started from.
  bool run(state_stack& s, int iteration_limit, loop_ending ending) noexcept;

  // What a run follows, for running the gene in other forms
  // (evaluation/every_state_run.hpp): the loops in order, their plans, the
  // gene walk, the steps the plans' ranges index, and the slots: constants in
  // [0, constant_count()), computed values in
  // [constant_slot_room, constant_slot_room + computed_count()).
  [[nodiscard]] int loop_count() const noexcept { return du_count_; }
  [[nodiscard]] const compiled_loop* loops() const noexcept { return loops_.data(); }
  [[nodiscard]] step_range gene_walk() const noexcept { return gene_walk_; }
  [[nodiscard]] const walk_step* steps() const noexcept { return steps_.data(); }
  [[nodiscard]] const char* constants() const noexcept { return slots_.data(); }
  [[nodiscard]] int constant_count() const noexcept { return constant_count_; }
  [[nodiscard]] int computed_count() const noexcept { return computed_count_; }

 private:
  // Every walk evaluates at most every position of the gene once.
  static constexpr int most_steps = (4 * most_do_until_nodes + 1) * most_gene_length;

  class planner;
  bool compile(gene_symbols gene) noexcept;
  void run_steps(step_range range, state_stack& s) noexcept;
  bool run_loop(int n, state_stack& s, int iteration_limit, loop_ending ending) noexcept;

  int du_count_ = 0;
  bool compiled_ = false;
  bool moves_blocks_ = false;
  // The plans, steps and slots are written by compile() as far as the gene
  // uses them, and only that far read.
  std::array<compiled_loop, most_do_until_nodes> loops_;
  step_range gene_walk_{0, 0};
  int step_count_ = 0;
  int constant_count_ = 0;
  int computed_count_ = 0;
  std::array<walk_step, most_steps> steps_;
  std::array<char, constant_slot_room + most_steps> slots_;
};

}  // namespace stackgep
