// What eval tells about a chromosome beyond its fitness: the expression as
// nested calls, the tree as Graphviz DOT, the run step by step, and whether it
// builds the word from every reachable state; for one chromosome, or one line
// (or one JSON object) per chromosome of a list.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "blockworld/world.hpp"
#include "evolution/run_records.hpp"
#include "settings/experiment.hpp"

namespace stackgep::lab {

// The sections asked for, printed in this order.
struct explain_sections {
  bool infix = false;
  bool dot = false;
  bool steps = false;
  bool all_states = false;

  [[nodiscard]] bool any() const noexcept { return infix || dot || steps || all_states; }
};

// The sections for one chromosome of the experiment as text; `starts` are the
// stacks the steps are shown on.
[[nodiscard]] std::string explanation_text(chromosome_symbols chromosome,
                                           const explain_sections& sections,
                                           const std::vector<stack_cells>& starts,
                                           const experiment& e);

// One JSON object: the chromosome and each section asked for. Ends with a line
// feed; `compact` puts it on that one line.
[[nodiscard]] std::string explanation_json(chromosome_symbols chromosome,
                                           const explain_sections& sections,
                                           const std::vector<stack_cells>& starts, bool compact,
                                           const experiment& e);

// The chromosomes of the experiment in a list, one a line (blank lines are
// passed over); throws usage_error naming `source` and the line of the first
// that is not one, and io_error with the system's reason when reading fails.
[[nodiscard]] std::vector<std::string> read_chromosomes(std::istream& lines,
                                                        const std::string& source,
                                                        const experiment& e);

// One line per chromosome: with --json one JSON object each; otherwise the
// chromosome and each section's one-line form, separated by tabs. Without a
// section, the fitness on `starts`. The steps take many lines: only JSON
// holds them.
void explain_list(const std::vector<std::string>& chromosomes, const explain_sections& sections,
                  const std::vector<stack_cells>& starts, bool json, std::ostream& output,
                  const experiment& e);

}  // namespace stackgep::lab
