/*
 * Checks what truth, not, removal, placement and equality give on block stacks, and what they do
 * to them. Most tests run a table of rows: each builds a world from letters, applies an operation
 * and compares the outcome with values written out by hand. The last test has no such table; it
 * takes the world version as the reference and demands the same answers from a stack known only by
 * its state number.
 */
#include "blockworld/operations.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "blockworld/stack_state.hpp"

namespace stackgep {
namespace {

// Includes the "#" of the empty slots, so comparing two of these texts also checks that nothing is
// left above the top block.
std::string shown(const stack_cells& stack) {
  return std::string(stack.begin(), stack.end());
}

// Packs the three sensors into one text, so that a row can state them together: "vve" for univ. In
// the expected values "*" stands for no top block, "@" for no correct one and "$" for no block to
// place next.
std::string sensors_of(const world& w) {
  return {w.top_block, w.top_correct_block, w.next_needed_block};
}

// One stack of each kind that decides truth: empty, correct, complete, and
// with a block out of place.
constexpr std::string_view empty_stack = "";
constexpr std::string_view correct_stack = "univ";
constexpr std::string_view complete_word = "universal";
// Wrong from its first block on, so it has no correct block at all, unlike "unl" in the rows
// below, which goes wrong only at its top.
constexpr std::string_view wrong_stack = "nu";

// Both functions are held against the same expected truth, so a mistake shared by them would still
// show. On nu the value p is false although the word is incomplete: no block can be placed until
// the wrong ones are gone.
TEST(operations, truth_of_values_and_not_their_opposite) {
  struct row {
    char value;
    std::string_view letters;
    char truth;
  };
  const row rows[] = {
      // u holds when a block is on the stack.
      {'u', empty_stack, 'F'},
      {'u', correct_stack, 'V'},
      {'u', complete_word, 'V'},
      {'u', wrong_stack, 'V'},
      // t fails only when a block is out of place, so it holds on the empty stack.
      {'t', empty_stack, 'V'},
      {'t', correct_stack, 'V'},
      {'t', complete_word, 'V'},
      {'t', wrong_stack, 'F'},
      {'t', "unl", 'F'},
      // p holds while a block is needed.
      {'p', empty_stack, 'V'},
      {'p', correct_stack, 'V'},
      {'p', "universa", 'V'},
      {'p', complete_word, 'F'},
      {'p', wrong_stack, 'F'},
      // Truth values come back as they are, whatever the stack.
      {'V', empty_stack, 'V'},
      {'V', wrong_stack, 'V'},
      {'F', correct_stack, 'F'},
      {'F', complete_word, 'F'},
  };
  for (const row& r : rows) {
    // Names the row in a failure message; the expectations do not stop the loop, so one run shows
    // every row that fails.
    SCOPED_TRACE(std::string(1, r.value) + " on \"" + std::string(r.letters) + "\"");
    const world w = make_world(stack_of(r.letters));
    EXPECT_EQ(truth_of(r.value, w), r.truth);
    EXPECT_EQ(apply_not(r.value, w), r.truth == 'V' ? 'F' : 'V');
  }
}

// R and C: the move each makes, the stack and sensors afterwards, the count
// of moves, and the value passed on, which is always the argument.
TEST(operations, remove_and_move_change_the_stack_and_keep_the_sensors) {
  struct row {
    const char* what;
    char op;
    char argument;
    std::string_view before;
    std::string_view after;
    const char* sensors;  // top block, top correct block, next needed block
  };
  // Read together, the rows fix when a block moves: R(u) needs any block, R(t) a correct stack
  // that is not empty, C(p) a correct stack that is not complete. The sensors are the ones after
  // the call: taking l from unl leaves un, whose top n is now correct and whose next block is i,
  // hence "nni".
  const row rows[] = {
      {"R(u) on nu leaves n, still not correct", 'R', 'u', "nu", "n", "n@$"},
      {"R(u) uncovering a correct stack makes it correct", 'R', 'u', "unl", "un", "nni"},
      {"R(u) of the last block leaves the empty stack", 'R', 'u', "u", "", "*@u"},
      {"R(u) on the complete word", 'R', 'u', "universal", "universa", "aal"},
      {"R(u) on the empty stack moves nothing", 'R', 'u', "", "", "*@u"},
      {"R(u) on a longer wrong stack stays wrong", 'R', 'u', "nuv", "nu", "u@$"},
      {"R(t) on a correct stack removes its top", 'R', 't', "univ", "uni", "iiv"},
      {"R(t) on the complete word removes l", 'R', 't', "universal", "universa", "aal"},
      {"R(t) on a stack that is not correct moves nothing", 'R', 't', "unl", "unl", "l@$"},
      {"R(t) on the empty stack moves nothing", 'R', 't', "", "", "*@u"},
      {"R(p) never moves", 'R', 'p', "univ", "univ", "vve"},
      {"R(V) never moves", 'R', 'V', "nu", "nu", "u@$"},
      {"R(F) never moves", 'R', 'F', "univ", "univ", "vve"},
      {"C(p) on the empty stack places u", 'C', 'p', "", "u", "uun"},
      {"C(p) on univ places e", 'C', 'p', "univ", "unive", "eer"},
      {"C(p) on universa places l and needs nothing more", 'C', 'p', "universa", "universal",
       "ll$"},
      {"C(p) on the complete word moves nothing", 'C', 'p', "universal", "universal", "ll$"},
      {"C(p) on nu moves nothing", 'C', 'p', "nu", "nu", "u@$"},
      {"C(u) never moves, not even on the empty stack", 'C', 'u', "", "", "*@u"},
      {"C(u) never moves", 'C', 'u', "univ", "univ", "vve"},
      {"C(t) never moves", 'C', 't', "univ", "univ", "vve"},
      {"C(t) never moves on the empty stack", 'C', 't', "", "", "*@u"},
      {"C(V) never moves", 'C', 'V', "", "", "*@u"},
      {"C(F) never moves", 'C', 'F', "un", "un", "nni"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    world w = make_world(stack_of(r.before));
    // Changes the world in place, so the stack, the sensors and the count below are those after
    // the move.
    const char result = r.op == 'R' ? apply_remove(r.argument, w) : apply_move(r.argument, w);
    EXPECT_EQ(result, r.argument);
    EXPECT_EQ(shown(w.stack), shown(stack_of(r.after)));
    EXPECT_EQ(sensors_of(w), r.sensors);
    // A move always changes the number of blocks, so equal letters before and after mean that none
    // was made.
    EXPECT_EQ(w.moves, r.before == r.after ? 0 : 1) << "the world counts the moves made";
  }
}

// Runs moves one after another on a single world, so each step depends on the sensors that the
// step before left behind.
TEST(operations, repeated_placements_build_the_word_and_removals_take_it_down) {
  world w = make_world(stack_of(""));
  for (int h = 1; h <= stack_capacity; ++h) {
    apply_move('p', w);
    EXPECT_EQ(shown(w.stack), shown(stack_of(target_word.substr(0, h))));
  }
  // A tenth placement on the full stack must change nothing.
  apply_move('p', w);
  EXPECT_EQ(shown(w.stack), "universal");
  // Nine removals, from 8 blocks left down to none. Removing with t works only while the stack is
  // correct, so every stage on the way down must still count as correct.
  for (int h = stack_capacity - 1; h >= 0; --h) {
    apply_remove('t', w);
    EXPECT_EQ(shown(w.stack), shown(stack_of(target_word.substr(0, h))));
  }
  EXPECT_EQ(sensors_of(w), "*@u");
}

// Equality is neither a comparison of truth values nor of raw sensors. On nu both t and p are
// false, yet t = p gives F; on the empty stack the sensors of u and t differ, "*" against "@", yet
// u = t gives V.
TEST(operations, equal_compares_values_and_u_against_t_on_the_stack) {
  struct row {
    const char* what;
    char x;
    char y;
    std::string_view letters;
    char result;
  };
  const row rows[] = {
      {"u = t on the empty stack", 'u', 't', empty_stack, 'V'},
      {"u = t on a correct stack", 'u', 't', correct_stack, 'V'},
      {"t = u on the complete word", 't', 'u', complete_word, 'V'},
      {"u = t on a stack with a block out of place", 'u', 't', wrong_stack, 'F'},
      {"t = u on a wrong top over a correct beginning", 't', 'u', "unl", 'F'},
      {"p = p on the empty stack", 'p', 'p', empty_stack, 'V'},
      {"p = p on a stack that is not correct", 'p', 'p', wrong_stack, 'V'},
      {"p = p on the complete word", 'p', 'p', complete_word, 'V'},
      {"u = u on the empty stack", 'u', 'u', empty_stack, 'V'},
      {"t = p when neither names a block", 't', 'p', wrong_stack, 'F'},
      {"u = p on the empty stack, neither names a block on it", 'u', 'p', empty_stack, 'F'},
      {"p = t on a correct stack", 'p', 't', correct_stack, 'F'},
      {"V = V", 'V', 'V', wrong_stack, 'V'},
      {"F = F", 'F', 'F', wrong_stack, 'V'},
      {"V = F", 'V', 'F', correct_stack, 'F'},
      {"V = u, a truth value against a terminal", 'V', 'u', correct_stack, 'F'},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(apply_equal(r.x, r.y, make_world(stack_of(r.letters))), r.result);
  }
}

// A stack known only by its state answers as a world of letters in that
// state: every operation on every value gives the same value and leaves the
// same state, with a move counted where the world made one.
TEST(operations, a_stack_known_by_its_state_answers_as_the_world_in_that_state) {
  // Goes beyond the five values used in the tables above, so that the two versions must also agree
  // on characters that are no terminal or truth value.
  const std::string values = "utpVFAWN=RC#!12";
  int moves = 0;
  for (int state = 0; state < stack_state_count; ++state) {
    const state_world& start = representative_worlds()[state];
    // A state that no stack takes has no world to compare with.
    if (!start.exists) {
      continue;
    }
    const state_stack known = stack_in_state(state);
    // The assertions here end the test at the first mismatch, since everything after this one
    // presumes that both sides start in the same state.
    ASSERT_EQ(state_of(known), state);
    for (const char x : values) {
      for (const char y : values) {
        SCOPED_TRACE("state " + std::to_string(state) + ", values " + std::string({x, y}));
        ASSERT_EQ(truth_of(x, known), truth_of(x, start.start));
        ASSERT_EQ(apply_not(x, known), apply_not(x, start.start));
        ASSERT_EQ(apply_equal(x, y, known), apply_equal(x, y, start.start));
      }
      // Both operations change what they are given, so each gets fresh copies; otherwise the
      // placement would start from what the removal left.
      world w = start.start;
      state_stack s = known;
      ASSERT_EQ(apply_remove(x, s), apply_remove(x, w));
      ASSERT_EQ(state_of(s), state_of_stack(w.stack)) << "removal by " << x << " on " << state;
      ASSERT_EQ(s.moves, w.moves);
      moves += w.moves;
      w = start.start;
      s = known;
      ASSERT_EQ(apply_move(x, s), apply_move(x, w));
      ASSERT_EQ(state_of(s), state_of_stack(w.stack)) << "placement by " << x << " on " << state;
      ASSERT_EQ(s.moves, w.moves);
      moves += w.moves;
    }
  }
  // Guards against an empty success: if no state existed or no block ever moved, the loops above
  // would pass without having compared a single move.
  EXPECT_GT(moves, stack_state_count) << "removals and placements were made";
}

}  // namespace
}  // namespace stackgep
