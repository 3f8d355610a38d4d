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
#include <vector>

namespace stackgep {
namespace {

using chromosome_cells = std::vector<char>;

// Tests the drawing on its own and then the whole report_solution call, both on grids that
// grids_of translates from gene strings. solution_fixture holds the state that call works on, with
// string streams in place of the report file, keyboard and console, so each test can set the
// fitness, the reported flag and the typed answer and then read back what was written and what
// input is left.
const experiment& classic = classic_experiment();

// The grids of genes of one length, one after another.
chromosome_cells grids_of(const std::vector<std::string_view>& genes) {
  // A gene has 2 * head + 1 symbols, so halving its length gives the head: 9 / 2 = 4. The first
  // gene's length sizes every grid, so the list must not be empty or mix lengths.
  const grid_shape shape(static_cast<int>(genes.front().size()) / 2);
  chromosome_cells cells(genes.size() * static_cast<std::size_t>(shape.cells));
  for (std::size_t j = 0; j < genes.size(); ++j) {
    translate_gene(genes[j], shape,
                   grid_view(cells.data() + j * static_cast<std::size_t>(shape.cells),
                             static_cast<std::size_t>(shape.cells)));
  }
  return cells;
}

struct drawing_row {
  const char* shows;
  std::vector<std::string_view> genes;
  std::vector<std::string_view> lines;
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
    {"one gene is its own tree, without =", {"Cpuuu"}, {"C", "p", ""}},
    {"two genes are the arguments of one =",
     {"Ctuupttuu", "ARutpuutp"},
     {"=", "CA", "tRu", "t", "", ""}},
    {"four genes: each later gene one line higher, the chain's = first on each line",
     {"Cpuuu", "Rtuuu", "Nuuuu", "Apuuu"},
     {"=", "=A", "=Npu", "CRu", "pt", ""}},
    {"a head of 6: genes + head lines",
     {"ACNpppppppppp", "Cpuuuuuuuuuuu", "Nuuuuuuuuuuuu"},
     {"=", "=N", "ACu", "CNp", "pp", "", "", "", ""}},
};

TEST(solution_report, the_drawing_joins_the_genes_level_by_level) {
  for (const drawing_row& row : drawing_rows) {
    SCOPED_TRACE(row.shows);
    const chromosome_cells cells = grids_of(row.genes);
    const std::vector<std::string> lines =
        draw_expression_tree(cells, static_cast<int>(row.genes.size()),
                             grid_shape(static_cast<int>(row.genes.front().size()) / 2));
    // Stops on a wrong count, since the loop indexes row.lines by the lines drawn.
    ASSERT_EQ(lines.size(), row.lines.size());
    for (std::size_t line = 0; line < lines.size(); ++line) {
      EXPECT_EQ(lines[line], row.lines[line]) << "line " << line + 1;
    }
  }
}

// Everything report_solution reads and writes, set up for a perfect
// chromosome that has not been reported yet.
struct solution_fixture {
  fitness_scores scores;
  // These are the genes of the first drawing row, so the expected block below repeats that row's
  // seven lines.
  chromosome_cells best = grids_of({"Ctuupttuu", "ARutpuutp", "Nputtuutp"});
  std::vector<world> cases = std::vector<world>(10);
  bool solution_reported = false;
  std::ostringstream report;
  std::istringstream input;
  std::ostringstream console;

  explicit solution_fixture(const std::string& typed) : input(typed) {
    scores.best_fitness = 30.0;
    // One stack for each of the ten cases; the last is the empty stack, which prints as nine #
    // signs.
    const std::string_view stacks[] = {"lvsnraei", "ilevaunsr", "nrs",   "sri",      "isun",
                                       "a",        "nure",      "nesur", "neavisrl", ""};
    for (std::size_t c = 0; c < cases.size(); ++c) {
      cases[c] = make_world(stack_of(stacks[c]));
    }
  }

  // Works on the fixture's own members, so solution_reported and the unread input carry over to a
  // second call.
  user_answer call() {
    return report_solution(scores, best, cases, solution_reported, {report, input, console},
                           classic);
  }
};

// Each stack is filled up with # to nine characters, then a dash and the case number: nrs gets six
// #. The drawing ends in its own two empty lines and two more close the block, hence four empty
// lines after the t.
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
    // PrintToString shows tabs and line ends as escapes, so the rows can be told apart in a
    // failure.
    SCOPED_TRACE(::testing::PrintToString(std::string(r.typed)));
    solution_fixture run(r.typed);
    EXPECT_EQ(run.call(), r.answer);
    EXPECT_EQ(run.console.str(), expected_question);
    EXPECT_EQ(run.report.str(), expected_report_block);
    // Reading past the end leaves the stream in a failed state, where peek returns EOF without
    // looking; clearing it makes the check reflect what is really left.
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
  // std::nextafter gives the largest double below 30, so a comparison that rounds or allows a
  // tolerance would show up.
  const row rows[] = {
      {"best fitness 29", 29.0, false},
      {"best fitness just below 30", std::nextafter(30.0, 0.0), false},
      {"best fitness 0", 0.0, false},
      {"a solution was already reported", 30.0, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shows);
    // With "n" waiting, a question asked by mistake would come back as quit instead of go_on.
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

// The second answer, "n", would end the program if it were read, and the new genes would draw
// another tree; the expected texts are still those of the first call.
TEST(solution_report, a_second_perfect_generation_writes_and_asks_nothing) {
  solution_fixture run("y\nn\n");
  EXPECT_EQ(run.call(), user_answer::go_on);
  run.best = grids_of({"Nuuuuuuuu", "Rtttttttt", "Cpppppppp"});
  EXPECT_EQ(run.call(), user_answer::go_on);
  EXPECT_EQ(run.report.str(), expected_report_block);
  EXPECT_EQ(run.console.str(), expected_question);
}

}  // namespace
}  // namespace stackgep
