#include "blockworld/world.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace stackgep {

namespace {

// The first eight cells (or letters) as one word, slot 0 in the lowest byte.
std::uint64_t low_cells(const char* cells) noexcept {
  std::uint64_t word = 0;
  std::memcpy(&word, cells, sizeof word);
  return word;
}

// The high bit of every byte of `word` that is not zero, and no other bit.
constexpr std::uint64_t nonzero_bytes(std::uint64_t word) noexcept {
  constexpr std::uint64_t low_seven = 0x7F7F7F7F7F7F7F7Full;
  return (((word & low_seven) + low_seven) | word) & ~low_seven;
}

constexpr std::uint64_t repeated(char c) noexcept {
  return 0x0101010101010101ull * static_cast<unsigned char>(c);
}

// Eight cells are read as one word only where slot 0 is its lowest byte.
constexpr bool cells_as_words = std::endian::native == std::endian::little;

}  // namespace

int stack_height(const stack_cells& stack) noexcept {
  if constexpr (cells_as_words) {
    static_assert(stack_capacity == 9, "eight cells in a word and one apart");
    // The highest non-empty cell among the first eight, found without a
    // branch per cell; a ninth block makes the height 9.
    const std::uint64_t filled = nonzero_bytes(low_cells(stack.data()) ^ repeated(empty_cell));
    const int low_height = (64 - std::countl_zero(filled)) / 8;
    return stack[8] != empty_cell ? stack_capacity : low_height;
  }
  for (int slot = stack_capacity - 1; slot >= 0; --slot) {
    if (stack[slot] != empty_cell) {
      return slot + 1;
    }
  }
  return 0;
}

int correct_run(const stack_cells& stack) noexcept {
  if constexpr (cells_as_words) {
    // The first cell that differs from the word's letter, among the first
    // eight; when all eight match, the ninth decides.
    const std::uint64_t differing =
        nonzero_bytes(low_cells(stack.data()) ^ low_cells(target_word.data()));
    const int low_run = std::countr_zero(differing) / 8;
    return low_run < 8 ? low_run : 8 + (stack[8] == target_word[8] ? 1 : 0);
  }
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
  reset_world(w, stack);
  return w;
}

void reset_world(world& w, const stack_cells& stack) noexcept {
  w.stack = stack;
  w.moves = 0;
  update_sensors(w);
}

stack_cells stack_of(std::string_view letters) noexcept {
  stack_cells stack;
  stack.fill(empty_cell);
  std::copy_n(letters.begin(), std::min<std::size_t>(letters.size(), stack_capacity),
              stack.begin());
  return stack;
}

}  // namespace stackgep
