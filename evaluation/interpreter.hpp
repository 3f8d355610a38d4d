// The program interpreter: every gene evaluated bottom-up, level by level, on
// its grids; its do-until loops run to their end first, in execution order.
#pragma once

#include <array>

#include "blockworld/world.hpp"
#include "evaluation/interpreter_observer.hpp"
#include "evaluation/walk_course.hpp"
#include "expression/do_until.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {


// One bottom-up walk over a gene's grid: symbols are read from the program
// grid P, values and markers are read from and written to the value grid Q
// (the two may be the same grid). A walk with a stop cell ends at that "A"
// node and returns the argument cursor there, which points at the node's first
// argument on the next level; a walk without one returns no_stop_cell.
int level_walk(const char* program, char* values, int stop_cell, world& w,
               grid_shape shape) noexcept;

// The read-only grids of one gene, shared by every case, and how its loops
// end.
struct gene_program {
  grid_shape shape;
  const char* arg1_grids;  // du_count entries of shape.cells cells
  const char* arg2_grids;
  const int* du_level;
  const int* du_slot;
  int du_count;
  int iteration_limit;
};

// The grids of one gene that the interpreter overwrites on one case.
struct gene_case_grids {
  char* expression;  // shape.cells cells
  char* loop_grids;  // du_count entries of shape.cells cells
  char* arg1_grids;
  char* arg2_grids;
};

// When a loop that cannot end is given up.
enum class loop_ending {
  // After the iteration limit, always.
  at_limit,
  // As soon as an iteration after the first starts from a stack that an
  // earlier such iteration started from. From the second iteration on, an
  // iteration reads nothing but the stack and values it writes itself (the
  // first may still turn finished inner loops into "V"), so the iterations
  // from there on repeat with a condition that never held: the loop fails at
  // the limit all the same. Only the stack it leaves differs, and a failed
  // case never reports its stack.
  on_repeat,
};

// The stacks a loop's iterations after the first started from, to tell when
// one repeats. A loop moves blocks only by removing the top one and placing
// the next needed letter, so from one stack it reaches its prefixes (at most
// ten) and the correct stacks (nine more): it repeats a start before it has
// recorded twenty. Should it ever record as many as there is room for, it
// runs on to the iteration limit, as the definition does.
class loop_repeat_watch {
 public:
  // Whether iteration `iteration` starts from a stack that an earlier
  // iteration after the first started from; records the stack otherwise.
  bool seen_before(const stack_cells& stack, int iteration) noexcept;

 private:
  std::array<stack_cells, 32> starts_;
  int count_ = 0;
};

// Masks loop n's finished sub-tree, its node at `node_cell`, for every walk
// that follows on this case: the gene walk and the walks of the gene's later
// loops. Loop n's node becomes the finished marker, its other nodes their
// arity markers.
void finish_loop(const gene_program& program, const gene_case_grids& grids, int n,
                 int node_cell) noexcept;

// Runs loop n of a gene: the body, then the condition, until the condition
// holds (the loop is then finished and its sub-tree masked for every later
// walk) or the iteration limit is reached. Returns whether it finished.
bool run_do_until(const gene_program& program, const gene_case_grids& grids, int n, world& w,
                  loop_ending ending = loop_ending::at_limit) noexcept;

// Runs all loops of a gene, then the gene walk. Returns false when a loop
// failed; the rest of the gene is then not evaluated.
bool run_gene(const gene_program& program, const gene_case_grids& grids, world& w,
              loop_ending ending = loop_ending::at_limit) noexcept;

// The same run told step by step to `observer`: every loop iteration, walk,
// evaluated node and condition, in the order the interpreter performs them.
bool run_gene(const gene_program& program, const gene_case_grids& grids, world& w,
              interpreter_observer& observer, loop_ending ending = loop_ending::at_limit);

}  // namespace stackgep
