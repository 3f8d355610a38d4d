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

compiled_gene::compiled_gene(const expressed_gene& gene) noexcept {
  compiled_ = compile(gene);
}

// Follows the interpreter's walk (evaluation/interpreter.cpp, walk_levels)
// rule for rule over the program grid and the value grid as they stand
// before the walk, writing computed_value where a node computes its value,
// and lists the nodes evaluated. Returns false when the gene cannot be
// compiled; `argument` is the cursor at the stop cell, or no_stop_cell.
bool compiled_gene::plan_walk(const char* program, char* values, int stop_cell,
                              step_range& range, int& argument) noexcept {
  const grid_shape shape = shape_;
  range.first = static_cast<std::uint16_t>(step_count_);
  const auto add = [this](walk_step::action act, int cell, int first, int second) {
    steps_[static_cast<std::size_t>(step_count_++)] =
        walk_step{act, static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(first),
                  static_cast<std::uint8_t>(second)};
  };
  const auto finish = [this, &range, &argument](int at) {
    range.end = static_cast<std::uint16_t>(step_count_);
    argument = at;
    return true;
  };
  for (int level = shape.levels - 2; level >= 0; --level) {
    if (program[shape.cell(level + 1, 0)] == empty_cell) {
      continue;
    }
    int cursor = 0;
    for (int slot = 0; slot < shape.slots; ++slot) {
      const int cell = shape.cell(level, slot);
      const char symbol = program[cell];
      if (symbol == empty_cell) {
        break;
      }
      const char value = values[cell];
      if (is_arity_marker(symbol)) {
        cursor += marker_arity(symbol);
        continue;
      }
      if (is_arity_marker(value)) {
        cursor += marker_arity(value);
        continue;
      }
      if (value == finished_marker) {
        add(walk_step::action::finished_loop, cell, 0, 0);
        values[cell] = true_value;
        cursor += 2;
        continue;
      }
      // The argument cells of a node that takes `count`: a cursor pushed past
      // the grid's end would read outside it.
      const auto arguments_inside = [&](int count) {
        return shape.cell(level + 1, cursor + count - 1) < shape.cells;
      };
      const int first = shape.cell(level + 1, cursor);
      switch (role_of(symbol)) {
        case symbol_role::terminal:
          break;
        case symbol_role::do_until:
          if (cell == stop_cell) {
            return finish(cursor);
          }
          break;
        case symbol_role::negation:
          if (!arguments_inside(1)) {
            return false;
          }
          add(walk_step::action::negation, cell, first, 0);
          values[cell] = computed_value;
          cursor += 1;
          break;
        case symbol_role::removal:
        case symbol_role::placement: {
          if (!arguments_inside(1)) {
            return false;
          }
          // The node's value is its argument's: a marker or a finished
          // marker there would change how the next iteration walks.
          const char passed = values[first];
          if (is_arity_marker(passed) || passed == finished_marker) {
            return false;
          }
          add(role_of(symbol) == symbol_role::removal ? walk_step::action::removal
                                                      : walk_step::action::placement,
              cell, first, 0);
          values[cell] = passed;
          cursor += 1;
          break;
        }
        case symbol_role::equality:
          if (!arguments_inside(2)) {
            return false;
          }
          add(walk_step::action::equality, cell, first, first + 1);
          values[cell] = computed_value;
          cursor += 2;
          break;
        case symbol_role::none:
          break;
      }
    }
  }
  return finish(no_stop_cell);
}

bool compiled_gene::compile(const expressed_gene& gene) noexcept {
  shape_ = gene.shape;
  du_count_ = gene.du_count;
  const int cells = shape_.cells;
  // The grids as one case sees them, masked as its loops finish.
  std::array<char, gene_grid_room> expression;
  std::array<char, gene_loops_room> loop_grids;
  std::array<char, gene_loops_room> arg1_grids;
  std::array<char, gene_loops_room> arg2_grids;
  const int used = du_count_ * cells;
  copy_cells(expression.data(), gene.grid.data(), cells);
  copy_cells(loop_grids.data(), gene.loop_grids.data(), used);
  copy_cells(arg1_grids.data(), gene.arg1_grids.data(), used);
  copy_cells(arg2_grids.data(), gene.arg2_grids.data(), used);
  const gene_program program{shape_, gene.arg1_grids.data(), gene.arg2_grids.data(),
                             gene.du_level.data(), gene.du_slot.data(), du_count_, 0};
  const gene_case_grids grids{expression.data(), loop_grids.data(), arg1_grids.data(),
                              arg2_grids.data()};
  for (int n = 0; n < du_count_; ++n) {
    const int level = gene.du_level[n];
    const int node_cell = shape_.cell(level, gene.du_slot[n]);
    node_cells_[n] = node_cell;
    char* body_values = values_[2 * n].data();
    char* condition_values = values_[2 * n + 1].data();
    std::copy_n(arg1_grids.data() + n * cells, cells, body_values);
    std::copy_n(arg2_grids.data() + n * cells, cells, condition_values);
    const char* body = gene.arg1_grids.data() + n * cells;
    const char* condition = gene.arg2_grids.data() + n * cells;
    // The first iteration's walks leave the value grids as every later
    // iteration finds them. They change how a walk goes only where they turn
    // a finished loop's marker into "V"; without such a step the later
    // iterations walk as the first.
    const auto plan_iteration = [&](iteration_plan& plan) {
      int argument = no_stop_cell;
      if (!plan_walk(body, body_values, node_cell, plan.body, argument) ||
          !plan_walk(condition, condition_values, node_cell, plan.condition, argument)) {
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
    finish_loop(program, grids, n, node_cell);
  }
  char* gene_values = values_[2 * du_count_].data();
  std::copy_n(expression.data(), cells, gene_values);
  int argument = no_stop_cell;
  return plan_walk(gene_values, gene_values, no_stop_cell, gene_walk_, argument);
}

void compiled_gene::run_steps(step_range range, char* values, world& w) const noexcept {
  for (int s = range.first; s < range.end; ++s) {
    const walk_step step = steps_[static_cast<std::size_t>(s)];
    switch (step.act) {
      case walk_step::action::finished_loop:
        values[step.cell] = true_value;
        break;
      case walk_step::action::negation:
        values[step.cell] = apply_not(values[step.first], w);
        break;
      case walk_step::action::removal:
        values[step.cell] = apply_remove(values[step.first], w);
        break;
      case walk_step::action::placement:
        values[step.cell] = apply_move(values[step.first], w);
        break;
      case walk_step::action::equality:
        values[step.cell] = apply_equal(values[step.first], values[step.second], w);
        break;
    }
  }
}

bool compiled_gene::run_loop(int n, world& w, int iteration_limit, loop_ending ending) noexcept {
  const compiled_loop& loop = loops_[n];
  char* body_values = values_[2 * n].data();
  char* condition_values = values_[2 * n + 1].data();
  loop_repeat_watch repeats;
  for (int iteration = 1; iteration <= iteration_limit; ++iteration) {
    if (ending == loop_ending::on_repeat && repeats.seen_before(w.stack, iteration)) {
      return false;
    }
    const iteration_plan& plan = iteration == 1 ? loop.first : loop.later;
    run_steps(plan.body, body_values, w);
    run_steps(plan.condition, condition_values, w);
    if (plan.condition_cell != no_stop_cell &&
        (plan.condition_is_loop || truth_of(condition_values[plan.condition_cell], w) == true_value)) {
      return true;
    }
  }
  return false;
}

bool compiled_gene::run(world& w, int iteration_limit, loop_ending ending) noexcept {
  for (int n = 0; n < du_count_; ++n) {
    if (!run_loop(n, w, iteration_limit, ending)) {
      return false;
    }
  }
  run_steps(gene_walk_, values_[2 * du_count_].data(), w);
  return true;
}

}  // namespace stackgep
