// Whole program starts against the recorded golden ones: console bytes, report
// bytes, exit code, and the per-pass trace where one was recorded.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.hpp"

namespace stackgep::testing {
namespace {

// Replays recorded program starts and compares what they write with the files kept in each start's
// folder. Each golden_start row becomes one test: run_start feeds its seed and typed input to the
// program along with a trace_recorder, and the outputs are then matched against the recorded
// files. The comparing functions return text that describes the first difference they find, and
// the test expects that text to be empty.
struct golden_start {
  const char* folder;
  std::uint32_t seed;
  const char* input;
  // Where this is false, trace.txt is not read, so the folder need not hold one.
  bool has_trace;
  evaluation_mode mode = evaluation_mode::tabled;
};

const golden_start golden_starts[] = {
    {"seed-1-answer-y", 1, "report.txt\ny\n", true},
    {"seed-2-answer-y", 2, "report.txt\ny\n", false},
    {"seed-3-answer-n", 3, "report.txt\nn\n", true},
    {"seed-4-unopenable", 4, "no-such-folder/report.txt\ny\n", false},
};

// The same recorded starts evaluated by running the interpreter on every
// chromosome and case, the definition the outcome tables are filled from.
const golden_start exact_golden_starts[] = {
    {"seed-1-answer-y", 1, "report.txt\ny\n", true, evaluation_mode::exact},
    {"seed-3-answer-n", 3, "report.txt\nn\n", true, evaluation_mode::exact},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// golden_start; without it a failure would show the raw bytes of the row.
void PrintTo(const golden_start& start, std::ostream* out) {
  *out << start.folder;
}

std::filesystem::path golden_path(const golden_start& start, const char* file) {
  return std::filesystem::path(STACKGEP_TEST_DATA) / "golden" / start.folder / file;
}

// Names the first pass whose trace differs and the first field that differs.
std::string first_trace_difference(const std::string& expected, const std::string& actual) {
  // The order must be that of the blank-separated columns in a trace line, since names and columns
  // are paired by position.
  static const char* const field_names[] = {"run",   "generation", "fitness values", "best index",
                                            "codes", "outcome",    "cases",          "state"};
  const std::vector<std::string> want = lines_of(expected);
  const std::vector<std::string> got = lines_of(actual);
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (i >= got.size()) {
      return "trace ends after " + std::to_string(got.size()) + " passes";
    }
    if (want[i] == got[i]) {
      continue;
    }
    std::istringstream want_fields(want[i]);
    std::istringstream got_fields(got[i]);
    std::string w;
    std::string g;
    for (const char* name : field_names) {
      want_fields >> w;
      got_fields >> g;
      if (w != g) {
        // Searching from index 2 skips the blank after a one-digit run: in "0 12 30" the next
        // blank is at 4, so the message says pass 0 12.
        return "pass " + std::to_string(i) + " (" + want[i].substr(0, want[i].find(' ', 2)) +
               ") differs first in its " + name + ":\n  expected " + w + "\n  actual   " + g;
      }
    }
    return "pass " + std::to_string(i) + " differs";
  }
  return "";
}

class golden_program_start : public ::testing::TestWithParam<golden_start> {};

TEST_P(golden_program_start, writes_the_recorded_bytes) {
  const golden_start& start = GetParam();
  scratch_folder folder;
  trace_recorder trace;
  const captured_start run = run_start(start.seed, start.input, &trace, start.mode);

  if (start.has_trace) {
    const std::string expected = read_file(golden_path(start, "trace.txt"));
    EXPECT_EQ(first_trace_difference(expected, trace.text()), "");
  }
  EXPECT_EQ(first_difference(read_file(golden_path(start, "console.txt")), run.console), "");
  EXPECT_EQ(first_difference(read_file(golden_path(start, "report.txt")), run.report), "");
  EXPECT_EQ(std::to_string(run.exit_code) + "\n", read_file(golden_path(start, "exit-code.txt")));
  EXPECT_EQ(run.error, "");
}

// Test names may hold only letters, digits and underscores, so the suffix comes from the seed and
// not from the hyphenated folder; seeds must therefore differ within a list.
INSTANTIATE_TEST_SUITE_P(recorded, golden_program_start, ::testing::ValuesIn(golden_starts),
                         [](const ::testing::TestParamInfo<golden_start>& info) {
                           return "seed_" + std::to_string(info.param.seed);
                         });
// The separate prefix keeps seed_1 and seed_3 here apart from the same names above.
INSTANTIATE_TEST_SUITE_P(exact_interpreter, golden_program_start,
                         ::testing::ValuesIn(exact_golden_starts),
                         [](const ::testing::TestParamInfo<golden_start>& info) {
                           return "seed_" + std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace stackgep::testing
