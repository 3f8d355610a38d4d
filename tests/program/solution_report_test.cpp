// The one-time report of the first perfect chromosome: the drawing of its
// three genes joined by "=", the report block, and the question that may end
// the program.
#include "program/solution_report.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>

namespace stackgep {
namespace {

using chromosome_cells = std::array<char, gene_count * grid_cells>;

chromosome_cells grids_of(std::string_view gene0, std::string_view gene1, std::string_view gene2) {
  chromosome_cells cells;
  const std::string_view genes[] = {gene0, gene1, gene2};
  for (int j = 0; j < gene_count; ++j) {
    translate_gene(gene_symbols(genes[j].data(), gene_length),
                   grid_view(cells.data() + j * grid_cells, grid_cells));
  }
  return cells;
}

struct drawing_row {
  const char* shows;
  std::array<std::string_view, gene_count> genes;
  std::array<std::string_view, tree_drawing_lines> lines;
};

const drawing_row drawing_rows[] = {
    {"gene 2 stands one level higher than genes 0 and 1",
     {"Ctuupttuu", "ARutpuutp", "Nputtuutp"},
     {"=", "=N", "CAp", "tRu", "t", "", ""}},
    {"three one-argument roots; lines after the deepest level are empty",
     {"Nuuuuuuuu", "Rtttttttt", "Cpppppppp"},
     {"=", "=C", "NRp", "ut", "", "", ""}},
    {"a gene whose root is a terminal gives its root and nothing below",
     {"utpRuutpu", "Cutpuuutp", "ANtAtpupu"},
     {"=", "=A", "uCNt", "uA", "tp", "", ""}},
    {"five-level genes fill all seven lines, gene 2's last level on line 6",
     {"NNNNtuuuu", "NNNNtuuuu", "RRARtttpt"},
     {"=", "=R", "NNR", "NNA", "NNRt", "NNt", "tt"}},
    {"the widest line joins a level of four from every gene",
     {"AAAAuuuuu", "AAAAuuuuu", "NAAAtuput"},
     {"=", "=N", "AAA", "AAAAAA", "AuuuAuuutupu", "uuuu", ""}},
};

TEST(solution_report, the_drawing_joins_the_three_genes_level_by_level) {
  for (const drawing_row& row : drawing_rows) {
    SCOPED_TRACE(row.shows);
    const chromosome_cells cells = grids_of(row.genes[0], row.genes[1], row.genes[2]);
    const std::array<std::string, tree_drawing_lines> lines = draw_expression_tree(cells);
    for (int line = 0; line < tree_drawing_lines; ++line) {
      EXPECT_EQ(lines[line], row.lines[line]) << "line " << line + 1;
    }
  }
}

// Everything report_solution reads and writes, set up for a perfect
// chromosome that has not been reported yet.
struct solution_fixture {
  fitness_scores scores;
  chromosome_cells best = grids_of("Ctuupttuu", "ARutpuutp", "Nputtuutp");
  std::array<world, case_count> cases;
  bool solution_reported = false;
  std::ostringstream report;
  std::istringstream input;
  std::ostringstream console;

  explicit solution_fixture(const std::string& typed) : input(typed) {
    scores.best_fitness = 30.0;
    const std::string_view stacks[case_count] = {
        "lvsnraei", "ilevaunsr", "nrs", "sri", "isun", "a", "nure", "nesur", "neavisrl", ""};
    for (int c = 0; c < case_count; ++c) {
      cases[c] = make_world(stack_of(stacks[c]));
    }
  }

  user_answer call() {
    return report_solution(scores, best, cases, solution_reported, {report, input, console});
  }
};

const std::string expected_report_block =
    "\n"
    "\n"
    "Fitness cases (stacks): \n"
    "lvsnraei#-0\n"
    "ilevaunsr-1\n"
    "nrs######-2\n"
    "sri######-3\n"
    "isun#####-4\n"
    "a########-5\n"
    "nure#####-6\n"
    "nesur####-7\n"
    "neavisrl#-8\n"
    "#########-9\n"
    "\n"
    "\n"
    "\n"
    "Your solution with maximum fitness 30:\n"
    "\n"
    "Expression Tree: \n"
    "=\n"
    "=N\n"
    "CAp\n"
    "tRu\n"
    "t\n"
    "\n"
    "\n"
    "\n"
    "\n";

const std::string expected_question =
    "A solution has been found!\n"
    "Do you want to continue to see the success rate?\n"
    "Y or N? - ";

TEST(solution_report, a_first_perfect_chromosome_writes_the_report_block_and_asks) {
  solution_fixture run("y\n");
  EXPECT_EQ(run.call(), user_answer::go_on);
  EXPECT_TRUE(run.solution_reported);
  EXPECT_EQ(run.report.str(), expected_report_block);
  EXPECT_EQ(run.console.str(), expected_question);
}

TEST(solution_report, only_a_first_character_n_ends_the_program) {
  struct row {
    const char* typed;
    user_answer answer;
    int left_unread;  // the next character of the input afterwards, or EOF
  };
  const row rows[] = {
      {"n\n", user_answer::quit, '\n'},
      {"N\n", user_answer::quit, '\n'},
      {"no\n", user_answer::quit, 'o'},
      {" \t\n  n\n", user_answer::quit, '\n'},
      {"Y\n", user_answer::go_on, '\n'},
      {"y\n", user_answer::go_on, '\n'},
      {"x\n", user_answer::go_on, '\n'},
      {"yn\n", user_answer::go_on, 'n'},
      {"", user_answer::go_on, std::char_traits<char>::eof()},
      {" \n", user_answer::go_on, std::char_traits<char>::eof()},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::string(r.typed)));
    solution_fixture run(r.typed);
    EXPECT_EQ(run.call(), r.answer);
    EXPECT_EQ(run.console.str(), expected_question);
    EXPECT_EQ(run.report.str(), expected_report_block);
    run.input.clear();
    EXPECT_EQ(run.input.peek(), r.left_unread);
  }
}

TEST(solution_report, nothing_happens_below_the_maximum_or_after_a_report) {
  struct row {
    const char* shows;
    double best_fitness;
    bool already_reported;
  };
  const row rows[] = {
      {"best fitness 29", 29.0, false},
      {"best fitness just below 30", std::nextafter(30.0, 0.0), false},
      {"best fitness 0", 0.0, false},
      {"a solution was already reported", 30.0, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shows);
    solution_fixture run("n\n");
    run.scores.best_fitness = r.best_fitness;
    run.solution_reported = r.already_reported;
    EXPECT_EQ(run.call(), user_answer::go_on);
    EXPECT_EQ(run.solution_reported, r.already_reported);
    EXPECT_EQ(run.report.str(), "");
    EXPECT_EQ(run.console.str(), "");
    EXPECT_EQ(run.input.peek(), 'n') << "the answer was read";
  }
}

TEST(solution_report, a_second_perfect_generation_writes_and_asks_nothing) {
  solution_fixture run("y\nn\n");
  EXPECT_EQ(run.call(), user_answer::go_on);
  run.best = grids_of("Nuuuuuuuu", "Rtttttttt", "Cpppppppp");
  EXPECT_EQ(run.call(), user_answer::go_on);
  EXPECT_EQ(run.report.str(), expected_report_block);
  EXPECT_EQ(run.console.str(), expected_question);
}

}  // namespace
}  // namespace stackgep
