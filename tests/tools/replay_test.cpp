// replay against the recorded program starts: the report bytes, the summary
// and the per-pass trace, all derived from the recordings.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "chromosome/population.hpp"
#include "evaluation/scoring.hpp"
#include "lab_run.hpp"
#include "tools/lab/arguments.hpp"
#include "tools/lab/state_survey.hpp"

namespace stackgep::lab::testing {
namespace {

// One line of a recorded trace, the fields a replay trace row is built from.
struct recorded_pass {
  int run = 0;
  int generation = 0;
  // One value for each chromosome of the pass, in population order, so best_index points into it.
  std::vector<int> fitness;
  int best_index = 0;
  // One digit character for each symbol, the chromosomes end to end without separators.
  std::string codes;
  std::string outcome;
};

// White space separates the fields and commas the fitness values within theirs, so that list is
// first read as one word: "30,10,20" becomes three numbers. A value that is no number makes stoi
// throw.
recorded_pass parse_recorded_pass(const std::string& line) {
  std::istringstream fields(line);
  recorded_pass pass;
  std::string fitness;
  fields >> pass.run >> pass.generation >> fitness >> pass.best_index >> pass.codes >> pass.outcome;
  std::istringstream values(fitness);
  for (std::string value; std::getline(values, value, ',');) {
    pass.fitness.push_back(std::stoi(value));
  }
  return pass;
}

// Keeps the order of the lines, on which first_perfect and the comparison row by row depend.
std::vector<recorded_pass> recorded_trace(const std::string& folder) {
  std::vector<recorded_pass> passes;
  for (const std::string& line : lines_of(read_file(golden_file(folder, "trace.txt")))) {
    passes.push_back(parse_recorded_pass(line));
  }
  return passes;
}

// The 27 symbols of the best chromosome of a recorded pass.
std::string best_chromosome(const recorded_pass& pass) {
  const int chromosome_length = classic.chromosome_length;
  std::string best;
  for (int p = 0; p < chromosome_length; ++p) {
    char symbol = '?';
    // Chromosome i begins at i * 27, so with a best_index of 2 the codes 54 to 80 are read. Taking
    // '0' away turns the digit character into its code.
    symbol_of_code(
        pass.codes[static_cast<std::size_t>(pass.best_index * chromosome_length + p)] - '0',
        symbol);
    best += symbol;
  }
  return best;
}

// "general", or "not general (fails on K of the 54 reachable states)", as the
// interpreter finds it on every reachable state.
std::string generality(const std::string& chromosome) {
  // The trace header names tabled evaluation; asking the interpreter here gives the expected
  // answer by another way than the tables.
  const state_survey survey = survey_by_interpreter(parse_chromosome(chromosome, classic), classic);
  return survey.general() ? "general"
                          : "not general (fails on " + std::to_string(survey.failing_states()) +
                                " of the 54 reachable states)";
}

// The first recorded pass whose best chromosome is perfect: where the
// question was asked.
const recorded_pass* first_perfect(const std::vector<recorded_pass>& passes) {
  // The pointer leads into the caller's vector, which must outlive it and not grow meanwhile. It
  // is null when no best chromosome reaches 30.
  for (const recorded_pass& pass : passes) {
    if (pass.fitness[static_cast<std::size_t>(pass.best_index)] == 30) {
      return &pass;
    }
  }
  return nullptr;
}

// Splits at each comma and knows no quoting. An empty last field is lost: "a,b," gives two fields,
// which the count of six in expect_trace_matches would catch.
std::vector<std::string> csv_fields(const std::string& row) {
  std::vector<std::string> fields;
  std::istringstream in(row);
  for (std::string field; std::getline(in, field, ',');) {
    fields.push_back(field);
  }
  return fields;
}

// Compares the replay's trace rows with the recorded passes, row by row.
void expect_trace_matches(const std::vector<recorded_pass>& recorded, const std::string& csv,
                          const std::string& seed) {
  // After the two comment lines are taken off, row 0 is the header and recorded pass i is at row i
  // + 1. A fatal failure in here leaves this function only, not the test that called it.
  std::vector<std::string> rows = lines_of(csv);
  // Two comment lines record the seed and the settings.
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], "# stackgep-lab replay: seed " + seed + ", tabled evaluation");
  EXPECT_TRUE(rows[1].starts_with("# settings: runs = 100, generations = 100, population = 30, "))
      << rows[1];
  rows.erase(rows.begin(), rows.begin() + 2);
  EXPECT_EQ(rows[0], "run,generation,outcome,best_fitness,average_fitness,best_chromosome");
  // The replay may have more rows than the recording has passes; those beyond it are not compared.
  ASSERT_GE(rows.size(), recorded.size() + 1);
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    const recorded_pass& pass = recorded[i];
    const std::vector<std::string> fields = csv_fields(rows[i + 1]);
    ASSERT_EQ(fields.size(), 6u) << rows[i + 1];
    int sum = 0;
    for (const int value : pass.fitness) {
      sum += value;
    }
    const std::string best = best_chromosome(pass);
    SCOPED_TRACE("pass " + std::to_string(i) + ": " + rows[i + 1]);
    EXPECT_EQ(std::stoi(fields[0]), pass.run);
    EXPECT_EQ(std::stoi(fields[1]), pass.generation);
    // The trace and the recording use different words for an outcome, so the replay's word is
    // translated first.
    EXPECT_EQ(recorded_outcome_word(fields[2]), pass.outcome);
    EXPECT_EQ(std::stod(fields[3]), pass.fitness[static_cast<std::size_t>(pass.best_index)]);
    // The average is taken over the 30 chromosomes, so a sum of 45 gives 1.5. The small tolerance
    // allows for the decimal text and rounding, while the best fitness is a whole number and
    // compared exactly.
    EXPECT_NEAR(std::stod(fields[4]), sum / 30.0, 1e-12);
    EXPECT_EQ(fields[5], best);
  }
}

struct golden_replay {
  const char* folder;
  const char* seed;
  const char* answer;
  int exit_code;
  const char* existing_report;  // text the report file held before
  // Only with a recorded trace can the place of the solution, its chromosome and the trace rows be
  // checked; the other row is held to its report and success rate.
  bool has_trace;
};

const golden_replay golden_replays[] = {
    {"seed-1-answer-y", "1", "y", 0, "", true},
    {"seed-2-answer-y", "2", "y", 0, "", false},
    {"seed-3-answer-n", "3", "n", 1, "an earlier program start\n", true},
};

TEST(replay, appends_the_recorded_report_bytes_and_summarizes_the_start) {
  for (const golden_replay& row : golden_replays) {
    SCOPED_TRACE(row.folder);
    const scratch_folder folder;
    const std::string report = folder.file("report.txt");
    { std::ofstream(report, std::ios::binary) << row.existing_report; }
    const lab_run run = run_tool({"replay", "--seed", row.seed, "--answer", row.answer, "--report",
                                  report, "--trace", folder.file("trace.csv")});
    EXPECT_EQ(run.exit_code, row.exit_code);
    EXPECT_EQ(run.error, "");
    const std::string recorded_report = read_file(golden_file(row.folder, "report.txt"));
    // The earlier text must still stand in front of the new report, byte for byte.
    EXPECT_EQ(first_difference(row.existing_report + recorded_report, read_file(report)), "");

    const std::vector<std::string> summary = lines_of(run.output);
    ASSERT_EQ(summary.size(), 1u) << run.output;
    if (row.exit_code == 0) {
      // The recorded report ends with the line "Success rate: " and the rate.
      const std::string rate = lines_of(recorded_report).back().substr(14);
      // The 14 characters cut off are the length of "Success rate: ". The " (" after the rate
      // keeps a longer number that begins with the same digits from passing.
      EXPECT_NE(summary[0].find("success rate " + rate + " ("), std::string::npos) << summary[0];
    } else {
      EXPECT_NE(summary[0].find("quit at the solution question"), std::string::npos) << summary[0];
      EXPECT_TRUE(summary[0].ends_with("; no success rate")) << summary[0];
    }
    if (row.has_trace) {
      const std::vector<recorded_pass> recorded = recorded_trace(row.folder);
      // Points into recorded, which lives to the end of this block.
      const recorded_pass* perfect = first_perfect(recorded);
      ASSERT_NE(perfect, nullptr);
      // Where, which chromosome, and whether it is general.
      const std::string best = best_chromosome(*perfect);
      EXPECT_NE(summary[0].find("solution found at run " + std::to_string(perfect->run) +
                                ", generation " + std::to_string(perfect->generation) + ": " +
                                best + ", " + generality(best)),
                std::string::npos)
          << summary[0];
      expect_trace_matches(recorded, read_file(folder.file("trace.csv")), row.seed);
    }
  }
}

TEST(replay, answered_n_prints_a_json_summary_of_the_quitting) {
  const std::vector<recorded_pass> recorded = recorded_trace("seed-3-answer-n");
  // The checks below take the last recorded pass as the one with the solution, which holds only if
  // the recording ends with the quitting.
  ASSERT_EQ(recorded.back().outcome, "quit");
  const lab_run run = run_tool({"replay", "--seed", "3", "--answer", "n", "--json"});
  EXPECT_EQ(run.exit_code, 1);
  // The parser throws on anything before or after the object, so standard output must hold the
  // JSON and nothing else.
  const auto summary = nlohmann::json::parse(run.output);
  EXPECT_EQ(summary["seed"], 3);
  EXPECT_EQ(summary["quit"], true);
  // Null rather than 0, which would read as a measured rate of no successes.
  EXPECT_TRUE(summary["success_rate"].is_null());
  EXPECT_EQ(summary["runs_completed"], recorded.back().run);
  EXPECT_EQ(summary["solution"]["run"], recorded.back().run);
  EXPECT_EQ(summary["solution"]["generation"], recorded.back().generation);
  const std::string best = best_chromosome(recorded.back());
  EXPECT_EQ(summary["solution"]["chromosome"], best);
  EXPECT_EQ(summary["solution"]["general"], generality(best) == "general");
  EXPECT_EQ(summary["solution"]["failing_states"],
            survey_by_interpreter(parse_chromosome(best, classic), classic).failing_states());
}

}  // namespace
}  // namespace stackgep::lab::testing
