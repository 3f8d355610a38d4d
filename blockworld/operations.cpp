/*
 * Edits the cell at the stack's height unguarded, so callers check has_top or needs_letter first.
 */
#include "blockworld/operations.hpp"

namespace stackgep {

void remove_top(world& w) noexcept {
  w.stack[stack_height(w.stack) - 1] = empty_cell;
  update_sensors(w);
  ++w.moves;
}

void place_needed(world& w) noexcept {
  w.stack[stack_height(w.stack)] = w.next_needed_block;
  update_sensors(w);
  ++w.moves;
}

}  // namespace stackgep
