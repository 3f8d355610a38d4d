// study over a few clock seeds: the same output whatever the number of
// threads, and rates and curves that agree with the recorded program starts
// and with each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "lab_run.hpp"
#include "tools/lab/arguments.hpp"
#include "tools/lab/state_survey.hpp"
#include "tools/lab/study_statistics.hpp"

namespace stackgep::lab::testing {
namespace {

// What one run of the tool left behind. The files are kept as text because the scratch folder is
// local to run_study_of.
struct study_files {
  lab_run run;
  std::string csv;
  std::string json;
  std::string svg;
};

// Runs the tool once with all three outputs and reads them back. The exit code is not looked at
// here, so a test has to assert it before it relies on the texts.
study_files run_study_of(const std::string& seeds, const std::string& jobs) {
  const scratch_folder folder;
  study_files files;
  files.run = run_tool({"study", "--seeds", seeds, "--jobs", jobs, "--csv", folder.file("s.csv"),
                        "--json", folder.file("s.json"), "--plot", folder.file("s.svg")});
  files.csv = read_file(folder.file("s.csv"));
  files.json = read_file(folder.file("s.json"));
  files.svg = read_file(folder.file("s.svg"));
  return files;
}

TEST(study, gives_the_same_output_on_one_and_on_two_threads) {
  const study_files one = run_study_of("1-3", "1");
  const study_files two = run_study_of("1-3", "2");
  ASSERT_EQ(one.run.exit_code, 0) << one.run.error;
  ASSERT_EQ(two.run.exit_code, 0) << two.run.error;
  // first_difference gives an empty text for equal inputs, and a failure then prints where they
  // part instead of two whole files.
  EXPECT_EQ(first_difference(one.run.output, two.run.output), "");
  EXPECT_EQ(first_difference(one.csv, two.csv), "");
  EXPECT_EQ(first_difference(one.json, two.json), "");
  EXPECT_EQ(first_difference(one.svg, two.svg), "");
  // Two empty files would also count as equal, so at least one output has to hold something.
  EXPECT_NE(one.json, "");
}

// The y coordinates of the polyline of one series in the plot.
std::vector<double> plotted_ys(const std::string& svg, const std::string& series) {
  // Finds the element by its class and reads the first points list after it. A series that is not
  // in the plot gives an empty vector, which the size checks of the callers turn into a failure.
  std::vector<double> ys;
  const std::size_t polyline = svg.find("class=\"" + series + "\"");
  // The leading space makes sure a whole attribute name is matched and not the end of a longer
  // one.
  const std::string points_attribute = " points=\"";
  const std::size_t points = svg.find(points_attribute, polyline);
  // If the class is missing, the second search starts at npos and finds nothing either, so no
  // points of another series are picked up.
  if (polyline == std::string::npos || points == std::string::npos) {
    return ys;
  }
  const std::size_t from = points + points_attribute.size();
  std::istringstream coordinates(svg.substr(from, svg.find('"', from) - from));
  for (std::string point; coordinates >> point;) {
    // Points are written as x,y with blanks between them, so "12.5,80" gives 80.
    ys.push_back(std::stod(point.substr(point.find(',') + 1)));
  }
  return ys;
}

TEST(study, rates_and_curves_agree_with_the_recordings_and_each_other) {
  const study_files study = run_study_of("1-2", "2");
  ASSERT_EQ(study.run.exit_code, 0) << study.run.error;
  const auto json = nlohmann::json::parse(study.json);

  // Per-start rates as the recorded reports end: "Success rate: " and the rate.
  const char* const folders[] = {"seed-1-answer-y", "seed-2-answer-y"};
  ASSERT_EQ(json["starts"].size(), 2u);
  for (std::size_t s = 0; s < 2; ++s) {
    const std::string report = read_file(golden_file(folders[s], "report.txt"));
    // "Success rate: " is 14 characters long; the rest of the report's last line is the number.
    const double recorded = std::stod(lines_of(report).back().substr(14));
    EXPECT_EQ(json["starts"][s]["seed"], s + 1);
    // Compared exactly: the same decimal text read twice gives the same double.
    EXPECT_EQ(json["starts"][s]["success_rate"].get<double>(), recorded);
    // The line break at the end is part of the search, or a recorded 0.5 would also be found in a
    // row that says 0.54.
    EXPECT_NE(study.csv.find("success_rate," + std::to_string(s + 1) + "," +
                             lines_of(report).back().substr(14) + "\n"),
              std::string::npos);
  }

  const auto& generations = json["generations"];
  ASSERT_EQ(generations.size(), 100u);
  const std::int64_t runs = json["runs"];
  const std::int64_t successful = json["successful_runs"];
  // Two starts of 100 runs. All of them reach generation 0, and from there the number can only
  // fall as runs end.
  EXPECT_EQ(runs, 200);
  EXPECT_EQ(generations[0]["runs_reached"], runs);
  for (std::size_t g = 1; g < generations.size(); ++g) {
    EXPECT_GE(generations[g]["success_probability"].get<double>(),
              generations[g - 1]["success_probability"].get<double>())
        << "generation " << g;
    EXPECT_LE(generations[g]["runs_reached"], generations[g - 1]["runs_reached"]);
    // Holds for the means because it holds in each run: the best fitness of a population is never
    // below its average.
    EXPECT_GE(generations[g]["mean_best_fitness"].get<double>(),
              generations[g]["mean_average_fitness"].get<double>());
  }
  // Every successful run has succeeded by the last generation.
  EXPECT_DOUBLE_EQ(generations[99]["success_probability"].get<double>(),
                   static_cast<double>(successful) / static_cast<double>(runs));
  // The mean of the rates per start equals the pooled share only because every start has the same
  // number of runs.
  EXPECT_DOUBLE_EQ(json["success_rate"]["mean"].get<double>(),
                   static_cast<double>(successful) / static_cast<double>(runs));
  const double low = json["success_probability_interval"]["low"];
  const double high = json["success_probability_interval"]["high"];
  // Strictly inside, which the interval is as long as some runs succeed and some do not.
  EXPECT_LT(low, json["success_rate"]["mean"].get<double>());
  EXPECT_GT(high, json["success_rate"]["mean"].get<double>());

  // The effort is the smallest of the per-generation efforts.
  std::int64_t smallest = 0;
  // -1 says that no generation with an effort has been met yet. The effort is null while no run
  // has succeeded. The strict comparison keeps the earlier generation on a tie, the rule
  // minimum_effort follows as well.
  int at = -1;
  for (std::size_t g = 0; g < generations.size(); ++g) {
    if (!generations[g]["effort"].is_null() && (at < 0 || generations[g]["effort"] < smallest)) {
      smallest = generations[g]["effort"];
      at = static_cast<int>(g);
    }
  }
  // Without any effort, smallest would still be 0 and the comparisons below would mean nothing.
  ASSERT_GE(at, 0);
  EXPECT_EQ(json["computational_effort"]["evaluations"], smallest);
  EXPECT_EQ(json["computational_effort"]["generation"], at);
  EXPECT_NE(
      study.run.output.find("computational effort (z = 0.99): " + std::to_string(smallest) +
                            " chromosome evaluations at " + "generation " + std::to_string(at)),
      std::string::npos)
      << study.run.output;

  // The plot: P(i) as a step per generation, flat across it and never
  // falling (SVG y grows downwards), a point per generation on the fitness
  // curves, and labelled axes.
  const std::vector<double> p = plotted_ys(study.svg, "success_probability");
  // Two points for each of the 100 generations: 2g is the left end of the step and 2g + 1 the
  // right end.
  ASSERT_EQ(p.size(), 200u);
  for (std::size_t g = 0; g < 100; ++g) {
    EXPECT_EQ(p[2 * g], p[2 * g + 1]) << "generation " << g;
    if (g > 0) {
      // The left end of a step against the right end of the one before: a smaller or equal y is
      // the same height or higher up.
      EXPECT_LE(p[2 * g], p[2 * g - 1]) << "generation " << g;
    }
  }
  EXPECT_EQ(plotted_ys(study.svg, "mean_best_fitness").size(), 100u);
  EXPECT_EQ(plotted_ys(study.svg, "mean_average_fitness").size(), 100u);
  // The angle brackets make each label the whole text of an element, so "mean best fitness" cannot
  // stand in for "fitness".
  for (const char* label : {">generation<", ">P(i), cumulative probability of success<",
                            ">fitness<", ">mean best fitness<", ">mean average fitness<"}) {
    EXPECT_NE(study.svg.find(label), std::string::npos) << label;
  }
}

// The CSV values of one series, by x.
std::map<int, double> csv_series(const std::string& csv, const std::string& series) {
  // Reads rows of the form series,x,value and skips the other series. For
  // "general_success_low,12,0.25" the result maps 12 to 0.25.
  std::map<int, double> values;
  for (const std::string& row : lines_of(csv)) {
    // The comma belongs to the prefix, so that a series whose name merely begins with this one is
    // left out.
    if (row.starts_with(series + ",")) {
      const std::size_t comma = row.find(',', series.size() + 1);
      // std::stoi stops at the comma after x, so the rest of the row need not be cut off first.
      values[std::stoi(row.substr(series.size() + 1))] = std::stod(row.substr(comma + 1));
    }
  }
  return values;
}

TEST(study, counts_the_runs_whose_first_perfect_chromosome_is_general) {
  // Independently of the study: the replay traces of the same starts. A run's
  // first perfect chromosome is the best of its first pass that bred with
  // best fitness 30 (the pass its success generation records).
  const char* const seeds[] = {"1", "2"};
  // Counts each general run once, at the generation of its first perfect chromosome. The
  // cumulative curve is summed from this at the end.
  std::array<std::int64_t, 100> general_at{};
  std::int64_t general_runs = 0;
  std::int64_t successful_runs = 0;
  for (const char* seed : seeds) {
    const scratch_folder folder;
    ASSERT_EQ(run_tool({"replay", "--seed", seed, "--trace", folder.file("t.csv")}).exit_code, 0);
    // Made anew for each seed because run numbers repeat between starts: a success in run 3 of
    // seed 1 must not hide run 3 of seed 2.
    std::set<int> succeeded;
    for (const std::string& row : lines_of(read_file(folder.file("t.csv")))) {
      if (row.starts_with("#")) {
        continue;  // the seed and the settings
      }
      std::istringstream fields(row);
      std::vector<std::string> field;
      for (std::string f; std::getline(fields, f, ',');) {
        field.push_back(f);
      }
      // The columns used are the run (0), the generation (1), the outcome (2), the best fitness
      // (3) and the best chromosome (5). The first two tests come before std::stoi, so a row that
      // did not breed is turned away without its run being read as a number. Later perfect passes
      // of the same run are skipped.
      if (field[2] != "bred" || field[3] != "30" || succeeded.count(std::stoi(field[0])) > 0) {
        continue;
      }
      succeeded.insert(std::stoi(field[0]));
      ++successful_runs;
      // The run counts as successful before this question is asked; generality is judged for its
      // first perfect chromosome only, even if a later one is general.
      if (survey_by_interpreter(parse_chromosome(field[5], classic), classic).general()) {
        ++general_runs;
        ++general_at[static_cast<std::size_t>(std::stoi(field[1]))];
      }
    }
  }

  const study_files study = run_study_of("1-2", "2");
  ASSERT_EQ(study.run.exit_code, 0) << study.run.error;
  const auto json = nlohmann::json::parse(study.json);
  EXPECT_EQ(json["successful_runs"], successful_runs);
  EXPECT_EQ(json["general_successful_runs"], general_runs);
  // Some but not all successful runs have to be general. If the two counts were equal, a study
  // that mixed them up would pass unnoticed.
  EXPECT_GT(general_runs, 0);
  EXPECT_LT(general_runs, successful_runs);
  const std::int64_t runs = json["runs"];
  // The interval is for the share of all runs, so it divides by runs. The share further down
  // divides by the successful runs and answers another question.
  const proportion_interval interval = wilson_interval(general_runs, runs, normal_quantile_95);
  EXPECT_DOUBLE_EQ(json["general_success_probability_interval"]["low"].get<double>(), interval.low);
  EXPECT_DOUBLE_EQ(json["general_success_probability_interval"]["high"].get<double>(),
                   interval.high);
  EXPECT_DOUBLE_EQ(json["general_share_of_successful_runs"]["value"].get<double>(),
                   static_cast<double>(general_runs) / static_cast<double>(successful_runs));

  // The cumulative curve by generation, in the JSON and the CSV, inside its
  // band and never above P(i).
  const std::map<int, double> csv_general = csv_series(study.csv, "general_success_probability");
  const std::map<int, double> csv_low = csv_series(study.csv, "general_success_low");
  const std::map<int, double> csv_high = csv_series(study.csv, "general_success_high");
  std::int64_t by_then = 0;
  for (int g = 0; g < classic.generations; ++g) {
    SCOPED_TRACE("generation " + std::to_string(g));
    // Added before the comparison, as the curve at g includes the runs that succeeded in g itself.
    // With 200 runs each one lifts it by 0.005.
    by_then += general_at[static_cast<std::size_t>(g)];
    const auto& generation = json["generations"][static_cast<std::size_t>(g)];
    const double expected = static_cast<double>(by_then) / static_cast<double>(runs);
    EXPECT_DOUBLE_EQ(generation["general_success_probability"].get<double>(), expected);
    EXPECT_DOUBLE_EQ(csv_general.at(g), expected);
    EXPECT_LE(csv_low.at(g), expected);
    EXPECT_GE(csv_high.at(g), expected);
    // The general successes are a subset of the successes counted up to the same generation, over
    // the same number of runs.
    EXPECT_LE(expected, generation["success_probability"].get<double>());
  }

  // The summary tells it beside the per-run success probability; the plot
  // draws the curve and its band.
  std::ostringstream line;
  // The expected text ends after "runs", with the bracket still open, so whatever the summary adds
  // there is not tied down by this test.
  line << "per-run general-success probability: " << std::fixed << std::setprecision(4)
       << static_cast<double>(general_runs) / static_cast<double>(runs) << " (" << general_runs
       << " of " << runs << " runs";
  EXPECT_NE(study.run.output.find(line.str()), std::string::npos) << study.run.output;
  // Drawn as steps like P(i), hence two points per generation.
  EXPECT_EQ(plotted_ys(study.svg, "general_success_probability").size(), 200u);
  EXPECT_NE(study.svg.find("class=\"general_success_interval\""), std::string::npos);
}

}  // namespace
}  // namespace stackgep::lab::testing

namespace stackgep::lab::testing {
namespace {

TEST(study, the_plot_names_one_seed_plainly_and_marks_the_least_effort) {
  // Only the JSON goes to a file. "-" sends the plot to standard output, so run.output is the SVG
  // and the summary is looked for in run.error.
  const scratch_folder folder;
  const lab_run run =
      run_tool({"study", "--seeds", "7", "--json", folder.file("s.json"), "--plot", "-"});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  const std::string& svg = run.output;
  // A single seed is given as "clock seed 7" and not as a range from 7 to 7, in the title as well
  // as in the summary.
  EXPECT_NE(svg.find(">stackgep-lab study: clock seed 7, 100 runs<"), std::string::npos);
  EXPECT_NE(run.error.find("program starts: 1 (clock seed 7), 100 runs"), std::string::npos)
      << run.error;
  const auto json = nlohmann::json::parse(read_file(folder.file("s.json")));
  const int generation = json["computational_effort"]["generation"];
  const std::int64_t evaluations = json["computational_effort"]["evaluations"];
  // The circle stands on the lowest step of the effort curve (SVG y grows
  // downwards).
  const std::vector<double> effort = plotted_ys(svg, "effort");
  // max_element on an empty range returns its end, which must not be read.
  ASSERT_FALSE(effort.empty());
  const std::size_t circle = svg.find("class=\"minimum_effort\"");
  ASSERT_NE(circle, std::string::npos);
  // The search starts at the circle, so that cy belongs to it; + 4 steps over cy=" and std::stod
  // stops at the closing quote.
  const double cy = std::stod(svg.substr(svg.find("cy=\"", circle) + 4));
  // The largest y is the lowest point drawn. Exact equality asks that the circle and the curve are
  // written with the same digits.
  EXPECT_EQ(cy, *std::max_element(effort.begin(), effort.end()));
  std::ostringstream label;
  // Puts in the thousands comma by hand: 12005 becomes "12,005", where the fill of zeros keeps it
  // from reading "12,  5". This form fits efforts from 1,000 to 999,999.
  label << "minimum " << evaluations / 1000 << "," << std::setw(3) << std::setfill('0')
        << evaluations % 1000 << " at generation " << generation;
  EXPECT_NE(svg.find(label.str()), std::string::npos) << label.str();
}

}  // namespace
}  // namespace stackgep::lab::testing
