// Records, resumed runs, shards and merges: the outputs are the same files
// however the starts were run, and records that cannot make them are refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "lab_run.hpp"
#include "tools/lab/start_record.hpp"

namespace stackgep::lab::testing {
namespace {

// The files of an --out folder by name, its records left out (they come in
// the order the starts finished).
std::map<std::string, std::string> outputs_in(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "records.jsonl") {
      // Keyed by name because directory_iterator promises no order.
      files[name] = read_file(entry.path());
    }
  }
  return files;
}

void expect_same_outputs(const std::string& folder, const std::string& expected_folder) {
  const auto got = outputs_in(folder);
  const auto expected = outputs_in(expected_folder);
  // The fixed count catches a file that both folders lack, which a mere comparison of the two
  // would miss. A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(got.size(), 8u) << folder;
  ASSERT_EQ(got.size(), expected.size()) << folder;
  for (const auto& [name, content] : expected) {
    // With equal counts but different names, at() throws, which fails the test.
    EXPECT_EQ(first_difference(got.at(name), content), "") << folder << "/" << name;
  }
}

// Makes record files comparable whatever order the starts finished in. Duplicates are kept, so a
// start recorded twice still shows as a difference.
std::vector<std::string> sorted_lines(const std::string& path) {
  std::vector<std::string> lines = lines_of(read_file(path));
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Binary mode writes the bytes as they are, which matters for a record cut off in the middle.
void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The folder "one", made by a single job, is the measure for the other ways of running the study.
TEST(study_records, the_outputs_are_the_same_for_any_jobs_shards_resumed_runs_and_merges) {
  const scratch_folder folder;
  const std::vector<std::string> study = {"study", "--seeds", "2-4,9", "--quiet"};
  // Copies the shared arguments for every call, so what one run adds does not reach the next.
  const auto with = [&study](std::vector<std::string> more) {
    std::vector<std::string> arguments = study;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return run_tool(arguments);
  };
  const lab_run one = with({"--jobs", "1", "--out", "one"});
  ASSERT_EQ(one.exit_code, 0) << one.error;
  // Seeds 2-4 and 9 are four starts, with one line for each.
  EXPECT_EQ(lines_of(read_file("one/records.jsonl")).size(), 4u);

  const lab_run two = with({"--jobs", "2", "--out", "two"});
  ASSERT_EQ(two.exit_code, 0) << two.error;
  expect_same_outputs("two", "one");
  EXPECT_EQ(sorted_lines("two/records.jsonl"), sorted_lines("one/records.jsonl"));
  EXPECT_EQ(two.output, one.output);

  // Three shards take 2, 1 and 1 of the four starts; merged in any order.
  for (const char* shard : {"1", "2", "3"}) {
    const lab_run part = with({"--jobs", "2", "--shard", std::string(shard) + "/3", "--records",
                               std::string("shard-") + shard + ".jsonl"});
    ASSERT_EQ(part.exit_code, 0) << part.error;
    EXPECT_NE(part.output.find("shard " + std::string(shard) + "/3: "), std::string::npos);
  }
  EXPECT_EQ(lines_of(read_file("shard-1.jsonl")).size(), 2u);
  EXPECT_EQ(lines_of(read_file("shard-3.jsonl")).size(), 1u);
  // The files are given as 3, 1, 2, so merge has to restore the seed order itself. It is told no
  // seeds either; the study must be known from the records.
  const lab_run merged =
      run_tool({"merge", "shard-3.jsonl", "shard-1.jsonl", "shard-2.jsonl", "--out", "merged"});
  ASSERT_EQ(merged.exit_code, 0) << merged.error;
  expect_same_outputs("merged", "one");
  EXPECT_EQ(merged.output, one.output);

  // A run stopped after two starts, with a third cut short as only a crash
  // leaves it, goes on from its records.
  const std::vector<std::string> records = lines_of(read_file("one/records.jsonl"));
  // Two whole records, then the first 999 characters of a third without a line break. This relies
  // on a record being longer than 999 characters. The third start has to run again together with
  // the fourth.
  write_text("stopped.jsonl", records[0] + "\n" + records[1] + "\n" + records[2].substr(0, 999));
  const lab_run resumed = with({"--jobs", "2", "--out", "resumed", "--resume", "stopped.jsonl"});
  ASSERT_EQ(resumed.exit_code, 0) << resumed.error;
  // The notice goes to the error stream even under --quiet, and the run still succeeds.
  EXPECT_NE(resumed.error.find("the last line of \"stopped.jsonl\" was cut short"),
            std::string::npos)
      << resumed.error;
  expect_same_outputs("resumed", "one");
  // The new records went into the resumed file and the cut line is gone from it, which is why the
  // output folder has no records of its own.
  EXPECT_EQ(sorted_lines("stopped.jsonl"), sorted_lines("one/records.jsonl"));
  EXPECT_FALSE(std::filesystem::exists("resumed/records.jsonl"));

  // Everything recorded: nothing runs, the outputs are made again.
  const lab_run again = with({"--out", "again", "--resume", "one/records.jsonl"});
  ASSERT_EQ(again.exit_code, 0) << again.error;
  expect_same_outputs("again", "one");
  // Still four lines: resuming a complete file adds nothing.
  EXPECT_EQ(lines_of(read_file("one/records.jsonl")).size(), 4u);
}

TEST(study_records, records_that_cannot_make_the_outputs_are_refused) {
  const scratch_folder folder;
  ASSERT_EQ(run_tool({"study", "--seeds", "1-3", "--jobs", "2", "--no-generation-table",
                      "--records", "all.jsonl"})
                .exit_code,
            0);
  // Its starts are also part of the 1-3 study, yet its records are refused there: the seeds asked
  // for belong to what makes a study the same.
  ASSERT_EQ(
      run_tool({"study", "--seeds", "1-2", "--no-generation-table", "--records", "other.jsonl"})
          .exit_code,
      0);
  std::vector<std::string> lines = lines_of(read_file("all.jsonl"));
  // Two jobs may finish in any order, so the lines are sorted by seed to make lines[0] surely seed
  // 1, which the rows below count on.
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return parse_record(a).outcome.seed < parse_record(b).outcome.seed;
  });
  write_text("first-two.jsonl", lines[0] + "\n" + lines[1] + "\n");
  std::string changed = lines[0];
  // The searched text is 18 characters long and its replacement equally so. The line remains a
  // readable record but now contradicts the one for seed 1 in all.jsonl. Should seed 1 no longer
  // give 54, find fails and replace throws.
  changed.replace(changed.find("\"success_count\":54"), 18, "\"success_count\":55");
  write_text("changed.jsonl", changed + "\n");
  write_text("junk.jsonl", lines[0] + "\nhello\n");

  struct row {
    std::vector<std::string> arguments;
    const char* message;
  };
  const row rows[] = {
      {{"merge", "first-two.jsonl", "--out", "o"},
       "1 of the 3 program starts of the study are not recorded (seed 3); run them (--resume) "
       "or merge what there is with --allow-missing"},
      {{"merge", "all.jsonl", "changed.jsonl", "--out", "o"},
       "\"changed.jsonl\" line 1 records the start of seed 1 differently from \"all.jsonl\""},
      {{"merge", "all.jsonl", "other.jsonl", "--out", "o"},
       "\"other.jsonl\" line 1 is a record of another study"},
      {{"merge", "junk.jsonl", "--out", "o"},
       "\"junk.jsonl\" line 2 is not a record of a program start"},
      {{"study", "--seeds", "1-3", "--resume", "other.jsonl"},
       "\"other.jsonl\" line 1 is a record of another study"},
      {{"study", "--seeds", "1-3", "--no-generation-table", "--records", "all.jsonl"},
       "--records: \"all.jsonl\" holds the records of an earlier run; go on with them by "
       "--resume \"all.jsonl\""},
  };
  for (const row& r : rows) {
    const lab_run run = run_tool(r.arguments);
    EXPECT_EQ(run.exit_code, 2) << r.message;
    EXPECT_EQ(lines_of(run.error).size(), 1u) << run.error;
    EXPECT_NE(run.error.find(r.message), std::string::npos) << run.error;
    // A refusal has to come before the output folder is made. The rows share the name "o", so one
    // that left it behind would fail the later ones too.
    EXPECT_FALSE(std::filesystem::exists("o"));
  }

  // What there is, when asked.
  const lab_run partial =
      run_tool({"merge", "first-two.jsonl", "--allow-missing", "--out", "partial"});
  ASSERT_EQ(partial.exit_code, 0) << partial.error;
  EXPECT_NE(partial.error.find("1 of the 3 program starts are not recorded"), std::string::npos);
  // A line of column names and the two recorded starts.
  EXPECT_EQ(lines_of(read_file("partial/starts.csv")).size(), 3u);
  // The records were made with --no-generation-table, so merge has nothing to build this table
  // from.
  EXPECT_FALSE(std::filesystem::exists("partial/generations.csv"));
}

TEST(study_records, a_stopped_study_keeps_whole_records_and_goes_on_from_them) {
  const scratch_folder folder;
  // Twelve starts on two jobs leave work unfinished when the signal comes after the third record.
  const std::vector<std::string> study = {"study", "--seeds", "1-12", "--jobs", "2", "--quiet"};
  std::vector<std::string> stopped = study;
  stopped.insert(stopped.end(), {"--out", "stopped"});
  const pid_t child = start_tool(stopped, folder.file("out.txt"), folder.file("error.txt"));
  // Stopped once three starts are recorded, with others under way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls the growing file of the running child. The deadline keeps a stuck child from hanging the
  // test: it is then stopped anyway and the check for three records fails.
  while (std::chrono::steady_clock::now() < deadline &&
         lines_of(read_file("stopped/records.jsonl")).size() < 3) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(child, SIGTERM);
  // The usual exit code for an end by signal, 128 + 15 = 143. It is collected before the records
  // are read, so that the child no longer writes to them.
  EXPECT_EQ(exit_status(child), 128 + SIGTERM);
  const std::string records = read_file("stopped/records.jsonl");
  const std::vector<std::string> lines = lines_of(records);
  ASSERT_GE(lines.size(), 3u);
  // With all twelve recorded, the resumed run below would have nothing left to do and would prove
  // nothing.
  ASSERT_LT(lines.size(), 12u) << "the study ended before it was stopped";
  // Unlike the crash imitated in the first test, a stop by SIGTERM leaves no partial last line.
  EXPECT_EQ(records.back(), '\n');
  for (const std::string& line : lines) {
    EXPECT_NO_THROW((void)parse_record(line));
  }
  // No table was written, and no temporary file is left.
  EXPECT_EQ(folder.listing().size(), 3u);
  // The single entry is records.jsonl; the three in the scratch folder are out.txt, error.txt and
  // "stopped" itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("stopped"),
                          std::filesystem::directory_iterator()),
            1);

  std::vector<std::string> resumed = study;
  // Goes on in the same folder. Naming its records by --resume is what permits this; the earlier
  // test shows --records refusing a file that already holds some.
  resumed.insert(resumed.end(), {"--out", "stopped", "--resume", "stopped/records.jsonl"});
  ASSERT_EQ(run_tool(resumed).exit_code, 0);
  std::vector<std::string> whole = study;
  whole.insert(whole.end(), {"--out", "whole"});
  ASSERT_EQ(run_tool(whole).exit_code, 0);
  expect_same_outputs("stopped", "whole");
  // Checked apart because expect_same_outputs leaves the records out. Equal sorted lines also mean
  // that no start was recorded twice across the stop.
  EXPECT_EQ(sorted_lines("stopped/records.jsonl"), sorted_lines("whole/records.jsonl"));
}

}  // namespace
}  // namespace stackgep::lab::testing
