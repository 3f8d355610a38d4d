/*
 * Writes the opening lines of a report, flushing after each one. Four settings get a fixed line
 * each; the others are gathered into one string by walking setting_rows, and kept only where their
 * text differs from the classic experiment's. When nothing differs, that extra line is left out
 * altogether.
 */
#include "program/banner.hpp"

#include <algorithm>
#include <iterator>
#include <string>

namespace stackgep {

namespace {

// The settings the banner's first lines name.
constexpr std::string_view named_in_lines[] = {"runs", "generations", "population", "max_fitness"};

}  // namespace

void write_banner(std::ostream& report, const experiment& e) {
  auto line = [&report](const std::string& text) { report << text << '\n' << std::flush; };
  line("Number of runs: " + std::to_string(e.runs));
  line("Number of generations: " + std::to_string(e.generations));
  line("Population size: " + std::to_string(e.population));
  line("Maximum fitness: " + std::to_string(e.max_fitness));
  std::string others;
  const experiment& classic = classic_experiment();
  for (const setting_row& row : setting_rows()) {
    // A setting given its own line above must also be in named_in_lines, or a non-classic value of
    // it would be written twice.
    if (std::find(std::begin(named_in_lines), std::end(named_in_lines), row.name) !=
        std::end(named_in_lines)) {
      continue;
    }
    const std::string value = setting_value_text(e, row);
    if (value != setting_value_text(classic, row)) {
      others += (others.empty() ? "" : ", ") + std::string(row.name) + " = " + value;
    }
  }
  if (!others.empty()) {
    line("Other settings: " + others);
  }
  line("");
  line("Function and terminal set: ");
  line("C- move to stack, R- remove from stack, N- not, '='- equal, A- do until true");
  line("u- current stack, t- top correct block, p- next needed block");
  line("");
}

}  // namespace stackgep
