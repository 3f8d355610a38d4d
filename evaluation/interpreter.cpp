#include "evaluation/interpreter.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "blockworld/operations.hpp"

namespace stackgep {

int level_walk(const char* program, char* values, int stop_cell, world& w,
               grid_shape shape) noexcept {
  // The last level holds no node with arguments; every argument lies one level below
  // its node and is evaluated before it.
  for (int level = shape.levels - 2; level >= 0; --level) {
    if (program[shape.cell(level + 1, 0)] == empty_cell) {
      continue;
    }
    int argument = 0;
    for (int slot = 0; slot < shape.slots; ++slot) {
      const int cell = shape.cell(level, slot);
      const char symbol = program[cell];
      if (symbol == empty_cell) {
        break;
      }
      const char value = values[cell];
      // The rules are tried in this order; the first that matches applies.
      if (is_arity_marker(symbol)) {
        argument += marker_arity(symbol);
        continue;
      }
      if (is_arity_marker(value)) {
        // Inside a loop that has already finished.
        argument += marker_arity(value);
        continue;
      }
      if (value == finished_marker) {
        values[cell] = true_value;
        argument += 2;
        continue;
      }
      // The value of the node's n-th argument, one level below.
      const auto argument_value = [values, shape, level, argument](int n) {
        return values[shape.cell(level + 1, argument + n)];
      };
      switch (role_of(symbol)) {
        case symbol_role::terminal:
          // A terminal's value is its own symbol, already in the value grid.
          break;
        case symbol_role::do_until:
          // A loop that has not finished: the walk of its own body or
          // condition ends here; any other walk passes it by.
          if (cell == stop_cell) {
            return argument;
          }
          break;
        case symbol_role::negation:
          values[cell] = apply_not(argument_value(0), w);
          argument += 1;
          break;
        case symbol_role::removal:
          values[cell] = apply_remove(argument_value(0), w);
          argument += 1;
          break;
        case symbol_role::placement:
          values[cell] = apply_move(argument_value(0), w);
          argument += 1;
          break;
        case symbol_role::equality:
          values[cell] = apply_equal(argument_value(0), argument_value(1), w);
          argument += 2;
          break;
        case symbol_role::none:
          break;
      }
    }
  }
  return no_stop_cell;
}

namespace {

// Two stacks cell for cell, eight cells at a time.
bool same_stack(const stack_cells& a, const stack_cells& b) noexcept {
  static_assert(stack_capacity == 9, "eight cells in a word and one apart");
  std::uint64_t low_a = 0;
  std::uint64_t low_b = 0;
  std::memcpy(&low_a, a.data(), sizeof low_a);
  std::memcpy(&low_b, b.data(), sizeof low_b);
  return low_a == low_b && a[8] == b[8];
}

// Masks a finished loop's sub-tree for every walk that follows on this case:
// the gene walk and the walks of the gene's later loops.
void finish_loop(const gene_program& program, const gene_case_grids& grids, int n,
                 int node_cell) noexcept {
  const int cells = program.shape.cells;
  char* loop = grids.loop_grids + n * cells;
  grids.arg2_grids[n * cells + node_cell] = finished_marker;
  loop[node_cell] = finished_marker;
  for (int cell = 0; cell < cells; ++cell) {
    const char content = loop[cell];
    if (content == empty_cell || is_arity_marker(content)) {
      continue;
    }
    const char marker = content == finished_marker ? finished_marker : arity_marker(content);
    grids.expression[cell] = marker;
    for (int later = n + 1; later < program.du_count; ++later) {
      grids.arg1_grids[later * cells + cell] = marker;
      grids.arg2_grids[later * cells + cell] = marker;
      grids.loop_grids[later * cells + cell] = marker;
    }
  }
}

}  // namespace

bool run_do_until(const gene_program& program, const gene_case_grids& grids, int n, world& w,
                  loop_ending ending) noexcept {
  const grid_shape shape = program.shape;
  const int level = program.du_level[n];
  const int node_cell = shape.cell(level, program.du_slot[n]);
  const char* body = program.arg1_grids + n * shape.cells;
  const char* condition = program.arg2_grids + n * shape.cells;
  char* body_values = grids.arg1_grids + n * shape.cells;
  char* condition_values = grids.arg2_grids + n * shape.cells;
  // A loop moves blocks only by removing the top one and placing the next
  // needed letter, so from one stack it reaches its prefixes (at most ten)
  // and the correct stacks (nine more): it repeats a start before it has
  // recorded twenty. Should it ever record as many as there is room for, it
  // runs on to the iteration limit, as the definition does.
  std::array<stack_cells, 32> starts;
  int start_count = 0;
  for (int iteration = 1; iteration <= program.iteration_limit; ++iteration) {
    if (ending == loop_ending::on_repeat && iteration > 1 &&
        start_count < static_cast<int>(starts.size())) {
      if (std::any_of(starts.begin(), starts.begin() + start_count,
                      [&w](const stack_cells& start) { return same_stack(start, w.stack); })) {
        return false;
      }
      starts[start_count++] = w.stack;
    }
    level_walk(body, body_values, node_cell, w, shape);
    const int argument = level_walk(condition, condition_values, node_cell, w, shape);
    char holds = false_value;
    if (argument != no_stop_cell) {
      // The condition is the node's second argument; a finished nested loop
      // there counts as true.
      const int condition_cell = shape.cell(level + 1, argument + 1);
      holds = condition[condition_cell] == do_until_symbol
                  ? true_value
                  : truth_of(condition_values[condition_cell], w);
    }
    if (holds == true_value) {
      finish_loop(program, grids, n, node_cell);
      return true;
    }
  }
  return false;
}

bool run_gene(const gene_program& program, const gene_case_grids& grids, world& w,
              loop_ending ending) noexcept {
  for (int n = 0; n < program.du_count; ++n) {
    if (!run_do_until(program, grids, n, w, ending)) {
      return false;
    }
  }
  level_walk(grids.expression, grids.expression, no_stop_cell, w, program.shape);
  return true;
}

}  // namespace stackgep
