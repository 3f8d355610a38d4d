#include "blockworld/fitness_cases.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "random/draw_runs.hpp"

namespace stackgep {

stack_cells case_stack(const sized_order& drawn) noexcept {
  // The size is the height; each value of the order, a position in the word,
  // puts that letter into the next slot below the height.
  static_assert(sized_order::values == stack_capacity, "a position for every slot");
  const int height = drawn.size;
  const auto& positions = drawn.order;
  const auto cell = [height, &positions](int slot) {
    return slot < height ? target_word[static_cast<std::size_t>(positions[slot])] : empty_cell;
  };
  stack_cells stack;
  if constexpr (std::endian::native == std::endian::little) {
    // The first eight cells are gathered in a word and stored at once: the
    // sensors read them as one word, and a word read right after single-byte
    // stores to it waits for them to reach memory.
    static_assert(stack_capacity == 9, "eight cells in a word and one apart");
    std::uint64_t low = 0;
    for (int slot = 0; slot < 8; ++slot) {
      low |= std::uint64_t{static_cast<unsigned char>(cell(slot))} << (8 * slot);
    }
    std::memcpy(stack.data(), &low, sizeof low);
    stack[8] = cell(8);
  } else {
    for (int slot = 0; slot < stack_capacity; ++slot) {
      stack[slot] = cell(slot);
    }
  }
  return stack;
}

void draw_fitness_cases(random_generator& random, case_worlds& cases) noexcept {
  const std::size_t random_cases = cases.size() - 1;
  // The cases' draws are made a batch at a time, every batch starting where
  // the one before ended.
  std::array<sized_order, 16> drawn;
  for (std::size_t first = 0; first < random_cases; first += drawn.size()) {
    const std::span<sized_order> batch(drawn.data(), std::min(drawn.size(), random_cases - first));
    draw_sized_orders(random, batch);
    for (std::size_t c = 0; c < batch.size(); ++c) {
      reset_world(cases[first + c], case_stack(batch[c]));
    }
  }
  cases[random_cases] = make_world(stack_of(""));
}

}  // namespace stackgep
