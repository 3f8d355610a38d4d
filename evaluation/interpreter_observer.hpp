// Watching the interpreter at work, step by step, for tools that show a run.
// The engine's own runs are compiled with an observer that does nothing, so
// they pay nothing for the hook.
#pragma once

#include "blockworld/world.hpp"

namespace stackgep {

// The walks over a gene's grids: a loop's body, its condition, and the walk
// of the gene's remaining nodes once its loops have ended.
enum class walk_kind { body, condition, gene };

class interpreter_observer {
 public:
  static constexpr bool watching = true;

  virtual ~interpreter_observer() = default;

  // Loop n of the gene, its node at `node_cell`, starts iteration
  // `iteration` (1 for the first).
  virtual void on_iteration(int n, int node_cell, int iteration) = 0;
  // A walk starts: the body or the condition of loop n, or the gene walk (n is
  // then -1).
  virtual void on_walk(walk_kind kind, int n) = 0;
  // The node at `cell` was evaluated: its symbol, the values of its arguments
  // (y only for a node of two), its value, and the world after it. A finished
  // loop is reported where a walk turns its marker into "V" (once per walk's
  // grid), as its "A" with value "V" and both arguments "W".
  virtual void on_node(int cell, char symbol, char x, char y, char value, const world& w) = 0;
  // The condition of loop n, the value at `condition_cell`, was read as true
  // or false.
  virtual void on_condition(int n, int condition_cell, char value, bool holds) = 0;
  // Loop n ended after `iterations`: finished, or failed.
  virtual void on_loop_end(int n, int iterations, bool finished) = 0;
};

// The observer of the engine's own runs: every call is empty and inlined away.
struct null_interpreter_observer {
  static constexpr bool watching = false;

  void on_iteration(int /*n*/, int /*node_cell*/, int /*iteration*/) const noexcept {}
  void on_walk(walk_kind /*kind*/, int /*n*/) const noexcept {}
  void on_node(int /*cell*/, char /*symbol*/, char /*x*/, char /*y*/, char /*value*/,
               const world& /*w*/) const noexcept {}
  void on_condition(int /*n*/, int /*condition_cell*/, char /*value*/,
                    bool /*holds*/) const noexcept {}
  void on_loop_end(int /*n*/, int /*iterations*/, bool /*finished*/) const noexcept {}
};

}  // namespace stackgep
