/*
 * Checks the three sensors, height and correct run of a letter stack against expected values and
 * against plain loops. Words become stacks through stack_of, and make_world or update_sensors
 * derives the sensors from the cells. The sensors are stored beside the stack, so a test that
 * writes w.stack calls update_sensors before reading them.
 */
#include "blockworld/world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "random/generator.hpp"

namespace stackgep {
namespace {

// Keeps the empty cells as '#', so a failure message shows holes and the exact slot of each block.
std::string shown(const stack_cells& stack) {
  return std::string(stack.begin(), stack.end());
}

TEST(world, stack_of_puts_the_letters_bottom_first_and_empty_cells_above) {
  EXPECT_EQ(shown(stack_of("")), "#########");
  EXPECT_EQ(shown(stack_of("nu")), "nu#######");
  EXPECT_EQ(shown(stack_of("universal")), "universal");
}

// The three sensors, height, correct run and correctness of stacks written
// bottom first.
TEST(world, sensors_follow_the_stack) {
  struct row {
    const char* what;
    std::string_view letters;
    char top_block;
    char top_correct_block;
    char next_needed_block;
    int height;
    int correct_run;
    bool correct;
  };
  // In "unl" the run stops at 2 below a height of 3, so no top block is correct ('@') and no block
  // is needed ('$'). The empty stack is the special case: run and height are both 0, yet it does
  // not count as correct.
  const row rows[] = {
      {"the empty stack names no block and needs u", "", '*', '@', 'u', 0, 0, false},
      {"u alone is correct and needs n", "u", 'u', 'u', 'n', 1, 1, true},
      {"nu has a wrong bottom block", "nu", 'u', '@', '$', 2, 0, false},
      {"univ is correct and needs e", "univ", 'v', 'v', 'e', 4, 4, true},
      {"universa is correct and needs l", "universa", 'a', 'a', 'l', 8, 8, true},
      {"the complete word needs nothing", "universal", 'l', 'l', '$', 9, 9, true},
      {"a wrong block on a correct beginning", "unl", 'l', '@', '$', 3, 2, false},
      {"nine letters in another order", "nuiversal", 'l', '@', '$', 9, 0, false},
      {"nine letters reversed", "lasrevinu", 'u', '@', '$', 9, 0, false},
      {"nine letters with only the last two swapped", "universla", 'a', '@', '$', 9, 7, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const world w = make_world(stack_of(r.letters));
    EXPECT_EQ(w.top_block, r.top_block);
    EXPECT_EQ(w.top_correct_block, r.top_correct_block);
    EXPECT_EQ(w.next_needed_block, r.next_needed_block);
    EXPECT_EQ(stack_height(w.stack), r.height);
    EXPECT_EQ(correct_run(w.stack), r.correct_run);
    EXPECT_EQ(is_correct_stack(w.stack), r.correct);
  }
}

TEST(world, update_sensors_replaces_stale_sensors) {
  world w = make_world(stack_of("universal"));
  // The sensors still describe the full word here. Both changes of stack alter all three expected
  // sensors, so one left unrefreshed fails.
  w.stack = stack_of("");
  update_sensors(w);
  EXPECT_EQ(w.top_block, '*');
  EXPECT_EQ(w.top_correct_block, '@');
  EXPECT_EQ(w.next_needed_block, 'u');
  w.stack = stack_of("un");
  update_sensors(w);
  EXPECT_EQ(w.top_block, 'n');
  EXPECT_EQ(w.top_correct_block, 'n');
  EXPECT_EQ(w.next_needed_block, 'i');
}

// Height and correct run by the plain scans, for stacks of any cells.
int height_by_scan(const stack_cells& stack) {
  int height = 0;
  for (int slot = 0; slot < stack_capacity; ++slot) {
    // An empty cell keeps the height found so far, so holes count: 'u', a hole and 'n' give 3.
    height = stack[slot] != empty_cell ? slot + 1 : height;
  }
  return height;
}

int run_by_scan(const stack_cells& stack) {
  int m = 0;
  // The bound comes first, so a full correct stack ends at 9 without reading past the last cell.
  while (m < stack_capacity && stack[m] == target_word[m]) {
    ++m;
  }
  return m;
}

TEST(world, height_and_correct_run_match_the_plain_scans_on_every_kind_of_stack) {
  // Cells from the word's letters, the empty cell and a few strangers, so
  // that holes, full stacks and full correct runs all occur.
  const std::string cells = "universal##!~\x80";
  random_generator random(77);
  int full_runs = 0;
  for (int n = 0; n < 200000; ++n) {
    stack_cells stack;
    // Roughly three stacks in ten copy the word in most slots; picking each of nine slots from
    // fourteen characters alone would almost never complete it.
    const bool word_first = random_between(random, 0, 9, 0) < 3;
    for (int slot = 0; slot < stack_capacity; ++slot) {
      const int pick = random_between(random, 0, 99, 0) % static_cast<int>(cells.size());
      stack[slot] =
          word_first && random_between(random, 0, 9, 0) < 8 ? target_word[slot] : cells[pick];
    }
    ASSERT_EQ(stack_height(stack), height_by_scan(stack)) << shown(stack);
    ASSERT_EQ(correct_run(stack), run_by_scan(stack)) << shown(stack);
    full_runs += correct_run(stack) == stack_capacity ? 1 : 0;
  }
  EXPECT_GT(full_runs, 0) << "the stacks should include the whole word";
}

}  // namespace
}  // namespace stackgep
