#include "blockworld/operations.hpp"

namespace stackgep {

namespace {

// The stack is empty or a correct stack: no block is out of place.
bool nothing_out_of_place(const world& w) noexcept {
  return w.top_block == no_block || w.top_correct_block != no_correct_block;
}

}  // namespace

char truth_of(char value, const world& w) noexcept {
  switch (value) {
    case 'u':
      return w.top_block != no_block ? true_value : false_value;
    case 't':
      return nothing_out_of_place(w) ? true_value : false_value;
    case 'p':
      return w.next_needed_block != no_needed_block ? true_value : false_value;
    default:
      return value;
  }
}

char apply_not(char x, const world& w) noexcept {
  return truth_of(x, w) == false_value ? true_value : false_value;
}

char apply_remove(char x, world& w) noexcept {
  const bool removes = (x == 'u' && w.top_block != no_block) ||
                       (x == 't' && w.top_correct_block != no_correct_block);
  if (removes) {
    w.stack[stack_height(w.stack) - 1] = empty_cell;
    update_sensors(w);
    ++w.moves;
  }
  return x;
}

char apply_move(char x, world& w) noexcept {
  if (x == 'p' && w.next_needed_block != no_needed_block) {
    w.stack[stack_height(w.stack)] = w.next_needed_block;
    update_sensors(w);
    ++w.moves;
  }
  return x;
}

char apply_equal(char x, char y, const world& w) noexcept {
  if (x == y) {
    return true_value;
  }
  if ((x == 'u' && y == 't') || (x == 't' && y == 'u')) {
    return nothing_out_of_place(w) ? true_value : false_value;
  }
  return false_value;
}

}  // namespace stackgep
