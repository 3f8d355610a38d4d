// The course of one bottom-up walk over a gene's grid: which cells it
// evaluates, in which order, and where each node finds its arguments. The
// interpreter evaluates the nodes as it goes; the gene compiler lists them.
// Both follow this one course.
#pragma once

#include "blockworld/operations.hpp"
#include "chromosome/alphabet.hpp"
#include "expression/do_until.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

inline constexpr char finished_marker = 'W';
inline constexpr char failure_marker = '-';
inline constexpr int no_stop_cell = -1;

// One walk: symbols are read from the program grid, values and markers from
// the value grid (the two may be the same grid). Levels are walked from the
// last but one up to the root, each from slot 0 to its first empty cell; a
// level whose next level is empty is passed over. At each cell the first of
// these rules that matches applies:
//   - an arity marker as symbol, or as value (inside a loop that has
//     finished), moves the argument cursor past that many arguments;
//   - a finished loop's marker as value becomes "V" (`on_finished(cell)` is
//     told), and the cursor moves past two arguments;
//   - the stop cell, an "A", ends the walk, which returns the cursor there;
//   - any other node is handed to `on_node(cell, symbol, role, first)`,
//     `first` the cell of its first argument on the next level, which
//     returns how many arguments it took (an "A" passed by takes none).
// Returns no_stop_cell when the walk reached no stop cell.
template <typename OnFinished, typename OnNode>
int walk_course(const char* program, char* values, int stop_cell, grid_shape shape,
                OnFinished&& on_finished, OnNode&& on_node) {
  // The last level holds no node with arguments; every argument lies one
  // level below its node and is walked before it.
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
      if (is_arity_marker(symbol)) {
        argument += marker_arity(symbol);
        continue;
      }
      if (is_arity_marker(value)) {
        argument += marker_arity(value);
        continue;
      }
      if (value == finished_marker) {
        values[cell] = true_value;
        on_finished(cell);
        argument += 2;
        continue;
      }
      const symbol_role role = role_of(symbol);
      if (role == symbol_role::do_until && cell == stop_cell) {
        return argument;
      }
      argument += on_node(cell, symbol, role, shape.cell(level + 1, argument));
    }
  }
  return no_stop_cell;
}

}  // namespace stackgep
