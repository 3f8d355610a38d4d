// eval: the tree as the report draws it, the stacks a chromosome leaves, and
// the first generation's fitness cases of a clock seed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "lab_run.hpp"

namespace stackgep::lab::testing {
namespace {

// Gene 0, A(R(u),N(u)), removes blocks until the stack is empty. Gene 1, A(C(p),N(p)), places
// needed letters until none is needed. Gene 2, C(u), then finds nothing to move. The start stack
// therefore does not matter.
constexpr const char* perfect = "ARNuuuuuu ACNpppppp Cuuuuuuuu";

nlohmann::json eval_json(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "eval");
  arguments.emplace_back("--json");
  const lab_run run = run_tool(arguments);
  EXPECT_EQ(run.exit_code, 0) << run.error;
  // Parsing the empty output of a failed run would throw, so the caller gets a null value and the
  // exit code is reported first.
  return run.exit_code == 0 ? nlohmann::json::parse(run.output) : nlohmann::json();
}

TEST(eval, the_perfect_chromosome_builds_the_word_on_every_default_case) {
  const nlohmann::json result = eval_json({perfect});
  // Ten cases of 3 points each.
  EXPECT_EQ(result["fitness"], 30);
  ASSERT_EQ(result["cases"].size(), 10u);
  for (const auto& fitness_case : result["cases"]) {
    EXPECT_EQ(fitness_case["final"], "universal") << fitness_case["start"];
    EXPECT_EQ(fitness_case["failed"], false);
    EXPECT_EQ(fitness_case["points"], 3);
  }
  // A stack is written with 9 places, "#" for an empty one; the last default case is the empty
  // stack.
  EXPECT_EQ(result["cases"][9]["start"], "#########");
}

TEST(eval, default_cases_are_those_the_first_generation_of_the_seed_draws) {
  // The recorded traces hold the first pass's ten cases in field 7.
  const std::pair<const char*, const char*> seeds[] = {{"1", "seed-1-answer-y"},
                                                       {"3", "seed-3-answer-n"}};
  for (const auto& [seed, folder] : seeds) {
    std::istringstream first_pass(lines_of(read_file(golden_file(folder, "trace.txt")))[0]);
    std::string recorded_cases;
    // Each read overwrites the one before, so the seventh field is left. It joins the ten stacks
    // without separators, as the loop below joins those of eval.
    for (int field = 0; field < 7; ++field) {
      first_pass >> recorded_cases;
    }
    const nlohmann::json result = eval_json({perfect, "--seed", seed});
    std::string cases;
    for (const auto& fitness_case : result["cases"]) {
      cases += fitness_case["start"].get<std::string>();
    }
    EXPECT_EQ(cases, recorded_cases) << "seed " << seed;
  }
}

TEST(eval, draws_the_tree_as_the_report_does) {
  struct row {
    const char* chromosome;
    std::vector<std::string> lines;
  };
  // One line per level of the tree, 7 in all, empty below the deepest. For the perfect chromosome
  // the third line "AAu" holds the roots of genes 0 and 1 and the argument of gene 2's C.
  const row rows[] = {
      {"Ctuupttuu ARutpuutp Nputtuutp", {"=", "=N", "CAp", "tRu", "t", "", ""}},
      {"Nuuuuuuuu Rtttttttt Cpppppppp", {"=", "=C", "NRp", "ut", "", "", ""}},
      {perfect, {"=", "=C", "AAu", "RNCN", "uupp", "", ""}},
      // A gene whose root is a terminal contributes its root and nothing below.
      {"uuuuuuuuu Atuuuuuuu puuuuuuuu", {"=", "=p", "uA", "tu", "", "", ""}},
  };
  for (const row& r : rows) {
    // The tree does not depend on the stack; one empty stack keeps the run to a single case.
    EXPECT_EQ(eval_json({r.chromosome, "--stack", ""})["tree"], nlohmann::json(r.lines))
        << r.chromosome;
  }
}

TEST(eval, runs_the_chromosome_on_each_given_stack) {
  struct row {
    const char* chromosome;
    const char* start;
    const char* final;
    bool failed;
    int points;
  };
  // Three genes C(p) place at most three letters: the empty stack becomes "uni" for 2 points and
  // "univer" becomes the whole word for 3. On "nu" nothing is placed. A case that fails shows
  // dashes instead of a stack and gets 0 points.
  const row rows[] = {
      {perfect, "", "universal", false, 3},
      {perfect, "lasrevinu", "universal", false, 3},
      {"Cpuuuuuuu Cpuuuuuuu Cpuuuuuuu", "", "uni######", false, 2},
      {"Cpuuuuuuu Cpuuuuuuu Cpuuuuuuu", "univer", "universal", false, 3},
      {"Cpuuuuuuu Cpuuuuuuu Cpuuuuuuu", "nu", "nu#######", false, 0},
      // The loop's condition u stays false on the empty stack for 20 iterations.
      {"Atuuuuuuu uuuuuuuuu uuuuuuuuu", "", "---------", true, 0},
      {"Atuuuuuuu uuuuuuuuu uuuuuuuuu", "uni", "uni######", false, 2},
  };
  for (const row& r : rows) {
    const nlohmann::json result = eval_json({r.chromosome, "--stack", r.start});
    SCOPED_TRACE(std::string(r.chromosome) + " on \"" + r.start + "\"");
    ASSERT_EQ(result["cases"].size(), 1u);
    EXPECT_EQ(result["cases"][0]["final"], r.final);
    EXPECT_EQ(result["cases"][0]["failed"], r.failed);
    EXPECT_EQ(result["cases"][0]["points"], r.points);
    EXPECT_EQ(result["fitness"], r.points);
  }
}

TEST(eval, prints_the_tree_then_a_line_per_case_and_the_fitness) {
  const lab_run run = run_tool({"eval", "Cpuuuuuuu", "Cpuuuuuuu", "Cpuuuuuuu", "--stack", "",
                                "--stack", "univer", "--stack", "nu"});
  EXPECT_EQ(run.exit_code, 0);
  // The tree's 7 lines, three of them empty here, are followed by one more empty line. The fitness
  // is 2 + 3 + 0 out of 3 cases of 3 points.
  EXPECT_EQ(run.output,
            "Expression Tree: \n"
            "=\n"
            "=C\n"
            "CCp\n"
            "pp\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "case 0: ######### -> uni######  2 points\n"
            "case 1: univer### -> universal  3 points\n"
            "case 2: nu####### -> nu#######  0 points\n"
            "fitness: 5 of 9\n");
  EXPECT_EQ(run.error, "");
}

}  // namespace
}  // namespace stackgep::lab::testing
