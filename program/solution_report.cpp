#include "program/solution_report.hpp"

namespace stackgep {

std::vector<std::string> draw_expression_tree(chromosome_grids grids, int genes, grid_shape shape) {
  // "=" i of the chain joining the genes (0 the top) stands on line i. Gene 0
  // and gene 1 are the arguments of the lowest "=", one line below it; every
  // later gene j is the right argument of "=" (genes - 1 - j), so its root
  // stands on line genes - j. Level order reads each line left to right:
  // the chain's "=" first, then the genes in their order.
  const auto root_line = [genes](int gene) { return gene == 0 ? genes - 1 : genes - gene; };
  const int line_count = genes + shape.levels - 1;
  std::vector<std::string> lines(static_cast<std::size_t>(line_count));
  for (int line = 0; line < line_count; ++line) {
    std::string& text = lines[static_cast<std::size_t>(line)];
    if (line <= genes - 2) {
      text += equal_symbol;
    }
    for (int gene = 0; gene < genes; ++gene) {
      const int level = line - root_line(gene);
      if (level < 0 || level >= shape.levels) {
        continue;
      }
      const char* cells = grids.data() + gene * shape.cells + shape.cell(level, 0);
      for (int slot = 0; slot < shape.slots && cells[slot] != empty_cell; ++slot) {
        text += cells[slot];
      }
    }
  }
  return lines;
}

user_answer report_solution(const fitness_scores& scores, chromosome_grids best_grids,
                            const case_worlds& cases, bool& solution_reported,
                            const solution_channel& channel, const experiment& e) {
  if (!is_solution(scores.best_fitness, e) || solution_reported) {
    return user_answer::go_on;
  }
  solution_reported = true;

  std::ostream& report = channel.report;
  auto line = [&report](const std::string& text) { report << text << '\n' << std::flush; };
  line("");
  line("");
  line("Fitness cases (stacks): ");
  for (std::size_t c = 0; c < cases.size(); ++c) {
    line(std::string(cases[c].stack.begin(), cases[c].stack.end()) + "-" + std::to_string(c));
  }
  line("");
  line("");
  line("");
  line("Your solution with maximum fitness " + std::to_string(e.max_fitness) + ":");
  line("");
  line("Expression Tree: ");
  for (const std::string& drawn : draw_expression_tree(best_grids, e.genes, grid_shape(e.head))) {
    line(drawn);
  }
  line("");
  line("");

  channel.console << "A solution has been found!" << '\n'
                  << "Do you want to continue to see the success rate?" << '\n'
                  << "Y or N? - " << std::flush;
  char answer = 0;
  if (channel.input >> answer && (answer == 'n' || answer == 'N')) {
    return user_answer::quit;
  }
  return user_answer::go_on;
}

}  // namespace stackgep
