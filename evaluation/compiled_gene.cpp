#include "evaluation/compiled_gene.hpp"

#include <algorithm>

#include "blockworld/operations.hpp"

namespace stackgep {

namespace {

// What a value cell holds while a gene is compiled, for a value that a node
// computes on each run: "V" or "F", or a removal's or placement's argument
// passed on. No symbol, marker or value is this character.
constexpr char computed_value = '\x01';
static_assert(role_of(computed_value) == symbol_role::none && !is_arity_marker(computed_value) &&
              computed_value != finished_marker && computed_value != empty_cell &&
              computed_value != true_value && computed_value != false_value);

}  // namespace

compiled_gene::compiled_gene(gene_symbols gene) noexcept {
  compiled_ = compile(gene);
}

// Follows the walk's course (evaluation/walk_course.hpp) over the program
// grid and the value grid as they stand before the walk, writing
// computed_value where a node computes its value, and lists the nodes
// evaluated. Returns false when the gene cannot be compiled; `argument` is
// the cursor at the stop cell, or no_stop_cell.
bool compiled_gene::plan_walk(const char* program, char* values, int stop_cell,
                              step_range& range, int& argument) noexcept {
  range.first = static_cast<std::uint16_t>(step_count_);
  bool planned = true;
  const auto add = [this](walk_step::action act, int cell, int first, int second) {
    steps_[static_cast<std::size_t>(step_count_++)] =
        walk_step{act, static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(first),
                  static_cast<std::uint8_t>(second)};
  };
  const int cells = shape_.cells;
  argument = walk_course(
      program, values, stop_cell, shape_,
      [&add](int cell) { add(walk_step::action::finished_loop, cell, 0, 0); },
      [&](int cell, char, symbol_role role, int first) -> int {
        // A cursor pushed past the grid's end would read outside it.
        const auto inside = [&planned, first, cells](int count) {
          planned = planned && first + count <= cells;
          return planned;
        };
        switch (role) {
          case symbol_role::terminal:
          case symbol_role::do_until:
          case symbol_role::none:
            return 0;
          case symbol_role::negation:
            if (inside(1)) {
              add(walk_step::action::negation, cell, first, 0);
              values[cell] = computed_value;
            }
            return 1;
          case symbol_role::removal:
          case symbol_role::placement: {
            if (!inside(1)) {
              return 1;
            }
            // The node's value is its argument's: a marker or a finished
            // marker there would change how the next iteration walks.
            const char passed = values[first];
            if (is_arity_marker(passed) || passed == finished_marker) {
              planned = false;
              return 1;
            }
            add(role == symbol_role::removal ? walk_step::action::removal
                                             : walk_step::action::placement,
                cell, first, 0);
            values[cell] = passed;
            return 1;
          }
          case symbol_role::equality:
            if (inside(2)) {
              add(walk_step::action::equality, cell, first, first + 1);
              values[cell] = computed_value;
            }
            return 2;
        }
        return 0;
      });
  range.end = static_cast<std::uint16_t>(step_count_);
  return planned;
}

bool compiled_gene::compile(gene_symbols gene) noexcept {
  shape_ = grid_shape(static_cast<int>(gene.size()) / 2);
  const int cells = shape_.cells;
  std::array<char, gene_grid_room> grid;
  // The grid holds the symbols read, and only they.
  const auto expressed = gene.first(static_cast<std::size_t>(translate_gene(gene, shape_, grid)));
  const const_grid_view whole(grid.data(), static_cast<std::size_t>(cells));
  moves_blocks_ = std::any_of(expressed.begin(), expressed.end(),
                              [](char symbol) { return stackgep::moves_blocks(symbol); });
  const auto loop_count =
      static_cast<int>(std::count(expressed.begin(), expressed.end(), do_until_symbol));
  if (loop_count == 0) {
    // The gene walk alone, on the gene's grid.
    du_count_ = 0;
    return plan_gene_walk(whole);
  }
  std::array<loop_cells, most_do_until_nodes> loops;
  du_count_ = find_loops(whole, shape_, loop_count, loops);
  // What a masked cell holds: its arity marker; and what a cell of a
  // finished loop holds for the walks after it: the finished marker on a
  // loop's node, the arity marker elsewhere.
  std::array<char, most_grid_cells> markers;
  std::array<char, most_grid_cells> finished;
  for (int cell = 0; cell < cells; ++cell) {
    markers[cell] = arity_marker(grid[cell]);
    finished[cell] = grid[cell] == do_until_symbol ? finished_marker : markers[cell];
  }
  // The cells of the loops finished so far: a later loop runs only when
  // every loop before it finished.
  kept_cells done = kept_cells::none();
  std::array<char, most_grid_cells> body;
  std::array<char, most_grid_cells> condition;
  for (int n = 0; n < du_count_; ++n) {
    const loop_cells& cells_of = loops[n];
    const int level = cells_of.level;
    const int node_cell = shape_.cell(level, cells_of.slot);
    // The loop's program grids, and its value grids as the loop finds them:
    // the program's, with the cells of the loops finished before masked.
    mask_grid(whole, markers.data(), cells_of.body, cells, body.data());
    mask_grid(whole, markers.data(), cells_of.condition, cells, condition.data());
    char* body_values = values_[2 * n].data();
    char* condition_values = values_[2 * n + 1].data();
    mask_grid(const_grid_view(finished.data(), markers.size()), body.data(), done, cells,
              body_values);
    mask_grid(const_grid_view(finished.data(), markers.size()), condition.data(), done, cells,
              condition_values);
    // The first iteration's walks leave the value grids as every later
    // iteration finds them. They change how a walk goes only where they turn
    // a finished loop's marker into "V"; without such a step the later
    // iterations walk as the first.
    const auto plan_iteration = [&](iteration_plan& plan) {
      int argument = no_stop_cell;
      if (!plan_walk(body.data(), body_values, node_cell, plan.body, argument) ||
          !plan_walk(condition.data(), condition_values, node_cell, plan.condition, argument)) {
        return false;
      }
      plan.condition_cell = no_stop_cell;
      plan.condition_is_loop = false;
      if (argument != no_stop_cell) {
        const int condition_cell = shape_.cell(level + 1, argument + 1);
        if (condition_cell >= cells) {
          return false;
        }
        plan.condition_cell = condition_cell;
        plan.condition_is_loop = condition[condition_cell] == do_until_symbol;
      }
      return true;
    };
    compiled_loop& loop = loops_[n];
    if (!plan_iteration(loop.first)) {
      return false;
    }
    const bool finds_finished_loops = std::any_of(
        steps_.begin() + loop.first.body.first, steps_.begin() + loop.first.condition.end,
        [](const walk_step& step) { return step.act == walk_step::action::finished_loop; });
    if (!finds_finished_loops) {
      loop.later = loop.first;
    } else if (!plan_iteration(loop.later)) {
      return false;
    }
    done.keep(cells_of.whole);
  }
  std::array<char, most_grid_cells> gene_grid;
  mask_grid(const_grid_view(finished.data(), markers.size()), grid.data(), done, cells,
            gene_grid.data());
  return plan_gene_walk(const_grid_view(gene_grid.data(), static_cast<std::size_t>(cells)));
}

// The gene walk after the loops: on the gene's grid with its finished loops
// masked, which is its own value grid.
bool compiled_gene::plan_gene_walk(const_grid_view grid) noexcept {
  char* gene_values = values_[2 * du_count_].data();
  std::copy(grid.begin(), grid.end(), gene_values);
  int argument = no_stop_cell;
  return plan_walk(gene_values, gene_values, no_stop_cell, gene_walk_, argument);
}

void compiled_gene::run_steps(step_range range, char* values, state_stack& s) const noexcept {
  for (int n = range.first; n < range.end; ++n) {
    const walk_step step = steps_[static_cast<std::size_t>(n)];
    switch (step.act) {
      case walk_step::action::finished_loop:
        values[step.cell] = true_value;
        break;
      case walk_step::action::negation:
        values[step.cell] = apply_not(values[step.first], s);
        break;
      case walk_step::action::removal:
        values[step.cell] = apply_remove(values[step.first], s);
        break;
      case walk_step::action::placement:
        values[step.cell] = apply_move(values[step.first], s);
        break;
      case walk_step::action::equality:
        values[step.cell] = apply_equal(values[step.first], values[step.second], s);
        break;
    }
  }
}

bool compiled_gene::run_loop(int n, state_stack& s, int iteration_limit,
                             loop_ending ending) noexcept {
  static_assert(stack_state_count <= 64, "a bit per state");
  const compiled_loop& loop = loops_[n];
  char* body_values = values_[2 * n].data();
  char* condition_values = values_[2 * n + 1].data();
  // The states that iterations after the first started from.
  std::uint64_t started = 0;
  for (int iteration = 1; iteration <= iteration_limit; ++iteration) {
    if (ending == loop_ending::on_repeat && iteration > 1) {
      const std::uint64_t state = std::uint64_t{1} << state_of(s);
      if ((started & state) != 0) {
        return false;
      }
      started |= state;
    }
    const iteration_plan& plan = iteration == 1 ? loop.first : loop.later;
    run_steps(plan.body, body_values, s);
    run_steps(plan.condition, condition_values, s);
    if (plan.condition_cell != no_stop_cell &&
        (plan.condition_is_loop || truth_of(condition_values[plan.condition_cell], s) == true_value)) {
      return true;
    }
  }
  return false;
}

bool compiled_gene::run(state_stack& s, int iteration_limit, loop_ending ending) noexcept {
  for (int n = 0; n < du_count_; ++n) {
    if (!run_loop(n, s, iteration_limit, ending)) {
      return false;
    }
  }
  run_steps(gene_walk_, values_[2 * du_count_].data(), s);
  return true;
}

}  // namespace stackgep
