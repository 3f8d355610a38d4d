#include "blockworld/fitness_cases.hpp"

namespace stackgep {

stack_cells draw_case_stack(draw_stream& draws) noexcept {
  stack_cells stack;
  stack.fill(empty_cell);
  const int height = draws.between(1, stack_capacity);
  // The draws of random_between(0, 8) one after another until every position
  // of the word is taken, each position a letter for the next slot below the
  // height; a draw of a position already taken is passed over.
  std::array<int, stack_capacity> positions{};
  draws.distinct(stack_capacity - 1, positions);
  for (int i = 0; i < height; ++i) {
    stack[i] = target_word[positions[i]];
  }
  return stack;
}

void draw_fitness_cases(random_generator& random, case_worlds& cases) noexcept {
  const std::size_t random_cases = cases.size() - 1;
  with_draw_stream(random, [&cases, random_cases](draw_stream& draws) {
    for (std::size_t c = 0; c < random_cases; ++c) {
      cases[c] = make_world(draw_case_stack(draws));
    }
  });
  cases[random_cases] = make_world(stack_of(""));
}

}  // namespace stackgep
