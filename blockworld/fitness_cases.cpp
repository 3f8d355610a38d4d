#include "blockworld/fitness_cases.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "random/draw_runs.hpp"

namespace stackgep {

void reset_case_world(world& w, const sized_order& drawn) noexcept {
  static_assert(sized_order::values == stack_capacity, "a position for every slot");
  // The size is the height; each value of the order, a position in the word,
  // puts that letter into the next slot below the height.
  const int height = drawn.size;
  const auto letter = [&drawn](int slot) {
    return static_cast<unsigned char>(target_word[drawn.order[static_cast<std::size_t>(slot)]]);
  };
  if constexpr (std::endian::native == std::endian::little) {
    // The first eight cells are worked out as one word, the sensors read
    // from it, and the world written once: no branch on the height, and no
    // read of cells right after they were stored.
    static_assert(stack_capacity == 9, "eight cells in a word and one apart");
    std::uint64_t letters = 0;
    for (int slot = 0; slot < 8; ++slot) {
      letters |= std::uint64_t{letter(slot)} << (8 * slot);
    }
    const std::uint64_t below_height =
        height >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << (8 * height));
    const std::uint64_t empty = 0x0101010101010101ull * static_cast<unsigned char>(empty_cell);
    const std::uint64_t low = (letters & below_height) | (empty & ~below_height);
    const char ninth = height == stack_capacity ? static_cast<char>(letter(8)) : empty_cell;
    std::uint64_t word_start = 0;
    std::memcpy(&word_start, target_word.data(), sizeof word_start);
    // The order is a permutation: when the first eight letters are the
    // word's, so is the ninth.
    const bool correct = ((low ^ word_start) & below_height) == 0;
    const char top =
        height == stack_capacity ? ninth : static_cast<char>(low >> (8 * (height - 1)) & 0xFFu);
    std::memcpy(w.stack.data(), &low, sizeof low);
    w.stack[8] = ninth;
    w.top_block = top;
    w.top_correct_block = correct ? top : no_correct_block;
    w.next_needed_block = correct && height < stack_capacity
                              ? target_word[static_cast<std::size_t>(height)]
                              : no_needed_block;
    w.moves = 0;
  } else {
    stack_cells stack;
    for (int slot = 0; slot < stack_capacity; ++slot) {
      stack[slot] = slot < height ? static_cast<char>(letter(slot)) : empty_cell;
    }
    reset_world(w, stack);
  }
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
      reset_case_world(cases[first + c], batch[c]);
    }
  }
  cases[random_cases] = make_world(stack_of(""));
}

}  // namespace stackgep
