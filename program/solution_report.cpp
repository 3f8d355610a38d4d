#include "program/solution_report.hpp"

namespace stackgep {

namespace {

static_assert(gene_count == 3, "the drawing joins three genes as =(=(gene 0, gene 1), gene 2)");
// A line never holds more than every gene's slots side by side (15 in the
// classic experiment).
constexpr int drawing_columns = gene_count * grid_slots;
constexpr int merge_row_count = tree_drawing_lines;
// Rows 0..6 are the drawing; rows 7..13 hold gene 2's levels while it is built.
constexpr int drawing_row_count = 2 * tree_drawing_lines;
constexpr int gene_two_first_row = tree_drawing_lines;

using drawing_rows = std::array<std::array<char, drawing_columns>, drawing_row_count>;
using merge_rows = std::array<std::array<char, drawing_columns>, merge_row_count>;

template <typename Rows>
void clear_rows(Rows& rows) {
  for (auto& row : rows) {
    row.fill(empty_cell);
  }
}

// Appends the non-"#" characters of `from` to `row` after column `column`.
template <typename Cells>
int pack(std::array<char, drawing_columns>& row, int column, const Cells& from, int count) {
  for (int i = 0; i < count && column < drawing_columns; ++i) {
    if (from[i] != empty_cell) {
      row[column++] = from[i];
    }
  }
  return column;
}

const char* level_of(chromosome_grids grids, int gene, int level) {
  return grids.data() + gene * grid_cells + grid_cell(level, 0);
}

// Copies `from` into `row` from column 0 up to its first "#".
template <typename Cells>
void copy_to_first_empty(std::array<char, drawing_columns>& row, const Cells& from, int count) {
  for (int i = 0; i < count && from[i] != empty_cell; ++i) {
    row[i] = from[i];
  }
}

}  // namespace

std::array<std::string, tree_drawing_lines> draw_expression_tree(chromosome_grids grids) {
  // First pass: genes 0 and 1 side by side, level by level, below the root
  // "="; gene 2's levels apart.
  merge_rows merged;
  clear_rows(merged);
  for (int level = 0; level < grid_levels; ++level) {
    int column = pack(merged[level], 0, level_of(grids, 0, level), grid_slots);
    pack(merged[level], column, level_of(grids, 1, level), grid_slots);
  }
  drawing_rows drawing;
  clear_rows(drawing);
  drawing[0][0] = equal_symbol;
  for (int row = 1; row < merge_row_count; ++row) {
    if (merged[row - 1][0] == empty_cell) {
      break;
    }
    copy_to_first_empty(drawing[row], merged[row - 1], drawing_columns);
  }
  for (int level = 0; level < grid_levels; ++level) {
    copy_to_first_empty(drawing[gene_two_first_row + level], level_of(grids, 2, level), grid_slots);
  }

  // Second pass: gene 2 one level higher, as the direct argument of the top
  // "=", after the inner "=" and its two genes.
  clear_rows(merged);
  for (int row = 0; row < merge_row_count; ++row) {
    int column = pack(merged[row], 0, drawing[row], drawing_columns);
    pack(merged[row], column, drawing[row + gene_two_first_row], drawing_columns);
  }
  clear_rows(drawing);
  drawing[0][0] = equal_symbol;
  for (int row = 1; row < merge_row_count; ++row) {
    if (merged[row - 1][0] == empty_cell) {
      break;
    }
    for (int column = 0; column < drawing_columns; ++column) {
      if (merged[row - 1][column] != empty_cell) {
        drawing[row][column] = merged[row - 1][column];
      }
    }
  }

  std::array<std::string, tree_drawing_lines> lines;
  for (int row = 0; row < tree_drawing_lines; ++row) {
    for (const char cell : drawing[row]) {
      if (cell != empty_cell) {
        lines[row] += cell;
      }
    }
  }
  return lines;
}

user_answer report_solution(const fitness_scores& scores, chromosome_grids best_grids,
                            const case_worlds& cases, bool& solution_reported,
                            const solution_channel& channel) {
  if (scores.best_fitness != static_cast<double>(max_fitness) || solution_reported) {
    return user_answer::go_on;
  }
  solution_reported = true;

  std::ostream& report = channel.report;
  auto line = [&report](const std::string& text) { report << text << '\n' << std::flush; };
  line("");
  line("");
  line("Fitness cases (stacks): ");
  for (int c = 0; c < case_count; ++c) {
    line(std::string(cases[c].stack.begin(), cases[c].stack.end()) + "-" + std::to_string(c));
  }
  line("");
  line("");
  line("");
  line("Your solution with maximum fitness " + std::to_string(max_fitness) + ":");
  line("");
  line("Expression Tree: ");
  for (const std::string& drawn : draw_expression_tree(best_grids)) {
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
