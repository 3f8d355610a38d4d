#include "blockworld/fitness_cases.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace stackgep {

stack_cells draw_case_stack(draw_stream& draws) noexcept {
  const int height = draws.between(1, stack_capacity);
  // The draws of random_between(0, 8) one after another until every position
  // of the word is taken, each position a letter for the next slot below the
  // height; a draw of a position already taken is passed over.
  std::array<int, stack_capacity> positions{};
  draws.distinct(stack_capacity - 1, positions);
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
  with_draw_stream(random, [&cases, random_cases](draw_stream& draws) {
    for (std::size_t c = 0; c < random_cases; ++c) {
      reset_world(cases[c], draw_case_stack(draws));
    }
  });
  cases[random_cases] = make_world(stack_of(""));
}

}  // namespace stackgep
