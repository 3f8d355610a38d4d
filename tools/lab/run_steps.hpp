// A chromosome's run on one stack, step by step, as the interpreter performs
// it: every loop iteration, every evaluated node with its value, the stack and
// the sensors after every move, every condition read, where a loop ends or
// reaches its iteration limit, and the final stack with its points.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "blockworld/world.hpp"
#include "tools/lab/chromosome_tree.hpp"

namespace stackgep::lab {

enum class step_kind {
  gene,       // a gene starts
  iteration,  // a loop starts an iteration
  walk,       // the walk of a body, a condition or the rest of the gene starts
  node,       // a node was evaluated
  condition,  // a loop's condition was read
  loop_end,   // a loop ended: finished, or at its iteration limit
};

struct run_step {
  step_kind kind = step_kind::gene;
  int gene = 0;
  std::string loop;        // the loop concerned, as a sub-expression
  std::string expression;  // the gene, walk, node or condition concerned
  std::string walk;        // "body", "condition" or "gene"
  int iteration = 0;       // of the loop; for loop_end, how many ran
  char value = 0;          // of a node or condition
  bool truth = false;      // condition: whether it held; loop_end: whether it finished
  std::string reading;     // what a sensor-named value read, e.g. "n"
  std::string move;        // "removes i" or "places u", when the node moved a block
  world after;             // the world after a move
};

struct run_record {
  stack_cells start{};
  std::vector<run_step> steps;
  stack_cells final_stack{};  // nine "-" when the case failed
  bool failed = false;
  int points = 0;
};

// Runs the chromosome on `start` with the interpreter, watched.
[[nodiscard]] run_record record_run(const chromosome_tree& tree, const stack_cells& start);

// The record as text, starting with `title` (e.g. "case 0"), one step a line.
[[nodiscard]] std::string run_text(const run_record& record, const std::string& title);

// The record as one JSON object: start, events (the steps), final, failed,
// points.
[[nodiscard]] nlohmann::ordered_json run_json(const run_record& record);

// What the values in a run stand for, one line.
[[nodiscard]] std::string values_legend();

}  // namespace stackgep::lab
