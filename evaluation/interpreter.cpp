/*
 * Evaluates a gene on one world in two stages: each do-until loop repeats a body walk and a
 * condition walk until its condition holds, then a last walk covers the rest of the gene. Watched
 * and plain runs share the same templates and differ only in the observer passed in. The world's
 * stack carries effects from one walk to the next, and the case grids carry values and the markers
 * that hide finished loops. Loops must run in index order, because a finished loop is masked only
 * in the expression grid and in the grids of loops with a higher index.
 */
#include "evaluation/interpreter.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "blockworld/operations.hpp"

namespace stackgep {

namespace {

// The engine's runs pass the null observer and compile to the plain
// interpreter; a watching observer may throw from its calls.
template <typename Observer>
constexpr bool quiet = !Observer::watching;

// Supplies the node actions for walk_course: one callback reports a finished loop, the other
// evaluates a node and returns how many argument cells it took. The arguments of a node lie side
// by side, from `first` on.
template <typename Observer>
int walk_levels(const char* program, char* values, int stop_cell, world& w, grid_shape shape,
                Observer& observer) noexcept(quiet<Observer>) {
  return walk_course(
      program, values, stop_cell, shape,
      [&observer, &w](int cell) {
        // In the gene walk the node's own cell holds the marker: it is an "A".
        observer.on_node(cell, do_until_symbol, finished_marker, finished_marker, true_value, w);
      },
      [values, &observer, &w](int cell, char symbol, symbol_role role, int first) -> int {
        switch (role) {
          case symbol_role::terminal:
            // A terminal's value is its own symbol, already in the value grid.
            return 0;
          case symbol_role::do_until:
            // A loop that has not finished, passed by.
            return 0;
          case symbol_role::negation:
            // In the gene walk `program` and `values` are one grid, so this write replaces the
            // symbol; the observer gets the symbol passed in, not the cell's content.
            values[cell] = apply_not(values[first], w);
            observer.on_node(cell, symbol, values[first], 0, values[cell], w);
            return 1;
          case symbol_role::removal:
            values[cell] = apply_remove(values[first], w);
            observer.on_node(cell, symbol, values[first], 0, values[cell], w);
            return 1;
          case symbol_role::placement:
            values[cell] = apply_move(values[first], w);
            observer.on_node(cell, symbol, values[first], 0, values[cell], w);
            return 1;
          case symbol_role::equality:
            values[cell] = apply_equal(values[first], values[first + 1], w);
            observer.on_node(cell, symbol, values[first], values[first + 1], values[cell], w);
            return 2;
          case symbol_role::none:
            break;
        }
        return 0;
      });
}

// A failed loop returns without calling finish_loop, so its sub-tree stays unmasked and the world
// keeps the stack of the last iteration run.
template <typename Observer>
bool loop_until(const gene_program& program, const gene_case_grids& grids, int n, world& w,
                loop_ending ending, Observer& observer) noexcept(quiet<Observer>) {
  const grid_shape shape = program.shape;
  const int level = program.du_level[n];
  const int node_cell = shape.cell(level, program.du_slot[n]);
  // Loop n's grids start n * cells into each array: with 40 cells, loop 2 starts at 80.
  const char* body = program.arg1_grids + n * shape.cells;
  const char* condition = program.arg2_grids + n * shape.cells;
  char* body_values = grids.arg1_grids + n * shape.cells;
  char* condition_values = grids.arg2_grids + n * shape.cells;
  loop_repeat_watch repeats;
  for (int iteration = 1; iteration <= program.iteration_limit; ++iteration) {
    // Tested before the body changes the stack. A repeat found at the start of iteration 4 is
    // reported as 3 iterations, the fourth never having run.
    if (ending == loop_ending::on_repeat && repeats.seen_before(w.stack, iteration)) {
      observer.on_loop_end(n, iteration - 1, false);
      return false;
    }
    observer.on_iteration(n, node_cell, iteration);
    observer.on_walk(walk_kind::body, n);
    walk_levels(body, body_values, node_cell, w, shape, observer);
    observer.on_walk(walk_kind::condition, n);
    // Must follow the body walk, as the condition is evaluated on the stack the body left.
    const int argument = walk_levels(condition, condition_values, node_cell, w, shape, observer);
    char holds = false_value;
    int condition_cell = no_stop_cell;
    // With the node on level 1 and a cursor of 2, the condition is slot 3 of level 2. If the walk
    // never reached the node, `holds` stays false.
    if (argument != no_stop_cell) {
      // The condition is the node's second argument; a finished nested loop
      // there counts as true.
      condition_cell = shape.cell(level + 1, argument + 1);
      holds = condition[condition_cell] == do_until_symbol
                  ? true_value
                  : truth_of(condition_values[condition_cell], w);
    }
    if constexpr (Observer::watching) {
      const bool nested_loop =
          condition_cell != no_stop_cell && condition[condition_cell] == do_until_symbol;
      observer.on_condition(
          n, condition_cell,
          nested_loop || condition_cell == no_stop_cell ? holds : condition_values[condition_cell],
          holds == true_value);
    }
    if (holds == true_value) {
      finish_loop(program, grids, n, node_cell);
      observer.on_loop_end(n, iteration, true);
      return true;
    }
  }
  observer.on_loop_end(n, program.iteration_limit, false);
  return false;
}

// Stops at the first loop that fails; a gene without loops goes straight to the gene walk.
template <typename Observer>
bool run_loops_and_walk(const gene_program& program, const gene_case_grids& grids, world& w,
                        loop_ending ending, Observer& observer) noexcept(quiet<Observer>) {
  for (int n = 0; n < program.du_count; ++n) {
    if (!loop_until(program, grids, n, w, ending, observer)) {
      return false;
    }
  }
  observer.on_walk(walk_kind::gene, -1);
  // Values overwrite the symbols of the expression grid here, so another run needs that grid
  // filled again.
  walk_levels(grids.expression, grids.expression, no_stop_cell, w, program.shape, observer);
  return true;
}

}  // namespace

namespace {

// Two stacks cell for cell, eight cells at a time.
bool same_stack(const stack_cells& a, const stack_cells& b) noexcept {
  static_assert(stack_capacity == 9, "eight cells in a word and one apart");
  std::uint64_t low_a = 0;
  std::uint64_t low_b = 0;
  // Copying into words avoids alignment and aliasing trouble; byte order does not matter, since
  // the words are only compared for equality.
  std::memcpy(&low_a, a.data(), sizeof low_a);
  std::memcpy(&low_b, b.data(), sizeof low_b);
  return low_a == low_b && a[8] == b[8];
}

}  // namespace

// The count is never reset, so a watch serves a single run of one loop.
bool loop_repeat_watch::seen_before(const stack_cells& stack, int iteration) noexcept {
  // Testing for a full record first also keeps the write below inside `starts_`.
  if (iteration == 1 || count_ == static_cast<int>(starts_.size())) {
    return false;
  }
  if (std::any_of(starts_.begin(), starts_.begin() + count_,
                  [&stack](const stack_cells& start) { return same_stack(start, stack); })) {
    return true;
  }
  starts_[count_++] = stack;
  return false;
}

void finish_loop(const gene_program& program, const gene_case_grids& grids, int n,
                 int node_cell) noexcept {
  const int cells = program.shape.cells;
  char* loop = grids.loop_grids + n * cells;
  grids.arg2_grids[n * cells + node_cell] = finished_marker;
  // Set before the sweep, so that the sweep copies the finished marker for this node and not an
  // arity marker.
  loop[node_cell] = finished_marker;
  for (int cell = 0; cell < cells; ++cell) {
    const char content = loop[cell];
    // Arity markers here come from inner loops that finished earlier and already masked those
    // cells in the later grids.
    if (content == empty_cell || is_arity_marker(content)) {
      continue;
    }
    const char marker = content == finished_marker ? finished_marker : arity_marker(content);
    grids.expression[cell] = marker;
    // Loops up to n have had their walks. With three loops and n = 1, only loop 2's grids are
    // written.
    for (int later = n + 1; later < program.du_count; ++later) {
      grids.arg1_grids[later * cells + cell] = marker;
      grids.arg2_grids[later * cells + cell] = marker;
      grids.loop_grids[later * cells + cell] = marker;
    }
  }
}

int level_walk(const char* program, char* values, int stop_cell, world& w,
               grid_shape shape) noexcept {
  null_interpreter_observer none;
  return walk_levels(program, values, stop_cell, w, shape, none);
}

// Earlier loops of the gene must have finished first, so that their markers are in loop n's grids.
bool run_do_until(const gene_program& program, const gene_case_grids& grids, int n, world& w,
                  loop_ending ending) noexcept {
  null_interpreter_observer none;
  return loop_until(program, grids, n, w, ending, none);
}

bool run_gene(const gene_program& program, const gene_case_grids& grids, world& w,
              loop_ending ending) noexcept {
  null_interpreter_observer none;
  return run_loops_and_walk(program, grids, w, ending, none);
}

// If the observer throws, the world and the grids stay as far changed as the run had come.
bool run_gene(const gene_program& program, const gene_case_grids& grids, world& w,
              interpreter_observer& observer, loop_ending ending) {
  return run_loops_and_walk(program, grids, w, ending, observer);
}

}  // namespace stackgep
