// A study's progress on standard error: what the line says, and when it is
// shown.
#include <gtest/gtest.h>

#include "lab_run.hpp"
#include "tools/lab/progress.hpp"

namespace stackgep::lab::testing {
namespace {

using std::chrono::seconds;

TEST(progress, tells_durations_as_long_as_they_need_to_be) {
  struct row {
    std::int64_t seconds;
    const char* text;
  };
  // The form changes with size: hours appear from 3600 seconds on, and from a day on the seconds
  // are dropped. The seventh row is 2 days, 3 hours, 4 minutes and 5 seconds and shows "2 days
  // 3:04".
  const row rows[] = {
      {0, "0:00"},
      {59, "0:59"},
      {61, "1:01"},
      {3600, "1:00:00"},
      {3661, "1:01:01"},
      {86400, "1 day 0:00"},
      {2 * 86400 + 3 * 3600 + 4 * 60 + 5, "2 days 3:04"},
      {400 * 86400, "1.1 years"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(duration_text(seconds(r.seconds)), r.text) << r.seconds;
  }
}

TEST(progress, counts_starts_and_estimates_the_time_left_from_the_pace_so_far) {
  struct row {
    // Sixty-four bits wide because the last total, 4294967296, does not fit in 32.
    std::int64_t done;
    std::int64_t total;
    std::int64_t elapsed;
    const char* text;
  };
  // Two starts in 4 seconds make 2 seconds each, so the 8 to go need 0:16. With none done there is
  // no pace to go by, and with all done the estimate is left out. In the last row 4294967295
  // seconds are 136.1 years of 365.25 days; years of 365 days would give 136.2.
  const row rows[] = {
      {0, 10, 5, "program starts: 0 of 10, 0:05 elapsed, time left not known yet"},
      {2, 10, 4, "program starts: 2 of 10, 0:04 elapsed, about 0:16 left"},
      {10, 10, 20, "program starts: 10 of 10, 0:20 elapsed"},
      // Every clock seed, one a second: more than a century.
      {1, 4294967296, 1, "program starts: 1 of 4294967296, 0:01 elapsed, about 136.1 years left"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(progress_text(r.done, r.total, seconds(r.elapsed)), r.text);
  }
}

TEST(progress, shows_on_a_terminal_or_when_asked_and_never_when_quiet) {
  struct row {
    const char* name;
    std::vector<std::string> options;
    bool terminal;
    bool shown;
  };
  const row rows[] = {
      {"not a terminal", {}, false, false},
      {"a terminal", {}, true, true},
      {"--progress", {"--progress"}, false, true},
      {"--quiet on a terminal", {"--quiet"}, true, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> arguments{"study", "--seeds", "1-2", "--jobs", "1"};
    arguments.insert(arguments.end(), r.options.begin(), r.options.end());
    const lab_run run = run_tool(arguments, r.terminal);
    EXPECT_EQ(run.exit_code, 0);
    // A hidden progress line leaves nothing at all on the error stream.
    if (!r.shown) {
      EXPECT_EQ(run.error, "");
      continue;
    }
    // On a terminal the carriage return takes the line back to its start, so each text overwrites
    // the one before; elsewhere it would only be a stray byte.
    EXPECT_TRUE(run.error.starts_with(r.terminal ? "\rprogram starts: 0 of 2, "
                                                 : "program starts: 0 of 2, "))
        << run.error;
    EXPECT_NE(run.error.find("program starts: 2 of 2, "), std::string::npos) << run.error;
    EXPECT_TRUE(run.error.ends_with("\n"));
  }
  // The two options contradict each other, so the tool reports that instead of letting one win.
  EXPECT_NE(run_tool({"study", "--seeds", "1", "--progress", "--quiet"}).error.find("excludes"),
            std::string::npos);
}

}  // namespace
}  // namespace stackgep::lab::testing
