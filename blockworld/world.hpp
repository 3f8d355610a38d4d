// The block world: one stack of lettered blocks and the three sensors that
// the terminals read.
#pragma once

#include <array>
#include <string_view>

#include "chromosome/alphabet.hpp"

namespace stackgep {

inline constexpr std::string_view target_word = "universal";
// A stack holds at most the whole word.
inline constexpr int stack_capacity = static_cast<int>(target_word.size());

// Sensor values that name no block.
inline constexpr char no_block = '*';
inline constexpr char no_correct_block = '@';
inline constexpr char no_needed_block = '$';

using stack_cells = std::array<char, stack_capacity>;

// A stack (slot 0 the bottom, "#" above the top) with its sensors, which are
// kept equal to their definitions after every move, and the number of moves
// made on it.
struct world {
  stack_cells stack{};
  char top_block = no_block;
  char top_correct_block = no_correct_block;
  char next_needed_block = 'u';
  int moves = 0;
};

[[nodiscard]] int stack_height(const stack_cells& stack) noexcept;

// Number of bottom blocks that already spell the start of the target word.
[[nodiscard]] int correct_run(const stack_cells& stack) noexcept;

// Not empty, and every block is the word's letter of its slot.
[[nodiscard]] bool is_correct_stack(const stack_cells& stack) noexcept;

// Sets the three sensors from the stack.
void update_sensors(world& w) noexcept;

// A world on the given stack, sensors set.
[[nodiscard]] world make_world(const stack_cells& stack) noexcept;

// Makes `w` the world on the given stack, as make_world does, where it lies:
// a world returned by value is read back whole right after its sensors are
// stored byte by byte, and that read waits for the stores to reach memory.
void reset_world(world& w, const stack_cells& stack) noexcept;

// A stack from bottom-first letters, "#" above them.
[[nodiscard]] stack_cells stack_of(std::string_view letters) noexcept;

}  // namespace stackgep
