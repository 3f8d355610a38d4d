#include "blockworld/operations.hpp"

namespace stackgep {

namespace {

// The stack is empty or a correct stack: no block is out of place.
bool nothing_out_of_place(const world& w) noexcept {
  return w.top_block == no_block || w.top_correct_block != no_correct_block;
}

}  // namespace

char truth_of(char value, const world& w) noexcept {
  switch (sensor_read_by(value)) {
    case sensor::current_stack:
      return w.top_block != no_block ? true_value : false_value;
    case sensor::top_correct_block:
      return nothing_out_of_place(w) ? true_value : false_value;
    case sensor::next_needed_block:
      return w.next_needed_block != no_needed_block ? true_value : false_value;
    case sensor::none:
      break;
  }
  return value;
}

char apply_not(char x, const world& w) noexcept {
  return truth_of(x, w) == false_value ? true_value : false_value;
}

char apply_remove(char x, world& w) noexcept {
  const sensor read = sensor_read_by(x);
  const bool removes =
      (read == sensor::current_stack && w.top_block != no_block) ||
      (read == sensor::top_correct_block && w.top_correct_block != no_correct_block);
  if (removes) {
    w.stack[stack_height(w.stack) - 1] = empty_cell;
    update_sensors(w);
    ++w.moves;
  }
  return x;
}

char apply_move(char x, world& w) noexcept {
  if (sensor_read_by(x) == sensor::next_needed_block && w.next_needed_block != no_needed_block) {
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
  const sensor a = sensor_read_by(x);
  const sensor b = sensor_read_by(y);
  if ((a == sensor::current_stack && b == sensor::top_correct_block) ||
      (a == sensor::top_correct_block && b == sensor::current_stack)) {
    return nothing_out_of_place(w) ? true_value : false_value;
  }
  return false_value;
}

}  // namespace stackgep
