#include "blockworld/world.hpp"

#include <algorithm>

namespace stackgep {

int stack_height(const stack_cells& stack) noexcept {
  for (int slot = stack_capacity - 1; slot >= 0; --slot) {
    if (stack[slot] != empty_cell) {
      return slot + 1;
    }
  }
  return 0;
}

int correct_run(const stack_cells& stack) noexcept {
  int m = 0;
  while (m < stack_capacity && stack[m] == target_word[m]) {
    ++m;
  }
  return m;
}

bool is_correct_stack(const stack_cells& stack) noexcept {
  const int height = stack_height(stack);
  return height > 0 && correct_run(stack) >= height;
}

void update_sensors(world& w) noexcept {
  const int height = stack_height(w.stack);
  if (height == 0) {
    w.top_block = no_block;
    w.top_correct_block = no_correct_block;
    w.next_needed_block = target_word[0];
    return;
  }
  w.top_block = w.stack[height - 1];
  if (correct_run(w.stack) >= height) {
    w.top_correct_block = w.top_block;
    w.next_needed_block = height < stack_capacity ? target_word[height] : no_needed_block;
  } else {
    w.top_correct_block = no_correct_block;
    w.next_needed_block = no_needed_block;
  }
}

world make_world(const stack_cells& stack) noexcept {
  world w;
  w.stack = stack;
  update_sensors(w);
  return w;
}

stack_cells stack_of(std::string_view letters) noexcept {
  stack_cells stack;
  stack.fill(empty_cell);
  std::copy_n(letters.begin(), std::min<std::size_t>(letters.size(), stack_capacity),
              stack.begin());
  return stack;
}

}  // namespace stackgep
