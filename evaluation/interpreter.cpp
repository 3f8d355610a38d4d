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

template <typename Observer>
int walk_levels(const char* program, char* values, int stop_cell, world& w,
                Observer& observer) noexcept(quiet<Observer>) {
  // Level 4 holds no node with arguments; every argument lies one level below
  // its node and is evaluated before it.
  for (int level = grid_levels - 2; level >= 0; --level) {
    if (program[grid_cell(level + 1, 0)] == empty_cell) {
      continue;
    }
    int argument = 0;
    for (int slot = 0; slot < grid_slots; ++slot) {
      const int cell = grid_cell(level, slot);
      const char symbol = program[cell];
      if (symbol == empty_cell) {
        break;
      }
      const char value = values[cell];
      // The rules are tried in this order; the first that matches applies.
      if (is_arity_marker(symbol)) {
        argument += marker_arity(symbol);
      } else if (is_arity_marker(value)) {
        // Inside a loop that has already finished.
        argument += marker_arity(value);
      } else if (value == finished_marker) {
        values[cell] = true_value;
        argument += 2;
        // In the gene walk the node's own cell holds the marker: it is an "A".
        observer.on_node(cell, 'A', finished_marker, finished_marker, true_value, w);
      } else if (is_terminal_symbol(symbol)) {
        // A terminal's value is its own symbol, already in the value grid.
      } else if (symbol == 'A' && cell == stop_cell) {
        return argument;
      } else if (symbol == 'N' || symbol == 'R' || symbol == 'C') {
        const char x = values[grid_cell(level + 1, argument)];
        values[cell] = symbol == 'N'   ? apply_not(x, w)
                       : symbol == 'R' ? apply_remove(x, w)
                                       : apply_move(x, w);
        argument += 1;
        observer.on_node(cell, symbol, x, 0, values[cell], w);
      } else if (symbol == equal_symbol) {
        const char x = values[grid_cell(level + 1, argument)];
        const char y = values[grid_cell(level + 1, argument + 1)];
        values[cell] = apply_equal(x, y, w);
        argument += 2;
        observer.on_node(cell, symbol, x, y, values[cell], w);
      }
    }
  }
  return no_stop_cell;
}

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
  char* loop = grids.loop_grids + n * grid_cells;
  grids.arg2_grids[n * grid_cells + node_cell] = finished_marker;
  loop[node_cell] = finished_marker;
  for (int cell = 0; cell < grid_cells; ++cell) {
    const char content = loop[cell];
    if (content == empty_cell || is_arity_marker(content)) {
      continue;
    }
    const char marker = content == finished_marker ? finished_marker : arity_marker(content);
    grids.expression[cell] = marker;
    for (int later = n + 1; later < program.du_count; ++later) {
      grids.arg1_grids[later * grid_cells + cell] = marker;
      grids.arg2_grids[later * grid_cells + cell] = marker;
      grids.loop_grids[later * grid_cells + cell] = marker;
    }
  }
}

template <typename Observer>
bool loop_until(const gene_program& program, const gene_case_grids& grids, int n, world& w,
                loop_ending ending, Observer& observer) noexcept(quiet<Observer>) {
  const int level = program.du_level[n];
  const int node_cell = grid_cell(level, program.du_slot[n]);
  const char* body = program.arg1_grids + n * grid_cells;
  const char* condition = program.arg2_grids + n * grid_cells;
  char* body_values = grids.arg1_grids + n * grid_cells;
  char* condition_values = grids.arg2_grids + n * grid_cells;
  std::array<stack_cells, du_iteration_limit> starts;
  int start_count = 0;
  for (int iteration = 1; iteration <= du_iteration_limit; ++iteration) {
    if (ending == loop_ending::on_repeat && iteration > 1) {
      if (std::any_of(starts.begin(), starts.begin() + start_count,
                      [&w](const stack_cells& start) { return same_stack(start, w.stack); })) {
        observer.on_loop_end(n, iteration - 1, false);
        return false;
      }
      starts[start_count++] = w.stack;
    }
    observer.on_iteration(n, node_cell, iteration);
    observer.on_walk(walk_kind::body, n);
    walk_levels(body, body_values, node_cell, w, observer);
    observer.on_walk(walk_kind::condition, n);
    const int argument = walk_levels(condition, condition_values, node_cell, w, observer);
    char holds = false_value;
    int condition_cell = no_stop_cell;
    if (argument != no_stop_cell) {
      // The condition is the node's second argument; a finished nested loop
      // there counts as true.
      condition_cell = grid_cell(level + 1, argument + 1);
      holds = condition[condition_cell] == 'A' ? true_value
                                               : truth_of(condition_values[condition_cell], w);
    }
    if constexpr (Observer::watching) {
      const bool nested_loop = condition_cell != no_stop_cell && condition[condition_cell] == 'A';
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
  observer.on_loop_end(n, du_iteration_limit, false);
  return false;
}

template <typename Observer>
bool run_loops_and_walk(const gene_program& program, const gene_case_grids& grids, world& w,
                        loop_ending ending, Observer& observer) noexcept(quiet<Observer>) {
  for (int n = 0; n < program.du_count; ++n) {
    if (!loop_until(program, grids, n, w, ending, observer)) {
      return false;
    }
  }
  observer.on_walk(walk_kind::gene, -1);
  walk_levels(grids.expression, grids.expression, no_stop_cell, w, observer);
  return true;
}

}  // namespace

int level_walk(const char* program, char* values, int stop_cell, world& w) noexcept {
  null_interpreter_observer none;
  return walk_levels(program, values, stop_cell, w, none);
}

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

bool run_gene(const gene_program& program, const gene_case_grids& grids, world& w,
              interpreter_observer& observer, loop_ending ending) {
  return run_loops_and_walk(program, grids, w, ending, observer);
}

gene_program program_of(const expression_areas& expression, const do_until_areas& do_until,
                        int gene) noexcept {
  const int offset = du_entry_offset(gene, 0);
  return gene_program{
      do_until.du_arg1_grids.data() + offset,
      do_until.du_arg2_grids.data() + offset,
      do_until.du_level.data() + gene * du_entries_per_gene,
      do_until.du_slot.data() + gene * du_entries_per_gene,
      expression.du_count[gene],
  };
}

gene_case_grids case_grids_of(expression_areas& expression, do_until_areas& do_until,
                              int fitness_case, int gene) noexcept {
  const int offset = fitness_case * du_population_length + du_entry_offset(gene, 0);
  return gene_case_grids{
      expression.case_grid_of(fitness_case, gene).data(),
      do_until.case_du_loop_grids.data() + offset,
      do_until.case_du_arg1_grids.data() + offset,
      do_until.case_du_arg2_grids.data() + offset,
  };
}

void execute_population(expression_areas& expression, do_until_areas& do_until,
                        fitness_case_areas& cases) noexcept {
  for (int c = 0; c < case_count; ++c) {
    for (int k = 0; k < population_size; ++k) {
      world& w = cases.work[work_index(c, k)];
      char* first_gene_root = expression.case_grid_of(c, gene_index(k, 0)).data();
      for (int j = 0; j < gene_count; ++j) {
        const int g = gene_index(k, j);
        if (!run_gene(program_of(expression, do_until, g),
                      case_grids_of(expression, do_until, c, g), w)) {
          *first_gene_root = failure_marker;
          break;
        }
      }
      stack_cells& result = cases.result_stacks[work_index(c, k)];
      if (*first_gene_root == failure_marker) {
        result.fill(failure_marker);
      } else {
        result = w.stack;
      }
    }
  }
}

}  // namespace stackgep
