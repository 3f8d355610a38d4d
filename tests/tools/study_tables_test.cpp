// The tidy tables of a study: a unique key in every table, CSV and JSON Lines
// alike, and the tables agreeing with each other, with the summary and with
// the recorded program start of seed 1.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "lab_run.hpp"
#include "tools/lab/start_record.hpp"
#include "tools/lab/study.hpp"

namespace stackgep::lab::testing {
namespace {

using row = std::map<std::string, std::string>;

// The rows of a CSV table without quoted fields, by column name.
std::vector<row> csv_rows(const std::string& text) {
  // The first line names the columns and each later line becomes a map from name to text. Values
  // stay text, so that tests can compare them as written. A comma always splits, which is why
  // quoted fields are ruled out.
  const std::vector<std::string> lines = lines_of(text);
  std::vector<row> rows;
  if (lines.empty()) {
    return rows;
  }
  const auto split = [](const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) {
      fields.push_back(field);
    }
    // std::getline gives no last field when the line ends with the separator: "1,2," yields two
    // fields. The empty third one is added here, or a row that ends in an empty value would look
    // one column short.
    if (!line.empty() && line.back() == ',') {
      fields.emplace_back();
    }
    return fields;
  };
  const std::vector<std::string> header = split(lines[0]);
  for (std::size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string> fields = split(lines[l]);
    // A wrong number of fields is reported but does not stop the reading; the loop below runs to
    // the shorter of the two lengths and so stays in range.
    EXPECT_EQ(fields.size(), header.size()) << lines[l];
    row r;
    for (std::size_t c = 0; c < header.size() && c < fields.size(); ++c) {
      r[header[c]] = fields[c];
    }
    rows.push_back(r);
  }
  return rows;
}

// Each CSV row holds what its JSON Lines twin holds: the same keys in the
// same order, an empty field for null, numbers and words as written.
void expect_twins(const std::string& csv, const std::string& jsonl, const std::string& table) {
  // Walks both texts in step: line r of the JSON Lines belongs to CSV line r + 1, below the
  // header. A failed ASSERT leaves only this function, so the calling test goes on with its other
  // tables.
  const std::vector<std::string> csv_lines = lines_of(csv);
  const std::vector<std::string> json_lines = lines_of(jsonl);
  ASSERT_EQ(csv_lines.size(), json_lines.size() + 1) << table;
  std::istringstream header(csv_lines[0]);
  std::vector<std::string> columns;
  // The column order is read from the header again because a row is a std::map, which sorts its
  // keys by name and has lost the order.
  for (std::string c; std::getline(header, c, ',');) {
    columns.push_back(c);
  }
  const std::vector<row> rows = csv_rows(csv);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // ordered_json keeps the keys as they stand in the line. The plain json type would sort them,
    // and the comparison with the columns would no longer test the order.
    const auto json = nlohmann::ordered_json::parse(json_lines[r]);
    ASSERT_EQ(json.size(), columns.size()) << table << " row " << r;
    std::size_t c = 0;
    for (const auto& [key, value] : json.items()) {
      ASSERT_EQ(key, columns[c]) << table;
      const std::string& field = rows[r].at(key);
      if (value.is_number_float()) {
        // Both read back as the same double.
        ASSERT_EQ(std::stod(field), value.get<double>()) << table << " row " << r << " " << key;
      } else {
        // dump() writes whole numbers and booleans as the CSV has them, but puts quotes round a
        // string and writes null as a word, so these two are handled apart.
        const std::string expected = value.is_null()     ? ""
                                     : value.is_string() ? value.get<std::string>()
                                                         : value.dump();
        ASSERT_EQ(field, expected) << table << " row " << r << " " << key;
      }
      ++c;
    }
  }
}

// key picks the fields that should identify a row. They are kept as a vector and not joined into
// one text, so that ("1", "23") and ("12", "3") stay different keys. insert().second is false for
// a key already seen.
template <typename Key>
void expect_unique(const std::vector<row>& rows, Key key, const char* table) {
  std::set<std::vector<std::string>> seen;
  for (const row& r : rows) {
    EXPECT_TRUE(seen.insert(key(r)).second) << table << ": a key twice";
  }
}

TEST(study_tables, have_unique_keys_and_agree_with_each_other_and_the_summary) {
  // The tool is given the relative folder "o" and its files are read back under this scratch
  // folder, so the folder has to be made before the run.
  const scratch_folder folder;
  const lab_run run = run_tool({"study", "--seeds", "1-3", "--jobs", "2", "--out", "o"});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  std::map<std::string, std::string> files;
  for (const char* name : {"starts.csv", "starts.jsonl", "runs.csv", "runs.jsonl",
                           "generations.csv", "generations.jsonl", "summary.json"}) {
    files[name] = read_file(folder.file(std::string("o/") + name));
  }
  // Once the twins are known to match, the checks below read only the CSV and hold for the JSON
  // Lines as well.
  for (const char* table : {"starts", "runs", "generations"}) {
    expect_twins(files[std::string(table) + ".csv"], files[std::string(table) + ".jsonl"], table);
  }
  const std::vector<row> starts = csv_rows(files["starts.csv"]);
  const std::vector<row> runs = csv_rows(files["runs.csv"]);
  const std::vector<row> passes = csv_rows(files["generations.csv"]);
  ASSERT_EQ(starts.size(), 3u);
  // Three starts of 100 runs each.
  ASSERT_EQ(runs.size(), 300u);
  expect_unique(
      starts, [](const row& r) { return std::vector{r.at("seed")}; }, "starts");
  expect_unique(
      runs,
      [](const row& r) {
        return std::vector{r.at("seed"), r.at("run")};
      },
      "runs");
  // A generation of a run can have more than one pass, so the first three columns alone would not
  // be unique.
  expect_unique(
      passes,
      [](const row& r) {
        return std::vector{r.at("seed"), r.at("run"), r.at("generation"), r.at("pass")};
      },
      "generations");

  // Seed 1 as its recorded report and the replay tell it.
  EXPECT_EQ(starts[0].at("seed"), "1");
  // 54 of the 100 runs of seed 1 succeed. Indexes 0 here and below count on the tables beginning
  // with seed 1 and its first run.
  EXPECT_EQ(starts[0].at("success_rate"), "0.54");
  EXPECT_EQ(starts[0].at("draws"), "11378832");
  EXPECT_EQ(runs[0].at("success_generation"), "36");
  EXPECT_EQ(runs[0].at("first_perfect_chromosome"), "AAtRtuutpuNRpptttpACNpputut");
  EXPECT_EQ(runs[0].at("general"), "true");

  // Starts count their runs; a run without success has no generation,
  // chromosome or generality.
  std::map<std::string, int> successful;
  std::map<std::string, int> general;
  for (const row& r : runs) {
    if (r.at("success") == "true") {
      ++successful[r.at("seed")];
      // Adding 0 for a run that is not general still makes the entry for its seed.
      general[r.at("seed")] += r.at("general") == "true" ? 1 : 0;
      // Every chromosome of the classic experiment is 27 symbols long, like the one of seed 1
      // above.
      EXPECT_EQ(r.at("first_perfect_chromosome").size(), 27u);
    } else {
      // The three fields joined are empty only if each of them is, so one comparison covers them
      // all.
      EXPECT_EQ(r.at("success_generation") + r.at("first_perfect_chromosome") + r.at("general"),
                "");
    }
  }
  for (const row& s : starts) {
    // operator[] gives 0 for a seed that never succeeded, which is the count the table should show
    // then.
    EXPECT_EQ(s.at("successful_runs"), std::to_string(successful[s.at("seed")]));
    EXPECT_EQ(s.at("general_runs"), std::to_string(general[s.at("seed")]));
  }

  // The last pass of each generation in each run: its best fitness makes the
  // summary's mean best fitness, and a run's success generation has perfect
  // chromosomes in it.
  std::map<std::tuple<int, int, int>, const row*> last;
  for (const row& p : passes) {
    // A later row overwrites an earlier one with the same key, so this keeps the last pass only
    // because the table lists passes in order. The map holds pointers into passes, which must not
    // change while last is in use.
    last[{std::stoi(p.at("seed")), std::stoi(p.at("run")), std::stoi(p.at("generation"))}] = &p;
  }
  // Indexed by generation, and both start at zero. reached counts the runs that have a pass in the
  // generation, the divisor of the mean further down.
  std::array<double, 100> best_sum{};
  std::array<int, 100> reached{};
  for (const auto& [key, p] : last) {
    const int g = std::get<2>(key);
    best_sum[static_cast<std::size_t>(g)] += std::stod(p->at("fitness_max"));
    ++reached[static_cast<std::size_t>(g)];
    EXPECT_LE(std::stod(p->at("fitness_min")), std::stod(p->at("fitness_median")));
    EXPECT_LE(std::stod(p->at("fitness_median")), std::stod(p->at("fitness_max")));
  }
  for (const row& r : runs) {
    if (r.at("success") == "true") {
      // at() throws if the passes lack the generation the run claims to have succeeded in, so the
      // two tables cannot silently disagree.
      const row& p = *last.at(
          {std::stoi(r.at("seed")), std::stoi(r.at("run")), std::stoi(r.at("success_generation"))});
      EXPECT_EQ(p.at("fitness_max"), "30");
      EXPECT_NE(p.at("perfect_count"), "0");
      EXPECT_EQ(p.at("outcome"), "bred");
    }
  }
  const auto summary = nlohmann::json::parse(files["summary.json"]);
  ASSERT_EQ(summary["points"].size(), 1u);
  const auto& point = summary["points"][0];
  // The summary has one point here, as nothing is varied, and it pools the runs of all three
  // starts.
  EXPECT_EQ(point["successful_runs"], successful["1"] + successful["2"] + successful["3"]);
  for (std::size_t g = 0; g < 100; ++g) {
    // Means are taken over the runs that reached the generation, not over all 300. At least one
    // run has to reach generation 99, because 0.0 / 0 is NaN and equal to nothing.
    EXPECT_EQ(point["generations"][g]["runs_reached"], reached[g]);
    EXPECT_DOUBLE_EQ(point["generations"][g]["mean_best_fitness"].get<double>(),
                     best_sum[g] / reached[g]);
  }
  // Three starts can be paired in 3 x 2 / 2 = 3 ways.
  EXPECT_EQ(summary["independence"]["pairs"], 3);
}

TEST(study_tables, a_record_reads_back_as_the_start_it_was_written_from) {
  // The classic experiment, and one whose sizes, lists and a setting that
  // follows from others all differ.
  experiment_settings other;
  // Sizes away from the classic ones show that nothing in the record relies on fixed lengths, and
  // two entries in is_lengths do the same for lists.
  other.runs = 3;
  other.generations = 7;
  other.population = 12;
  other.head = 5;
  other.is_lengths = {1, 2};
  other.wheel_size = 40;
  for (const experiment_settings& settings : {experiment_settings{}, other}) {
    const study_plan plan =
        make_plan("study", seed_list(2, 2), settings, {}, false, evaluation_mode::tabled);
    const experiment e = plan.experiment_of(0);
    // The settings have to survive the way through the plan, since the experiment used for the
    // start is built from the plan.
    EXPECT_TRUE(e.settings == settings);
    const std::string plan_text = plan.to_json().dump();
    // Both levels of detail are recorded. With runs alone the list of passes is empty, and that
    // emptiness has to be read back too.
    for (const start_detail detail : {start_detail::runs, start_detail::passes}) {
      const start_outcome outcome = study_program_start(2, e, evaluation_mode::tabled, detail);
      EXPECT_EQ(outcome.passes.empty(), detail == start_detail::runs);
      EXPECT_EQ(outcome.runs.size(), static_cast<std::size_t>(e.runs));
      const std::string line = record_line(plan, plan_text, 0, outcome);
      // The first line break is also the last character, so a record takes exactly one line and
      // records can be put one after another in a file.
      EXPECT_EQ(line.find('\n'), line.size() - 1);
      const parsed_record parsed = parse_record(line);
      // The round trip is checked both ways: the parsed outcome equals the one in memory, and
      // writing it again gives the same bytes. A number written with too few digits would fail the
      // first check although the second could still pass.
      EXPECT_TRUE(parsed.outcome == outcome);
      EXPECT_EQ(parsed.plan.dump(), plan_text);
      EXPECT_EQ(record_line(plan, plan_text, 0, parsed.outcome), line);
    }
  }
}

}  // namespace
}  // namespace stackgep::lab::testing
