// The course of one bottom-up walk over a gene's grid: which cells it
// evaluates, in which order, and where each node finds its arguments. The
// interpreter evaluates the nodes as it goes; the gene compiler lists them.
// Both follow this one course.
#pragma once

#include "blockworld/operations.hpp"
#include "chromosome/alphabet.hpp"
#include "expression/do_until.hpp"
#include "expression/expression_grid.hpp"
#include "expression/gene_layout.hpp"

namespace stackgep {

inline constexpr char finished_marker = 'W';
inline constexpr char failure_marker = '-';
inline constexpr int no_stop_cell = -1;

// What a walk does at one cell, holding `symbol` in the program grid, whose
// arguments would start at `first` on the next level. The first of these
// rules that matches applies:
//   - an arity marker as symbol, or as value (inside a loop that has
//     finished), moves the argument cursor past that many arguments;
//   - a finished loop's marker as value becomes "V" (`on_finished(cell)` is
//     told), and the cursor moves past two arguments;
//   - the stop cell, an "A", ends the walk: returns reached_stop_cell;
//   - any other node is handed to `on_node(cell, symbol, role, first)`,
//     which returns how many arguments it took (an "A" passed by takes none).
// Returns how far the cursor moves.
inline constexpr int reached_stop_cell = -1;

template <typename OnFinished, typename OnNode>
int walk_cell(char symbol, char* values, int cell, int stop_cell, int first,
              OnFinished& on_finished, OnNode& on_node) {
  const char value = values[cell];
  if (is_arity_marker(symbol)) {
    return marker_arity(symbol);
  }
  if (is_arity_marker(value)) {
    return marker_arity(value);
  }
  if (value == finished_marker) {
    values[cell] = true_value;
    on_finished(cell);
    return 2;
  }
  const symbol_role role = role_of(symbol);
  if (role == symbol_role::do_until && cell == stop_cell) {
    return reached_stop_cell;
  }
  return on_node(cell, symbol, role, first);
}

// One walk: symbols are read from the program grid, values and markers from
// the value grid (the two may be the same grid). Levels are walked from the
// last but one up to the root, each from slot 0 to its first empty cell, by
// walk_cell; a level whose next level is empty is passed over. Returns the
// cursor at the stop cell, or no_stop_cell when the walk reached none.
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
      const int moved = walk_cell(symbol, values, cell, stop_cell, shape.cell(level + 1, argument),
                                  on_finished, on_node);
      if (moved == reached_stop_cell) {
        return argument;
      }
      argument += moved;
    }
  }
  return no_stop_cell;
}

// The same course over a gene as it is read (expression/gene_layout.hpp),
// where a cell is a position and a level's cells are its positions, for
// walks whose cursor stays on the tree: each level's cursor starts where the
// arguments of its first node start, and moves by the arities of the nodes
// passed, or less. Such walks read only arguments of the nodes walked, so
// they never look past a level's positions, where a grid's "#" padding
// would be. The walk over every level:
template <typename OnFinished, typename OnNode>
void walk_positions(const gene_layout& layout, const char* program, char* values,
                    OnFinished&& on_finished, OnNode&& on_node) {
  // The deepest level holds leaves only.
  for (int level = layout.levels() - 2; level >= 0; --level) {
    const int end = layout.level_start(level + 1);
    int argument = end;
    for (int p = layout.level_start(level); p < end; ++p) {
      argument += walk_cell(program[p], values, p, no_stop_cell, argument, on_finished, on_node);
    }
  }
}

// The part of a loop's walk that evaluates one of its arguments: the walk
// over a grid where every cell outside the loop's node and that argument's
// sub-tree (`runs`, rooted one level below the node) holds its arity marker.
// Such cells only move the cursor by their arities, so the walk takes each
// level's run with the cursor where the arities before it put it, and
// passes over the rest; then it reaches the loop's node, its stop cell,
// with the cursor at the argument's root. Within the sub-tree the cursor
// moves as far as the arities, or less where a finished loop's "V" takes no
// argument.
template <typename OnFinished, typename OnNode>
void walk_argument(const position_runs& runs, const char* program, char* values,
                   OnFinished&& on_finished, OnNode&& on_node) {
  // The deepest run holds leaves only.
  for (int k = runs.levels - 2; k >= 0; --k) {
    int argument = runs.first[k + 1];
    for (int p = runs.first[k]; p < runs.end[k]; ++p) {
      argument += walk_cell(program[p], values, p, no_stop_cell, argument, on_finished, on_node);
    }
  }
}

}  // namespace stackgep
