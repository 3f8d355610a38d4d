#include "evaluation/compiled_gene.hpp"

#include <algorithm>

#include "blockworld/operations.hpp"
#include "expression/gene_layout.hpp"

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
// their course (evaluation/walk_course.hpp) over the gene as it is read, its
// symbols and its values as they stand before the walk, one per position,
// writing computed_value into the values where a node computes its value.
// Within one walk a position read was either written earlier in the walk,
// and its slot is known, or holds a constant.
class compiled_gene::planner {
 public:
  explicit planner(compiled_gene& gene) noexcept : gene_(gene) {}

  // Lists the nodes of a walk over every level; returns their steps. Whether
  // the gene could be compiled so far is planned(). `finished` counts the
  // finished loops the walk met.
  step_range walk_levels(const gene_layout& layout, const char* program, char* values,
                         int& finished) noexcept {
    return walk(values, finished, [&](auto& on_finished, auto& on_node) {
      walk_positions(layout, program, values, on_finished, on_node);
    });
  }

  // The same for the walk of a loop's argument, the sub-tree `runs`.
  step_range walk_argument(const position_runs& runs, const char* program, char* values,
                           int& finished) noexcept {
    return walk(values, finished, [&](auto& on_finished, auto& on_node) {
      stackgep::walk_argument(runs, program, values, on_finished, on_node);
    });
  }

  [[nodiscard]] bool planned() const noexcept { return planned_; }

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
  step_range walk(char* values, int& finished, Course course) noexcept {
    ++walk_number_;
    const auto first = static_cast<std::uint16_t>(gene_.step_count_);
    auto on_finished = [&](int cell) {
      ++finished;
      write(cell, constant(true_value));
    };
    auto on_node = [&](int cell, char, symbol_role role, int first) -> int {
      switch (role) {
        case symbol_role::terminal:
        case symbol_role::do_until:
        case symbol_role::none:
          return 0;
        case symbol_role::negation: {
          const std::uint16_t x = read(values, first);
          const std::uint16_t out = computed();
          add(walk_step::action::negation, out, x, 0);
          write(cell, out);
          values[cell] = computed_value;
          return 1;
        }
        case symbol_role::removal:
        case symbol_role::placement: {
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
        case symbol_role::equality: {
          const std::uint16_t x = read(values, first);
          const std::uint16_t y = read(values, first + 1);
          const std::uint16_t out = computed();
          add(walk_step::action::equality, out, x, y);
          write(cell, out);
          values[cell] = computed_value;
          return 2;
        }
      }
      return 0;
    };
    course(on_finished, on_node);
    return step_range{first, static_cast<std::uint16_t>(gene_.step_count_)};
  }

  std::uint16_t constant(char value) noexcept {
    std::uint8_t& slot = constant_slot_[static_cast<unsigned char>(value)];
    if (slot != no_constant_slot) {
      return slot;
    }
    if (gene_.constant_count_ == constant_slot_room) {
      planned_ = false;
      return 0;
    }
    gene_.slots_[gene_.constant_count_] = value;
    slot = static_cast<std::uint8_t>(gene_.constant_count_);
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
    gene_.steps_[static_cast<std::size_t>(gene_.step_count_++)] =
        walk_step{act, out, first, second};
  }

  compiled_gene& gene_;
  bool planned_ = true;
  std::uint16_t walk_number_ = 0;
  // Which walk last wrote each position, and the slot it wrote.
  std::array<std::uint16_t, most_gene_length> written_in_{};
  std::array<std::uint16_t, most_gene_length> slot_of_;
  // The slot of each constant value so far, by character.
  static constexpr std::uint8_t no_constant_slot = 0xFF;
  static_assert(constant_slot_room < no_constant_slot);
  std::array<std::uint8_t, 256> constant_slot_ = [] {
    std::array<std::uint8_t, 256> none;
    none.fill(no_constant_slot);
    return none;
  }();
};

bool compiled_gene::compile(gene_symbols gene) noexcept {
  const gene_layout layout(gene);
  const int length = layout.length();
  const gene_symbols expressed = gene.first(static_cast<std::size_t>(length));
  moves_blocks_ = std::any_of(expressed.begin(), expressed.end(),
                              [](char symbol) { return stackgep::moves_blocks(symbol); });
  planner plan(*this);
  // The values as the walks find them: at first the symbols. A loop's walks
  // see them with every position outside the loop's node and the walked
  // argument masked, and those of the loops finished before (a later loop
  // runs only when every loop before it finished) masked as finished: the
  // finished marker on a loop's node, the arity marker elsewhere. A walk of
  // an argument reads only positions of that argument's own sub-tree, so the
  // walks of both arguments share these values, each writing only its own
  // positions; when every loop has finished they are the gene walk's.
  std::array<char, most_gene_length> values;
  std::copy(expressed.begin(), expressed.end(), values.begin());
  const auto finish = [&](int p) {
    values[p] = gene[p] == do_until_symbol ? finished_marker : arity_marker(gene[p]);
  };
  du_count_ = 0;
  bool planned = true;
  layout.for_each_loop(gene, [&](int node) {
    if (!planned) {
      return;
    }
    const int body_root = layout.arguments(node);
    const position_runs body = layout.subtree(body_root);
    const position_runs condition = layout.subtree(body_root + 1);
    // The first iteration's walks leave the values as every later
    // iteration finds them. They change how a walk goes only where they
    // turn a finished loop's marker into "V"; without such a step the later
    // iterations walk as the first. The first iteration's plan is then
    // stored as the later one's as well (`as_later`), from its parts, not
    // copied from the first: a copy would read the plan back whole from the
    // stores of its parts and wait for them.
    const auto plan_iteration = [&](int& finished, iteration_plan& to, iteration_plan* as_later) {
      const step_range body_walk = plan.walk_argument(body, gene.data(), values.data(), finished);
      const step_range condition_walk =
          plan.walk_argument(condition, gene.data(), values.data(), finished);
      const bool on_condition = gene[body_root + 1] != do_until_symbol;
      const iteration_plan::ending ends =
          on_condition ? iteration_plan::ending::on_truth : iteration_plan::ending::always;
      const std::uint16_t condition_slot =
          on_condition ? plan.read(values.data(), body_root + 1) : std::uint16_t{0};
      const auto store = [&](iteration_plan& plan_of) {
        plan_of.body = body_walk;
        plan_of.condition = condition_walk;
        plan_of.ends = ends;
        plan_of.condition_slot = condition_slot;
      };
      store(to);
      if (as_later != nullptr && finished == 0) {
        store(*as_later);
      }
    };
    compiled_loop& loop = loops_[du_count_++];
    int finished = 0;
    plan_iteration(finished, loop.first, &loop.later);
    planned = plan.planned();
    loop.first_walks_as_later = planned && finished == 0;
    if (planned && !loop.first_walks_as_later) {
      plan_iteration(finished, loop.later, nullptr);
      planned = plan.planned();
    }
    // The loop has finished for the walks after it.
    for_each_position(body, finish);
    for_each_position(condition, finish);
    finish(node);
  });
  if (!planned) {
    return false;
  }
  // The gene walk, which may write the values: nothing reads them after.
  int finished = 0;
  gene_walk_ = plan.walk_levels(layout, gene.data(), values.data(), finished);
  return plan.planned();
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
  // The states that the iterations which depend on their state alone
  // started from.
  std::uint64_t started = 0;
  const int first_state_run = loop.first_walks_as_later ? 1 : 2;
  for (int iteration = 1; iteration <= iteration_limit; ++iteration) {
    if (ending == loop_ending::on_repeat && iteration >= first_state_run) {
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
