// Program starts of other experiments: the outcome table must give the very
// same starts as running the interpreter on every chromosome and case, pass
// by pass, whatever the settings; and the banner names the settings that are
// not the classic ones.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "program/program.hpp"
#include "support/program_run.hpp"

namespace stackgep::testing {
namespace {

// Plays small experiments once per evaluation mode and compares the outcomes. experiment_of turns
// a settings_row into an experiment, and run_start plays one start of it in a scratch folder and
// returns a recorded_start, whose strings outlive that folder and the local streams. The banner
// test uses the same run_start, but assigns its settings directly.
struct settings_row {
  const char* shows;
  std::vector<std::pair<const char*, const char*>> settings;
};

// Short starts (few runs and generations) of experiments that reach the
// engine's other paths: distinct chromosomes beyond one word, grids beyond 64
// cells, keys beyond 32 bits, cases beyond one register, loops cut short.
const settings_row rows[] = {
    {"a population of two",
     {{"population", "2"},
      {"ris_chromosomes", "2"},
      {"is_chromosomes", "2"},
      {"gene_transposition_chromosomes", "2"},
      {"runs", "3"},
      {"generations", "20"}}},
    {"one gene of head 2", {{"genes", "1"}, {"head", "2"}, {"runs", "3"}, {"generations", "30"}}},
    {"five genes of head 3, twenty random cases",
     {{"genes", "5"}, {"head", "3"}, {"cases", "20"}, {"runs", "2"}, {"generations", "15"}}},
    {"a population of 100 of four genes of head 6",
     {{"population", "100"}, {"genes", "4"}, {"head", "6"}, {"runs", "2"}, {"generations", "10"}}},
    {"two genes of head 8, seventy cases (beyond a register of cases)",
     {{"genes", "2"},
      {"head", "8"},
      {"cases", "69"},
      {"population", "20"},
      {"runs", "2"},
      {"generations", "10"}}},
    {"other event counts, transposon lengths, loop limit, wheel and threshold",
     {{"population", "40"},
      {"head", "5"},
      {"mutation_points", "300"},
      {"one_point_pairs", "5"},
      {"gene_recombination_pairs", "20"},
      {"ris_lengths", "1,2,3"},
      {"is_lengths", "2,4"},
      {"ris_chromosomes", "10"},
      {"iteration_limit", "7"},
      {"viable_minimum", "3"},
      {"wheel_size", "100"},
      {"max_fitness", "24"},
      {"runs", "3"},
      {"generations", "25"}}},
    {"no random case: the empty stack alone",
     {{"cases", "0"}, {"runs", "4"}, {"generations", "10"}}},
};

experiment experiment_of(const settings_row& row) {
  experiment_settings settings;
  for (const auto& [name, value] : row.settings) {
    // A setting that is not read is reported by name and the loop goes on; ASSERT_EQ would not
    // compile here, because it returns without a value.
    EXPECT_EQ(set_setting(settings, name, value), setting_text::read) << name;
  }
  return experiment(settings);
}

struct recorded_start {
  std::string report;
  std::string trace;
  program_result result;
};

recorded_start run_start(std::uint32_t seed, const experiment& e, evaluation_mode mode) {
  // Each call needs a fresh folder: an existing report file keeps its text, so a second start in
  // the same folder would add its report to the first one's.
  scratch_folder folder;
  trace_recorder trace;
  // The file name is passed as an argument, so the input holds only the answer. With "y" the start
  // goes on through its remaining runs, which the runs_completed check needs.
  std::istringstream answer("y\n");
  std::ostringstream console;
  std::ostringstream error;
  recorded_start start;
  start.result =
      run_with_report_file(seed, "report.txt", {answer, console, error}, &trace, mode, e);
  start.report = read_file("report.txt");
  start.trace = trace.text();
  return start;
}

TEST(other_settings, both_evaluation_modes_give_the_same_program_start_pass_by_pass) {
  for (const settings_row& row : rows) {
    const experiment e = experiment_of(row);
    SCOPED_TRACE(std::string(row.shows) + ": " + differing_settings(e));
    for (const std::uint32_t seed : {1u, 7u}) {
      const recorded_start tabled = run_start(seed, e, evaluation_mode::tabled);
      const recorded_start exact = run_start(seed, e, evaluation_mode::exact);
      // The trace is compared first and stops the test, because it places a difference at a pass,
      // closer to the cause than a differing report.
      ASSERT_EQ(first_difference(exact.trace, tabled.trace), "") << "seed " << seed;
      EXPECT_EQ(first_difference(exact.report, tabled.report), "") << "seed " << seed;
      EXPECT_EQ(tabled.result.success_count, exact.result.success_count);
      EXPECT_EQ(tabled.result.runs_completed, e.runs);
      // The floor is one full population per run: 100 chromosomes and 2 runs give at least 200.
      // The product is taken in 64 bits.
      EXPECT_GE(tabled.result.chromosome_evaluations, std::int64_t{e.population} * e.runs);
      // Without a breeding pass the modes would have been compared on starting populations alone.
      EXPECT_NE(tabled.trace.find(" breed "), std::string::npos) << "some generation bred";
    }
  }
}

TEST(other_settings, the_banner_names_the_settings_that_differ_from_the_classic_ones) {
  experiment_settings settings;
  settings.population = 10;
  settings.generations = 5;
  settings.runs = 2;
  settings.head = 3;
  const experiment e(settings);
  const recorded_start start = run_start(1, e, evaluation_mode::tabled);
  // Mutation points, recombination pairs, viable minimum and wheel size are expected though not
  // assigned above, so the banner must print the values the experiment ended up with, not just the
  // fields set.
  EXPECT_EQ(start.report.substr(0, start.report.find("Function and terminal set")),
            "Number of runs: 2\n"
            "Number of generations: 5\n"
            "Population size: 10\n"
            "Maximum fitness: 30\n"
            "Other settings: head = 3, mutation_points = 20, gene_recombination_pairs = 3, "
            "viable_minimum = 5, wheel_size = 100\n"
            "\n");
  // The success rate is the successful runs over the runs.
  const std::string last = lines_of(start.report).back();
  std::ostringstream expected;
  // Two runs make each success worth 1/2: one success prints as 0.5, two as 1 in the stream's
  // default format.
  expected << "Success rate: " << start.result.success_count * 0.5;
  EXPECT_EQ(last, expected.str());
}

}  // namespace
}  // namespace stackgep::testing
