/*
 * Runs small programs made of genes on stacks of letters and checks the stack or the failure each
 * one leaves, with "universal" as the word to build. Tables pair a chromosome and a starting stack
 * with an expected end, first for the classic settings, then for other gene counts, head lengths
 * and loop limits. An observer that writes each step as a line of text pins down the order of
 * evaluation and must not change how a run ends. The last test takes a whole population through
 * expression, decomposition, copying and execution, in that order, and compares each result with a
 * single run of the same chromosome on the same case.
 */
#include "evaluation/interpreter.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "blockworld/stack_state.hpp"

#include "evaluation/population_run.hpp"
#include "evaluation/scoring.hpp"
#include "evaluation/single_run.hpp"

namespace stackgep {
namespace {

// Keeps the empty cells above the top block, so two stacks compare equal only when all their cells
// do.
std::string shown(const stack_cells& stack) {
  return std::string(stack.begin(), stack.end());
}

// The main table is written for this shape: three genes of nine symbols, 27 in all, with a loop
// given up after 20 iterations.
const experiment& classic = classic_experiment();

// A chromosome written as its genes separated by blanks.
std::string chromosome_of(std::string_view genes) {
  // Only blanks are dropped. A wrong symbol count passes through, so the tables' tests compare the
  // length with the experiment's before they run anything.
  std::string symbols;
  for (const char symbol : genes) {
    if (symbol != ' ') {
      symbols += symbol;
    }
  }
  return symbols;
}

// A null pointer rather than a text, because "" already stands for a run that succeeds and leaves
// the stack empty.
constexpr const char* fails = nullptr;

// Cuuuuuuuu is C(u), which moves nothing: it fills the genes a row does not
// need.
struct chromosome_row {
  const char* what;
  std::string_view chromosome;
  // Bottom first as well, so nu has u on top and neither block in its right place.
  std::string_view start;
  const char* final_stack;  // bottom first without "#", or fails
};

// A gene is read level by level, each function taking its arguments from the next level. AANCtpppp
// has the root A, then its arguments A and N, then C and t for the inner A and p for N, then p for
// C. That gives A(A(C(p), t), N(p)) from seven symbols, and the last two are never read. The
// population test below refers to rows 0 and 5 by position, so new rows belong after them.
const chromosome_row chromosome_rows[] = {
    {"clear, then build: from the empty stack", "ARNuuuuuu ACNpppppp Cuuuuuuuu", "", "universal"},
    {"clear, then build: from a wrong stack", "ARNuuuuuu ACNpppppp Cuuuuuuuu", "nu", "universal"},
    {"clear, then build: from nine reversed", "ARNuuuuuu ACNpppppp Cuuuuuuuu", "lasrevinu",
     "universal"},
    {"clear, then build: from a correct beginning", "ARNuuuuuu ACNpppppp Cuuuuuuuu", "uni",
     "universal"},
    {"clear, then build: from the complete word", "ARNuuuuuu ACNpppppp Cuuuuuuuu", "universal",
     "universal"},
    {"A(t, u): u never holds on the empty stack", "Atuuuuuuu Cuuuuuuuu Cuuuuuuuu", "", fails},
    {"A(t, u): holds at once on nu, nothing moves", "Atuuuuuuu Cuuuuuuuu Cuuuuuuuu", "nu", "nu"},
    {"A(t, u): holds at once on uni, nothing moves", "Atuuuuuuu Cuuuuuuuu Cuuuuuuuu", "uni", "uni"},
    {"A(A(C(p), t), N(p)): the finished inner loop places nothing more",
     "AANCtpppp Cuuuuuuuu "
     "Cuuuuuuuu",
     "", fails},
    {"A(A(C(p), t), N(p)): both loops end at once on the complete word",
     "AANCtpppp Cuuuuuuuu Cuuuuuuuu", "universal", "universal"},
    {"A(A(C(p), t), N(p)): the inner condition t never holds on nu",
     "AANCtpppp Cuuuuuuuu Cuuuuuuuu", "nu", fails},
    {"A(A(R(u), u), C(p)): i removed, then put back", "AACRuputu Cuuuuuuuu Cuuuuuuuu", "uni",
     "uni"},
    {"A(A(R(u), u), C(p)): l put back names no block, the condition stays false",
     "AACRuputu Cuuuuuuuu Cuuuuuuuu", "universal", fails},
    {"A(A(R(u), u), C(p)): the inner u never holds on the empty stack",
     "AACRuputu Cuuuuuuuu Cuuuuuuuu", "", fails},
    {"three C(p) genes on the empty stack", "Cpuuuuuuu Cpuuuuuuu Cpuuuuuuu", "", "uni"},
    {"three C(p) genes complete univer", "Cpuuuuuuu Cpuuuuuuu Cpuuuuuuu", "univer", "universal"},
    {"three C(p) genes on universa place only l", "Cpuuuuuuu Cpuuuuuuu Cpuuuuuuu", "universa",
     "universal"},
    {"three C(p) genes leave nu as it is", "Cpuuuuuuu Cpuuuuuuu Cpuuuuuuu", "nu", "nu"},
    {"terminal roots evaluate nothing, whatever the rest of the gene",
     "uCpuuuuuu tRuuuuuuu pCpuuuuuu", "univ", "univ"},
    {"terminal roots on the empty stack", "uCpuuuuuu tRuuuuuuu pCpuuuuuu", "", ""},
    {"without A a gene is evaluated once: R(R(u))", "RRuuuuuuu Cuuuuuuuu Cuuuuuuuu", "unive",
     "uni"},
    {"R passes its argument's value on: C(R(p))", "CRpuuuuuu Cuuuuuuuu Cuuuuuuuu", "un", "uni"},
    {"N(C(p)) moves as C(p) does", "NCpuuuuuu Cuuuuuuuu Cuuuuuuuu", "", "u"},
    {"a loop below the root runs before the gene walk: N(A(R(u), u))",
     "NARuuuuuu Cuuuuuuuu Cuuuuuuuu", "uni", "un"},
    {"a loop below the root fails when its condition never holds", "NARuuuuuu Cuuuuuuuu Cuuuuuuuu",
     "u", fails},
    {"a finished loop as the condition of another counts as true: A(u, A(R(u), u))",
     "AuARuuuuu Cuuuuuuuu Cuuuuuuuu", "uni", "un"},
    {"a loop in the condition of another fails on its own", "AuARuuuuu Cuuuuuuuu Cuuuuuuuu", "",
     fails},
    {"a later gene that fails reports the case failed after earlier moves",
     "Ruuuuuuuu Atuuuuuuu Cpuuuuuuu", "u", fails},
    {"a later gene sees the stack the earlier ones left", "Ruuuuuuuu Ruuuuuuuu Atuuuuuuu", "un",
     fails},
};

TEST(interpreter, chromosomes_leave_their_final_stack_or_fail) {
  for (const chromosome_row& r : chromosome_rows) {
    SCOPED_TRACE(::testing::Message()
                 << r.what << ": " << r.chromosome << " on \"" << r.start << "\"");
    const std::string symbols = chromosome_of(r.chromosome);
    // Stops the test at once, since a chromosome of the wrong length would shift the genes and
    // make the comparisons below meaningless.
    ASSERT_EQ(static_cast<int>(symbols.size()), classic.chromosome_length);
    const case_outcome outcome = run_chromosome(symbols, stack_of(r.start), classic);
    if (r.final_stack == fails) {
      EXPECT_TRUE(outcome.failed);
      // The moves made before a failure do not show in the outcome. Ruuuuuuuu on u empties the
      // stack, the next gene Atuuuuuuu fails, and the result is nine failure marks rather than an
      // empty stack.
      EXPECT_EQ(shown(outcome.final_stack), "---------");
    } else {
      EXPECT_FALSE(outcome.failed);
      EXPECT_EQ(shown(outcome.final_stack), shown(stack_of(r.final_stack)));
    }
  }
}

TEST(interpreter, a_gene_run_reports_its_failed_loop_and_keeps_its_moves) {
  // A(R(u), t) on unl removes l and is then correct; A(R(u), N(u)) clears
  // the stack; on u the loop A(R(u), u) empties it, then fails, and the
  // stack keeps the removal.
  struct row {
    const char* what;
    std::string_view gene;
    std::string_view start;
    bool finishes;
    std::string_view after;
  };
  // The first row needs two iterations: v goes first and leaves unl, which is still wrong, then l
  // goes and un is correct.
  const row rows[] = {
      {"removal until correct", "ARtuuuuuu", "unlv", true, "un"},
      {"removal until empty", "ARNuuuuuu", "nuv", true, ""},
      {"a failed loop keeps the moves it made", "ARuuuuuuu", "u", false, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const expressed_gene gene = express_gene(r.gene);
    world w = make_world(stack_of(r.start));
    // In the last row the first iteration removes u. From then on u names no block, so the
    // condition stays false until the limit and the call returns false.
    EXPECT_EQ(run_expressed_gene(gene, w, classic.iteration_limit), r.finishes);
    EXPECT_EQ(shown(w.stack), shown(stack_of(r.after)));
    // The run updates these three fields as blocks move. Deriving them anew from the final stack
    // shows whether they still match it, also after a failed loop.
    const world fresh = make_world(w.stack);
    EXPECT_EQ(w.top_block, fresh.top_block);
    EXPECT_EQ(w.top_correct_block, fresh.top_correct_block);
    EXPECT_EQ(w.next_needed_block, fresh.next_needed_block);
  }
}

// Chromosomes of other experiments: the loop limit, more genes, longer heads.
TEST(interpreter, other_experiments_run_their_genes_loops_and_limits) {
  struct row {
    const char* what;
    int genes;
    int head;
    int iteration_limit;
    std::string_view chromosome;
    std::string_view start;
    const char* final_stack;
  };
  // A gene has 2 * head + 1 symbols: 5 for a head of 2, 13 for 6 and 17 for 8. In the two limit
  // rows each iteration places one letter before N(p) is tested, so after eight letters l is still
  // needed and the condition is false; only the ninth iteration makes it true. In the last row the
  // first gene takes s, r, e and v off, and the second puts v back.
  const row rows[] = {
      {"one gene of head 2 places one letter", 1, 2, 20, "Cpuuu", "un", "uni"},
      {"five genes of head 2 place five letters", 5, 2, 20, "Cpuuu Cpuuu Cpuuu Cpuuu Cpuuu", "",
       "unive"},
      {"a loop of head 6 builds the word", 1, 6, 20, "ACNpppppppppp", "", "universal"},
      {"with a limit of 8 iterations the same loop fails after eight letters", 1, 6, 8,
       "ACNpppppppppp", "", fails},
      {"with a limit of 9 it ends as the ninth letter is placed", 1, 6, 9, "ACNpppppppppp", "",
       "universal"},
      {"a head of 8: R(R(R(R(u)))), then C(p) in a second gene", 2, 8, 20,
       "RRRRuuuuuuuuuuuuu Cpuuuuuuuuuuuuuuu", "univers", "univ"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    experiment_settings settings;
    settings.genes = r.genes;
    settings.head = r.head;
    settings.iteration_limit = r.iteration_limit;
    // The settings must be complete before this line, because the experiment built from them
    // supplies the chromosome length checked below. Two genes with a head of 8 give 34.
    const experiment e(settings);
    const std::string symbols = chromosome_of(r.chromosome);
    ASSERT_EQ(static_cast<int>(symbols.size()), e.chromosome_length);
    const case_outcome outcome = run_chromosome(symbols, stack_of(r.start), e);
    if (r.final_stack == fails) {
      EXPECT_TRUE(outcome.failed);
    } else {
      EXPECT_FALSE(outcome.failed);
      EXPECT_EQ(shown(outcome.final_stack), shown(stack_of(r.final_stack)));
    }
  }
}

// The blocks of a stack, bottom first.
std::string letters(const stack_cells& stack) {
  // Leaves out the empty cells, so an empty stack adds nothing to a log line.
  return std::string(stack.begin(), stack.begin() + stack_height(stack));
}

// Writes down every step the interpreter tells, one line each.
class step_log : public interpreter_observer {
 public:
  // Keeps a reference, not a copy. The log must be given the very world that the run changes, and
  // that world must outlive it.
  explicit step_log(const world& w) : world_(w) {}

  void on_iteration(int n, int node_cell, int iteration) override {
    add("loop " + std::to_string(n) + " at " + std::to_string(node_cell) + ", iteration " +
        std::to_string(iteration));
  }
  // The loop number is written only for a body or a condition; the final walk over the gene
  // belongs to no loop.
  void on_walk(walk_kind kind, int n) override {
    add(kind == walk_kind::body        ? "body of loop " + std::to_string(n)
        : kind == walk_kind::condition ? "condition of loop " + std::to_string(n)
                                       : std::string("gene walk"));
  }
  // Called once the node has acted, so the stack written is the one after its move. The value is a
  // symbol, not a block: R(u) gives u, which is looked up again on the changed stack. That is why
  // R(R(u)) takes two different blocks off unive. A y of zero marks a function with one argument.
  void on_node(int cell, char symbol, char x, char y, char value, const world& w) override {
    add("node " + std::to_string(cell) + " " + symbol + "(" + x +
        (y != 0 ? std::string(",") + y : "") + ") = " + value + ", stack " + letters(w.stack));
  }
  // No world is passed here, so the stack comes from the reference taken at construction.
  void on_condition(int n, int condition_cell, char value, bool holds) override {
    add("condition of loop " + std::to_string(n) + " at " + std::to_string(condition_cell) + ": " +
        value + (holds ? " holds" : " does not hold") + " on " + letters(world_.stack));
  }
  void on_loop_end(int n, int iterations, bool finished) override {
    add("loop " + std::to_string(n) + " ends after " + std::to_string(iterations) +
        (finished ? ": finished" : ": failed"));
  }

  std::vector<std::string> lines;

 private:
  void add(const std::string& line) { lines.push_back(line); }
  const world& world_;
};

TEST(interpreter, an_observer_is_told_every_step_in_the_order_the_interpreter_takes) {
  // A(A(R(u), u), C(p)) on uni: the inner loop (node at cell 5) removes i and
  // ends, as un is not empty; the outer loop's body is the finished inner
  // loop, and its condition C(p) puts i back and holds, p then naming v; the
  // gene walk finds only the finished root.
  const expressed_gene gene = express_gene(std::string_view("AACRuputu"));
  world w = make_world(stack_of("uni"));
  step_log log(w);
  EXPECT_TRUE(run_expressed_gene(gene, w, classic.iteration_limit, log));
  // Cells count row by row, five to a row for a head of 4: 0 is the root, 5 and 6 its arguments,
  // 10 and 11 those of the inner loop. Loops are numbered in the order they run, so the inner one
  // is 0 and the root 1. Terminals such as the condition u at cell 11 get no node line. A finished
  // loop is met again as a node with the value V, and the gene walk visits cell 5 before the root.
  const std::vector<std::string> expected = {
      "loop 0 at 5, iteration 1",
      "body of loop 0",
      "node 10 R(u) = u, stack un",
      "condition of loop 0",
      "condition of loop 0 at 11: u holds on un",
      "loop 0 ends after 1: finished",
      "loop 1 at 0, iteration 1",
      "body of loop 1",
      "node 5 A(W,W) = V, stack un",
      "condition of loop 1",
      "node 6 C(p) = p, stack uni",
      "condition of loop 1 at 6: p holds on uni",
      "loop 1 ends after 1: finished",
      "gene walk",
      "node 5 A(W,W) = V, stack uni",
      "node 0 A(W,W) = V, stack uni",
  };
  EXPECT_EQ(log.lines, expected);

  // A(t, u) on the empty stack: twenty iterations whose condition u never
  // holds, then the failure, and no gene walk.
  const expressed_gene never = express_gene(std::string_view("Atuuuuuuu"));
  world empty = make_world(stack_of(""));
  step_log failing(empty);
  EXPECT_FALSE(run_expressed_gene(never, empty, classic.iteration_limit, failing));
  // Each iteration writes four lines: its start, the body, the condition walk and the condition's
  // result. Both arguments are terminals, so no node lines come between. Twenty iterations make 80
  // lines, and the end of the loop is the 81st.
  ASSERT_EQ(failing.lines.size(), 4u * classic.iteration_limit + 1);
  // Index 76 starts the last iteration and index 79 ends it.
  EXPECT_EQ(failing.lines[4 * (classic.iteration_limit - 1)], "loop 0 at 0, iteration 20");
  EXPECT_EQ(failing.lines[4 * classic.iteration_limit - 1],
            "condition of loop 0 at 6: u does not hold on ");
  EXPECT_EQ(failing.lines.back(), "loop 0 ends after 20: failed");
}

TEST(interpreter, a_watched_run_moves_and_ends_as_the_plain_run) {
  // A mix of loops that finish, loops that fail, nested loops, loops below the root and a terminal
  // root, so that the two runs are compared on different paths.
  const char* const genes[] = {"ARNuuuuuu", "ACNpppppp", "Atuuuuuuu", "AANCtpppp", "AACRuputu",
                               "AAARtuuup", "AAAAuuuuu", "ANtAtpupu", "NAAAtuput", "RRARtttpt",
                               "AuARuuuuu", "NARuuuuuu", "ARtApuupt", "utpRuutpu"};
  for (const char* symbols : genes) {
    const expressed_gene gene = express_gene(std::string_view(symbols));
    for (const state_world& state : representative_worlds()) {
      if (!state.exists) {
        continue;
      }
      SCOPED_TRACE(::testing::Message() << symbols << " on " << shown(state.start.stack));
      world plain = state.start;
      world watched = state.start;
      // Must refer to the watched world itself; the log of a copy would show a stack that never
      // changes.
      step_log log(watched);
      // Each run has its own copy of the start, so it does not matter which of the two is
      // evaluated first.
      EXPECT_EQ(run_expressed_gene(gene, watched, classic.iteration_limit, log),
                run_expressed_gene(gene, plain, classic.iteration_limit));
      EXPECT_EQ(shown(watched.stack), shown(plain.stack));
      // Compared as well because equal stacks alone could hide a block taken off and put back.
      EXPECT_EQ(watched.moves, plain.moves);
    }
  }
}

// The areas of one pass of the generation loop, too large for the stack.
struct pass_areas {
  explicit pass_areas(const experiment& e)
      : population(e),
        expression(e),
        do_until(e),
        cases(static_cast<std::size_t>(e.case_count)),
        copies(e),
        scores(e.population) {}

  population_store population;
  expression_areas expression;
  do_until_areas do_until;
  case_worlds cases;
  case_copies copies;
  fitness_scores scores;
};

TEST(interpreter, the_population_path_agrees_with_single_runs_and_marks_failures) {
  const auto areas = std::make_unique<pass_areas>(classic);
  // Every row of the population is one of the chromosomes above, in turn.
  constexpr int row_count = std::size(chromosome_rows);
  for (int k = 0; k < classic.population; ++k) {
    areas->population.place_chromosome(k, chromosome_of(chromosome_rows[k % row_count].chromosome));
  }
  // The order is fixed: decomposition reads the expressed genes, and copying and execution read
  // both.
  express_population(areas->population, classic, areas->expression);
  decompose_population(areas->expression, areas->do_until);
  // A fixed seed gives the same cases on each run of the test.
  random_generator random(12345);
  draw_fitness_cases(random, areas->cases);

  const grid_shape shape(classic.head);
  for (int c = 0; c < classic.case_count; ++c) {
    // Execution overwrites the grids it works on, so each case starts from a fresh copy of the
    // expressed genes.
    copy_for_case(areas->expression, areas->do_until, areas->cases[c], areas->copies);
    execute_case(areas->expression, areas->do_until, classic, c, areas->copies);
    for (int k = 0; k < classic.population; ++k) {
      SCOPED_TRACE(::testing::Message() << "case " << c << ", chromosome " << k);
      const case_outcome single =
          run_chromosome(areas->population.chromosome(k), areas->cases[c].stack, classic);
      // Result stacks have a place for each pair of case and chromosome, whereas the grids are
      // found by gene alone. The roots must therefore be checked before the next case is copied
      // over them.
      const stack_cells& result = areas->copies.result_stacks[work_index(c, k, classic.population)];
      EXPECT_EQ(shown(result), shown(single.final_stack));
      // Cell (0, 0) of gene 0 carries the failure; a finished root loop there
      // has become true.
      const char root = areas->copies.grid_of(classic.gene_index(k, 0), shape)[0];
      if (single.failed) {
        // Holds also when a later gene failed, as in the row whose second gene is Atuuuuuuu: the
        // mark still goes to gene 0.
        EXPECT_EQ(root, '-');
      } else if (areas->population.symbols()[classic.population_index(k, 0, 0)] == 'A') {
        // Whether the root was a loop is asked of the population's own symbols, because the grid's
        // A has been replaced by now.
        EXPECT_EQ(root, 'V');
      }
    }
  }
  // The whole population on every case, as a pass runs it.
  execute_population(areas->expression, areas->do_until, areas->cases, classic, areas->copies);
  score_population(areas->copies.result_stacks, classic.case_count, areas->scores);
  // Row 0 builds the word from every case; row 5, A(t, u), fails on the empty
  // case 9 only.
  EXPECT_EQ(areas->scores.fitness_values[0], 30.0);
  EXPECT_EQ(shown(areas->copies.result_stacks[work_index(9, 5, classic.population)]), "---------");
  // Guards the fixed index 5 used above: a row inserted before it would move A(t, u) to another
  // chromosome.
  EXPECT_EQ(chromosome_rows[5].chromosome, "Atuuuuuuu Cuuuuuuuu Cuuuuuuuu");
}

}  // namespace
}  // namespace stackgep
