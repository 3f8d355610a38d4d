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

// Plans the walks of one gene into its steps and slots. The walks follow
// their course (evaluation/walk_course.hpp) over the program grid and the
// value grid as they stand before the walk, writing computed_value into the
// value grid where a node computes its value. Within one walk a cell read
// was either written earlier in the walk, and its slot is known, or holds a
// constant.
class compiled_gene::planner {
 public:
  planner(compiled_gene& gene, grid_shape shape) noexcept : gene_(gene), shape_(shape) {
    std::fill(written_in_.begin(), written_in_.begin() + shape.cells, 0);
  }

  // Lists the nodes of a walk over the whole grid into `range`; returns
  // false when the gene cannot be compiled. `finished` counts the finished
  // loops the walk met.
  bool walk_grid(const char* program, char* values, step_range& range, int& finished) noexcept {
    return walk(values, range, finished, [&](auto& on_finished, auto& on_node) {
      walk_course(program, values, no_stop_cell, shape_, on_finished, on_node);
    });
  }

  // The same for the walk of a loop's argument, the sub-tree `runs`.
  bool walk_argument(const char* program, char* values, const subtree_runs& runs,
                     step_range& range, int& finished) noexcept {
    return walk(values, range, finished, [&](auto& on_finished, auto& on_node) {
      stackgep::walk_argument(program, values, runs, shape_, on_finished, on_node);
    });
  }

  // The slot of the value at `cell` of the value grid, read right after the
  // last walk over it.
  std::uint16_t read(const char* values, int cell) noexcept {
    if (written_in_[cell] == walk_number_) {
      return slot_of_[cell];
    }
    // A value computed by another walk would vary: every value a walk reads
    // is written earlier in the same walk or by no walk at all.
    planned_ = planned_ && values[cell] != computed_value;
    return constant(values[cell]);
  }

 private:
  template <typename Course>
  bool walk(char* values, step_range& range, int& finished, Course course) noexcept {
    ++walk_number_;
    range.first = static_cast<std::uint16_t>(gene_.step_count_);
    const int cells = shape_.cells;
    auto on_finished = [&](int cell) {
      ++finished;
      write(cell, constant(true_value));
    };
    auto on_node = [&](int cell, char, symbol_role role, int first) -> int {
      // A cursor pushed past the grid's end would read outside it.
      const auto inside = [this, first, cells](int count) {
        planned_ = planned_ && first + count <= cells;
        return planned_;
      };
      switch (role) {
        case symbol_role::terminal:
        case symbol_role::do_until:
        case symbol_role::none:
          return 0;
        case symbol_role::negation:
          if (inside(1)) {
            const std::uint16_t x = read(values, first);
            const std::uint16_t out = computed();
            add(walk_step::action::negation, out, x, 0);
            write(cell, out);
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
            planned_ = false;
            return 1;
          }
          const std::uint16_t x = read(values, first);
          add(role == symbol_role::removal ? walk_step::action::removal
                                           : walk_step::action::placement,
              x, x, 0);
          write(cell, x);
          values[cell] = passed;
          return 1;
        }
        case symbol_role::equality:
          if (inside(2)) {
            const std::uint16_t x = read(values, first);
            const std::uint16_t y = read(values, first + 1);
            const std::uint16_t out = computed();
            add(walk_step::action::equality, out, x, y);
            write(cell, out);
            values[cell] = computed_value;
          }
          return 2;
      }
      return 0;
    };
    course(on_finished, on_node);
    range.end = static_cast<std::uint16_t>(gene_.step_count_);
    return planned_;
  }

  std::uint16_t constant(char value) noexcept {
    for (int k = 0; k < gene_.constant_count_; ++k) {
      if (gene_.slots_[k] == value) {
        return static_cast<std::uint16_t>(k);
      }
    }
    if (gene_.constant_count_ == constant_slot_room) {
      planned_ = false;
      return 0;
    }
    gene_.slots_[gene_.constant_count_] = value;
    return static_cast<std::uint16_t>(gene_.constant_count_++);
  }

  std::uint16_t computed() noexcept {
    return static_cast<std::uint16_t>(constant_slot_room + gene_.computed_count_++);
  }

  void write(int cell, std::uint16_t slot) noexcept {
    written_in_[cell] = walk_number_;
    slot_of_[cell] = slot;
  }

  void add(walk_step::action act, std::uint16_t out, std::uint16_t first,
           std::uint16_t second) noexcept {
    gene_.steps_[static_cast<std::size_t>(gene_.step_count_++)] = walk_step{act, out, first, second};
  }

  compiled_gene& gene_;
  grid_shape shape_;
  bool planned_ = true;
  std::uint16_t walk_number_ = 0;
  // Which walk last wrote each cell, and the slot it wrote.
  std::array<std::uint16_t, most_grid_cells> written_in_;
  std::array<std::uint16_t, most_grid_cells> slot_of_;
};

bool compiled_gene::compile(gene_symbols gene) noexcept {
  const grid_shape shape(static_cast<int>(gene.size()) / 2);
  const int cells = shape.cells;
  std::array<char, gene_grid_room> grid;
  // The grid holds the symbols read, and only they.
  const auto expressed = gene.first(static_cast<std::size_t>(translate_gene(gene, shape, grid)));
  moves_blocks_ = std::any_of(expressed.begin(), expressed.end(),
                              [](char symbol) { return stackgep::moves_blocks(symbol); });
  const auto loop_count =
      static_cast<int>(std::count(expressed.begin(), expressed.end(), do_until_symbol));
  planner plan(*this, shape);
  // The gene walk after the loops: on the gene's grid with its finished loops
  // masked, which is its own value grid; the walk may write it, as nothing
  // reads it after.
  const auto plan_gene_walk = [&](char* gene_grid) {
    int finished = 0;
    return plan.walk_grid(gene_grid, gene_grid, gene_walk_, finished);
  };
  if (loop_count == 0) {
    // The gene walk alone, on the gene's grid.
    du_count_ = 0;
    return plan_gene_walk(grid.data());
  }
  std::array<loop_cells, most_do_until_nodes> loops;
  du_count_ = find_loops(const_grid_view(grid.data(), static_cast<std::size_t>(cells)), shape,
                         loop_count, loops);
  // A loop's walks see the grid with every cell outside the loop's node and
  // the walked argument masked, and the cells of the loops finished before
  // (a later loop runs only when every loop before it finished) masked as
  // finished: the finished marker on a loop's node, the arity marker
  // elsewhere. A walk of an argument reads only cells of that argument's own
  // sub-tree: its cursor starts each level at the sub-tree's run, and moves
  // by the arities of the cells before, or less where a finished loop's "V"
  // takes no argument. So the walks of both arguments may share one value
  // grid, the program's with the finished loops masked; each writes only its
  // own cells, and the grid is also the gene walk's when every loop has
  // finished.
  std::array<char, gene_grid_room> values = grid;
  const auto finish = [&](int cell) {
    values[cell] = grid[cell] == do_until_symbol ? finished_marker : arity_marker(grid[cell]);
  };
  for (int n = 0; n < du_count_; ++n) {
    const loop_cells& cells_of = loops[n];
    const int level = cells_of.level;
    // The first iteration's walks leave the value grid as every later
    // iteration finds it. They change how a walk goes only where they turn
    // a finished loop's marker into "V"; without such a step the later
    // iterations walk as the first. Both walks end at the loop's node with
    // the cursor at its first argument, the body's root; its condition's
    // root follows.
    const int condition_cell = shape.cell(level + 1, cells_of.body.first[0] + 1);
    const auto plan_iteration = [&](iteration_plan& iteration, int& finished) {
      if (!plan.walk_argument(grid.data(), values.data(), cells_of.body, iteration.body,
                              finished) ||
          !plan.walk_argument(grid.data(), values.data(), cells_of.condition,
                              iteration.condition, finished) ||
          condition_cell >= cells) {
        return false;
      }
      if (grid[condition_cell] == do_until_symbol) {
        iteration.ends = iteration_plan::ending::always;
        iteration.condition_slot = 0;
      } else {
        iteration.ends = iteration_plan::ending::on_truth;
        iteration.condition_slot = plan.read(values.data(), condition_cell);
      }
      return true;
    };
    compiled_loop& loop = loops_[n];
    int finished = 0;
    if (!plan_iteration(loop.first, finished)) {
      return false;
    }
    if (finished == 0) {
      loop.later = loop.first;
    } else if (!plan_iteration(loop.later, finished)) {
      return false;
    }
    // The loop has finished for the walks after it.
    for_each_cell(cells_of.body, shape, finish);
    for_each_cell(cells_of.condition, shape, finish);
    finish(shape.cell(level, cells_of.slot));
  }
  return plan_gene_walk(values.data());
}

void compiled_gene::run_steps(step_range range, state_stack& s) noexcept {
  char* values = slots_.data();
  for (int n = range.first; n < range.end; ++n) {
    const walk_step step = steps_[static_cast<std::size_t>(n)];
    switch (step.act) {
      case walk_step::action::negation:
        values[step.out] = apply_not(values[step.first], s);
        break;
      case walk_step::action::removal:
        apply_remove(values[step.first], s);
        break;
      case walk_step::action::placement:
        apply_move(values[step.first], s);
        break;
      case walk_step::action::equality:
        values[step.out] = apply_equal(values[step.first], values[step.second], s);
        break;
    }
  }
}

bool compiled_gene::run_loop(int n, state_stack& s, int iteration_limit,
                             loop_ending ending) noexcept {
  static_assert(stack_state_count <= 64, "a bit per state");
  const compiled_loop& loop = loops_[n];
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
    run_steps(plan.body, s);
    run_steps(plan.condition, s);
    if (plan.ends == iteration_plan::ending::always ||
        truth_of(slots_[plan.condition_slot], s) == true_value) {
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
  run_steps(gene_walk_, s);
  return true;
}

}  // namespace stackgep
