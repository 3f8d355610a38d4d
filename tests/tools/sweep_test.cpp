// Sweeps end to end, on experiments small enough to run in a moment: the
// tables keyed by the varied settings, a point equal to the study of its
// settings, and shards merged into the unsplit sweep's files.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "lab_run.hpp"

namespace stackgep::lab::testing {
namespace {

// Four points, population by head, a few of whose runs succeed.
const std::vector<std::string> small_settings = {"--set",   "runs=4", "--set",  "generations=30",
                                                 "--seeds", "1-3",    "--quiet"};

lab_run run_sweep(std::vector<std::string> more) {
  std::vector<std::string> arguments = {"sweep", "--vary", "population=10,20", "--vary",
                                        "head=3,5"};
  arguments.insert(arguments.end(), small_settings.begin(), small_settings.end());
  arguments.insert(arguments.end(), more.begin(), more.end());
  return run_tool(arguments);
}

// The lines of a table after its header that begin with `prefix`.
std::vector<std::string> rows_starting(const std::string& path, const std::string& prefix) {
  std::vector<std::string> rows;
  const std::vector<std::string> lines = lines_of(read_file(path));
  for (std::size_t l = 1; l < lines.size(); ++l) {
    if (lines[l].starts_with(prefix)) {
      rows.push_back(lines[l]);
    }
  }
  return rows;
}

// The files of an --out folder but its records, which come in finishing order.
std::map<std::string, std::string> outputs_in(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() != "records.jsonl") {
      files[entry.path().filename().string()] = read_file(entry.path());
    }
  }
  return files;
}

TEST(sweep, a_point_of_a_sweep_is_the_study_of_its_settings) {
  const scratch_folder folder;
  const lab_run sweep = run_sweep({"--jobs", "2", "--out", "sweep"});
  ASSERT_EQ(sweep.exit_code, 0) << sweep.error;

  // Every table leads with the settings given or varied, in the settings
  // file's order, and they with the seed (and run, and pass) are its key.
  const std::string settings_columns = "runs,generations,population,head,seed,";
  for (const char* table : {"starts", "runs", "generations"}) {
    const std::string header = lines_of(read_file(std::string("sweep/") + table + ".csv"))[0];
    EXPECT_TRUE(header.starts_with(settings_columns)) << header;
  }
  const std::vector<std::string> runs = lines_of(read_file("sweep/runs.csv"));
  ASSERT_EQ(runs.size(), 1u + 4 * 3 * 4);
  std::set<std::string> keys;
  int successes = 0;
  for (std::size_t l = 1; l < runs.size(); ++l) {
    std::vector<std::string> fields;
    std::istringstream line(runs[l]);
    for (std::string field; std::getline(line, field, ',');) {
      fields.push_back(field);
    }
    keys.insert(fields[2] + "," + fields[3] + "," + fields[4] + "," + fields[5]);
    successes += fields[6] == "true" ? 1 : 0;
  }
  EXPECT_EQ(keys.size(), runs.size() - 1);
  EXPECT_GT(successes, 0);
  EXPECT_LT(successes, 4 * 3 * 4);

  const nlohmann::json summary = nlohmann::json::parse(read_file("sweep/summary.json"));
  EXPECT_EQ(summary["command"], "sweep");
  EXPECT_EQ(summary["varied"], (std::vector<std::string>{"population", "head"}));
  ASSERT_EQ(summary["points"].size(), 4u);
  // The product of the lists, the last varying fastest.
  const std::vector<std::pair<int, int>> grid = {{10, 3}, {10, 5}, {20, 3}, {20, 5}};
  for (std::size_t p = 0; p < grid.size(); ++p) {
    EXPECT_EQ(summary["points"][p]["settings"]["population"], grid[p].first);
    EXPECT_EQ(summary["points"][p]["settings"]["head"], grid[p].second);
    EXPECT_EQ(summary["points"][p]["program_starts"], 3);
  }

  // The point population=20, head=5 is the study of those settings, row for
  // row and figure for figure.
  std::vector<std::string> study = {"study",  "--set", "population=20", "--set", "head=5",
                                    "--jobs", "1",     "--out",         "study"};
  study.insert(study.end(), small_settings.begin(), small_settings.end());
  const lab_run alone = run_tool(study);
  ASSERT_EQ(alone.exit_code, 0) << alone.error;
  for (const char* table : {"starts.csv", "runs.csv", "generations.csv", "runs.jsonl"}) {
    const std::string json_prefix = R"({"runs":4,"generations":30,"population":20,"head":5,)";
    const bool json = std::string(table).ends_with(".jsonl");
    const std::string prefix = json ? json_prefix : "4,30,20,5,";
    const std::vector<std::string> point = rows_starting(std::string("sweep/") + table, prefix);
    EXPECT_FALSE(point.empty()) << table;
    std::vector<std::string> whole = lines_of(read_file(std::string("study/") + table));
    whole.erase(whole.begin(), whole.begin() + (json ? 0 : 1));
    EXPECT_EQ(point, whole) << table;
  }
  const nlohmann::json study_summary = nlohmann::json::parse(read_file("study/summary.json"));
  EXPECT_EQ(study_summary["points"][0], summary["points"][3]);

  // The plot draws each point's probability with its interval against the
  // varied settings, and P(i) per point.
  const std::string plot = read_file("sweep/plot.svg");
  EXPECT_NE(plot.find("stackgep-lab sweep of population, head: 4 settings x clock seeds 1-3"),
            std::string::npos);
  for (const char* drawn : {"class=\"success_interval\"", "class=\"success_probability\"",
                            "class=\"success_probability_3\""}) {
    EXPECT_NE(plot.find(drawn), std::string::npos) << drawn;
  }
}

TEST(sweep, the_files_are_the_same_for_any_jobs_and_for_shards_merged) {
  const scratch_folder folder;
  const lab_run one = run_sweep({"--jobs", "1", "--out", "one"});
  ASSERT_EQ(one.exit_code, 0) << one.error;
  const std::map<std::string, std::string> expected = outputs_in("one");
  ASSERT_EQ(expected.size(), 8u);

  const lab_run two = run_sweep({"--jobs", "2", "--out", "two"});
  ASSERT_EQ(two.exit_code, 0) << two.error;
  EXPECT_EQ(outputs_in("two"), expected);
  EXPECT_EQ(two.output, one.output);

  // Five shards of twelve starts, so that a shard holds starts of several
  // points; merged in another order.
  std::vector<std::string> merge = {"merge"};
  for (const char* shard : {"5", "3", "1", "4", "2"}) {
    const std::string records = std::string("shard-") + shard + ".jsonl";
    const lab_run part = run_sweep({"--shard", std::string(shard) + "/5", "--records", records});
    ASSERT_EQ(part.exit_code, 0) << part.error;
    merge.push_back(records);
  }
  merge.insert(merge.end(), {"--out", "merged"});
  const lab_run merged = run_tool(merge);
  ASSERT_EQ(merged.exit_code, 0) << merged.error;
  EXPECT_EQ(outputs_in("merged"), expected);
  EXPECT_EQ(merged.output, one.output);
}

TEST(sweep, a_wrong_grid_is_refused_before_any_folder_is_made) {
  const scratch_folder folder;
  const lab_run run = run_tool({"sweep", "--vary", "population=10,1", "--seeds", "1", "--out",
                                "sweep", "--records", "records.jsonl"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.error,
            "stackgep-lab: --vary: at population=1: population: expected 2..10000, got 1\n");
  EXPECT_EQ(folder.listing(), std::vector<std::string>{});
}

}  // namespace
}  // namespace stackgep::lab::testing
