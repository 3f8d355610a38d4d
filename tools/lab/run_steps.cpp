/*
 * Turns a chromosome's run into a list of run_step records and renders that list as text or JSON.
 * record_run() runs the genes in order on one world and gives the interpreter a step_recorder for
 * each, whose callbacks append to the record's steps. The recorder keeps loop names, the current
 * walk and the last seen stack between callbacks, so its results depend on the interpreter's call
 * order. run_text() and run_json() read the finished record and do not run the interpreter again.
 */
#include "tools/lab/run_steps.hpp"

#include <algorithm>
#include <sstream>

#include "blockworld/operations.hpp"
#include "evaluation/scoring.hpp"
#include "evaluation/single_run.hpp"

namespace stackgep::lab {

namespace {

std::string cells_of(const stack_cells& stack) {
  return std::string(stack.begin(), stack.end());
}

// What the sensor that a value names reads on the world; "" for a value that
// names none ("V", "F").
std::string sensor_reading(char value, const world& w) {
  switch (sensor_read_by(value)) {
    case sensor::current_stack:
      return std::string(1, w.top_block);
    case sensor::top_correct_block:
      return std::string(1, w.top_correct_block);
    case sensor::next_needed_block:
      return std::string(1, w.next_needed_block);
    case sensor::none:
      break;
  }
  return "";
}

const char* sensor_name(char value) {
  switch (sensor_read_by(value)) {
    case sensor::current_stack:
      return "top block";
    case sensor::top_correct_block:
      return "top correct block";
    case sensor::next_needed_block:
      return "next needed block";
    case sensor::none:
      break;
  }
  return "";
}

const char* walk_name(walk_kind kind) {
  switch (kind) {
    case walk_kind::body:
      return "body";
    case walk_kind::condition:
      return "condition";
    case walk_kind::gene:
      break;
  }
  return "gene";
}

// The correct run is capped at the height, so the m shown cannot exceed h whatever correct_run()
// counts.
std::string state_text(const stack_cells& stack) {
  return "(h=" + std::to_string(stack_height(stack)) +
         " m=" + std::to_string(std::min(correct_run(stack), stack_height(stack))) + ")";
}

std::string sensors_text(const world& w) {
  // Starting from a std::string makes each + append a character; a bare literal plus a char would
  // be pointer arithmetic.
  return std::string("sensors u=") + w.top_block + " t=" + w.top_correct_block +
         " p=" + w.next_needed_block;
}

// Turns the interpreter's calls for one gene into steps.
class step_recorder : public interpreter_observer {
 public:
  // `w` is the world the gene runs on; a condition's sensor is read on it.
  step_recorder(const gene_grid& grid, int gene, const world& w, std::vector<run_step>& steps)
      : grid_(grid), gene_(gene), world_(w), previous_(w.stack), steps_(steps) {}

  // Stores the loop's text and cell under its number n, because the later callbacks pass n without
  // the loop's cell. It must therefore come before on_walk() with that n, on_condition() and
  // on_loop_end(). The vectors grow to n + 1 entries and do not shrink: n = 2 on empty vectors
  // gives three, and a later n = 0 leaves the entry of loop 2 in place.
  void on_iteration(int n, int node_cell, int iteration) override {
    loops_.resize(std::max<std::size_t>(loops_.size(), static_cast<std::size_t>(n) + 1));
    loop_cells_.resize(loops_.size());
    loops_[static_cast<std::size_t>(n)] = subexpression(grid_, node_cell);
    loop_cells_[static_cast<std::size_t>(n)] = node_cell;
    run_step step = blank(step_kind::iteration);
    step.loop = loops_[static_cast<std::size_t>(n)];
    step.iteration = iteration;
    steps_.push_back(step);
  }

  // The kind is kept in walk_ because on_node() is not told which walk it belongs to. A negative n
  // means the walk has no loop, so the step's loop and expression stay empty.
  void on_walk(walk_kind kind, int n) override {
    walk_ = walk_name(kind);
    run_step step = blank(step_kind::walk);
    step.walk = walk_;
    if (n >= 0) {
      step.loop = loops_[static_cast<std::size_t>(n)];
      // A loop's argument 0 is its body and argument 1 its condition.
      step.expression =
          subexpression(grid_, argument_cell(grid_, loop_cells_[static_cast<std::size_t>(n)],
                                             kind == walk_kind::body ? 0 : 1));
    }
    steps_.push_back(step);
  }

  void on_node(int cell, char /*symbol*/, char x, char /*y*/, char value, const world& w) override {
    run_step step = blank(step_kind::node);
    step.walk = walk_;
    step.expression = subexpression(grid_, cell);
    step.value = value;
    // The argument whose truth "N" turned over.
    if (role_of(grid_[cell]) == symbol_role::negation) {
      step.reading = sensor_reading(x, w);
    }
    // A move is recognised by comparing stacks, not by the node's symbol, so a block operation
    // that changed nothing leaves step.move empty and the step's world at its default.
    if (w.stack != previous_) {
      const int before = stack_height(previous_);
      const int after = stack_height(w.stack);
      // The block concerned is the top one of the taller stack. Going from height 3 to 2 names
      // previous_[2], the block that has gone; going from 2 to 3 names w.stack[2], the block that
      // has arrived.
      step.move = after < before ? std::string("removes ") + previous_[before - 1]
                                 : std::string("places ") + w.stack[after - 1];
      step.after = w;
      // Without this update the next node would be reported as making the same move again.
      previous_ = w.stack;
    }
    steps_.push_back(step);
  }

  void on_condition(int n, int condition_cell, char value, bool holds) override {
    run_step step = blank(step_kind::condition);
    step.loop = loops_[static_cast<std::size_t>(n)];
    // A negative cell means there is no condition cell to print, and the text stays empty.
    step.expression = condition_cell >= 0 ? subexpression(grid_, condition_cell) : "";
    step.value = value;
    step.truth = holds;
    // world_ refers to the world the gene is changing, so this is the reading at the moment of the
    // test, after any moves the iteration has made.
    step.reading = sensor_reading(value, world_);
    steps_.push_back(step);
  }

  void on_loop_end(int n, int iterations, bool finished) override {
    run_step step = blank(step_kind::loop_end);
    step.loop = loops_[static_cast<std::size_t>(n)];
    step.iteration = iterations;
    step.truth = finished;
    steps_.push_back(step);
  }

 private:
  [[nodiscard]] run_step blank(step_kind kind) const {
    run_step step;
    step.kind = kind;
    step.gene = gene_;
    return step;
  }

  // The grid, the world and the step list belong to the caller and must outlive the recorder.
  const gene_grid& grid_;
  int gene_;
  const world& world_;
  // A copy, unlike world_: the interpreter changes the world in place, and a reference would
  // compare equal to it after every move.
  stack_cells previous_;
  std::vector<run_step>& steps_;
  std::vector<std::string> loops_;
  std::vector<int> loop_cells_;
  std::string walk_;
};

}  // namespace

// Genes share the world w, so gene 1 starts on the stack that gene 0 left. The first gene that
// fails ends the loop, and the steps recorded up to that point are kept.
run_record record_run(const chromosome_tree& tree, const stack_cells& start) {
  run_record record;
  record.start = start;
  world w = make_world(start);
  for (int j = 0; j < tree.genes && !record.failed; ++j) {
    run_step gene_step;
    gene_step.kind = step_kind::gene;
    gene_step.gene = j;
    gene_step.expression = subexpression(tree.grids[static_cast<std::size_t>(j)], 0);
    record.steps.push_back(gene_step);
    // The symbols of all genes stand one after another in tree.symbols. With a gene length of 9,
    // gene 2 takes the 9 symbols from offset 18.
    const expressed_gene gene =
        express_gene(std::string_view(tree.symbols)
                         .substr(static_cast<std::size_t>(j * tree.gene_length),
                                 static_cast<std::size_t>(tree.gene_length)));
    // Made afresh for each gene, just before it runs, so that previous_ begins with the stack the
    // gene really starts on and loop numbers do not carry over from the gene before.
    step_recorder recorder(tree.grids[static_cast<std::size_t>(j)], j, w, record.steps);
    record.failed = !run_expressed_gene(gene, w, tree.iteration_limit, recorder);
  }
  if (record.failed) {
    // The stack reached before the failure is overwritten, so the scoring below sees the marker in
    // every cell and not a half-built word.
    record.final_stack.fill(failure_marker);
  } else {
    record.final_stack = w.stack;
  }
  record.points = score_case(record.final_stack);
  return record;
}

// The sensor letters come from reader_of() and the markers from their constants, so the legend
// follows the code if either changes.
std::string values_legend() {
  const std::string u = reader_of(sensor::current_stack);
  const std::string t = reader_of(sensor::top_correct_block);
  const std::string p = reader_of(sensor::next_needed_block);
  return std::string("Values: ") + true_value + " true, " + false_value + " false; " + u + ", " +
         t + " and " + p + " name what a sensor reads: " + u + " the top block (" + no_block +
         " none), " + t + " the top correct block (" + no_correct_block + " none), " + p +
         " the next needed block (" + no_needed_block + " none).";
}

// Works from the record alone, except that the sensors of the start are not stored and are rebuilt
// with make_world().
std::string run_text(const run_record& record, const std::string& title) {
  std::ostringstream text;
  const world start = make_world(record.start);
  text << title << ": start " << cells_of(record.start) << ' ' << state_text(record.start) << ", "
       << sensors_text(start) << '\n';
  const std::vector<run_step>& steps = record.steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const run_step& step = steps[i];
    // Whether the walk that starts here evaluates any node.
    const bool walk_evaluates = i + 1 < steps.size() && steps[i + 1].kind == step_kind::node;
    switch (step.kind) {
      case step_kind::gene:
        text << "gene " << step.gene << ": " << step.expression << '\n';
        break;
      case step_kind::iteration:
        text << "  loop " << step.loop << ", iteration " << step.iteration << '\n';
        break;
      case step_kind::walk:
        if (step.walk == "gene") {
          text << "  gene " << step.gene
               << "'s nodes outside its loops, once:" << (walk_evaluates ? "" : " none") << '\n';
        } else {
          // An empty condition walk gets no remark, because the condition step prints what the
          // condition evaluated to; an empty body has no such line.
          text << "    " << step.walk << ' ' << step.expression << ':'
               << (walk_evaluates || step.walk == "condition" ? "" : " nothing to evaluate")
               << '\n';
        }
        break;
      case step_kind::node: {
        text << (step.walk == "gene" ? "    " : "      ") << step.expression << " = " << step.value;
        // A node's expression begins with its own symbol, which decides the remarks below. front()
        // needs the expression to be non-empty, as subexpression() gives it for an evaluated node.
        const char symbol = step.expression.front();
        if (role_of(symbol) == symbol_role::do_until) {
          text << " (a finished loop)";
        } else if (!step.reading.empty()) {
          text << " (its argument reads " << step.reading << ")";
        }
        if (!step.move.empty()) {
          text << ", " << step.move << ": " << cells_of(step.after.stack) << ' '
               << state_text(step.after.stack) << ", " << sensors_text(step.after);
        } else if (moves_blocks(symbol)) {
          text << ", no move";
        }
        text << '\n';
        break;
      }
      case step_kind::condition:
        text << "      " << step.expression << " is " << (step.truth ? "true" : "false");
        if (!step.reading.empty()) {
          text << " (" << sensor_name(step.value) << " " << step.reading << ")";
        }
        text << '\n';
        break;
      case step_kind::loop_end:
        if (step.truth) {
          text << "  loop " << step.loop << " ends after " << step.iteration
               << (step.iteration == 1 ? " iteration" : " iterations")
               << "; it counts as V from now on\n";
        } else {
          text << "  loop " << step.loop << " reaches the iteration limit: its condition is "
               << "still false after " << step.iteration << " iterations, so the case fails\n";
        }
        break;
    }
  }
  if (record.failed) {
    text << "failed: 0 points\n";
  } else {
    text << "final stack " << cells_of(record.final_stack) << ' ' << state_text(record.final_stack)
         << ": " << record.points << (record.points == 1 ? " point" : " points") << '\n';
  }
  return text.str();
}

// Every event carries its gene and its event name; the other keys depend on the kind. Keys come
// out in the order they are set here, since ordered_json keeps insertion order.
nlohmann::ordered_json run_json(const run_record& record) {
  using json = nlohmann::ordered_json;
  json steps = json::array();
  for (const run_step& step : record.steps) {
    json out;
    out["gene"] = step.gene;
    switch (step.kind) {
      case step_kind::gene:
        out["event"] = "gene";
        out["expression"] = step.expression;
        break;
      case step_kind::iteration:
        out["event"] = "iteration";
        out["loop"] = step.loop;
        out["iteration"] = step.iteration;
        break;
      case step_kind::walk:
        out["event"] = "walk";
        out["walk"] = step.walk;
        // The walk of a gene outside its loops has neither a loop nor an expression, and both are
        // written as null rather than as empty strings.
        out["loop"] = step.loop.empty() ? json(nullptr) : json(step.loop);
        out["expression"] = step.expression.empty() ? json(nullptr) : json(step.expression);
        break;
      case step_kind::node:
        out["event"] = "node";
        out["walk"] = step.walk;
        out["node"] = step.expression;
        out["value"] = std::string(1, step.value);
        // step.after is filled in for moves alone; for other nodes it is a default world, which
        // must not be written as if it were the state.
        if (!step.move.empty()) {
          out["move"] = step.move;
          out["stack"] = cells_of(step.after.stack);
          out["sensors"] = {{"u", std::string(1, step.after.top_block)},
                            {"t", std::string(1, step.after.top_correct_block)},
                            {"p", std::string(1, step.after.next_needed_block)}};
        }
        break;
      case step_kind::condition:
        out["event"] = "condition";
        out["loop"] = step.loop;
        out["condition"] = step.expression;
        out["value"] = std::string(1, step.value);
        out["reads"] = step.reading.empty() ? json(nullptr) : json(step.reading);
        out["holds"] = step.truth;
        break;
      case step_kind::loop_end:
        out["event"] = "loop_end";
        out["loop"] = step.loop;
        out["iterations"] = step.iteration;
        out["finished"] = step.truth;
        break;
    }
    steps.push_back(std::move(out));
  }
  json record_json;
  record_json["start"] = cells_of(record.start);
  record_json["events"] = std::move(steps);
  record_json["final"] = cells_of(record.final_stack);
  record_json["failed"] = record.failed;
  record_json["points"] = record.points;
  return record_json;
}

}  // namespace stackgep::lab
