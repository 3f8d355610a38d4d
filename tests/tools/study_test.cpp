// study over a few clock seeds: the same output whatever the number of
// threads, and rates and curves that agree with the recorded program starts
// and with each other.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "lab_run.hpp"

namespace stackgep::lab::testing {
namespace {

struct study_files {
  lab_run run;
  std::string csv;
  std::string json;
  std::string svg;
};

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
  EXPECT_EQ(first_difference(one.run.output, two.run.output), "");
  EXPECT_EQ(first_difference(one.csv, two.csv), "");
  EXPECT_EQ(first_difference(one.json, two.json), "");
  EXPECT_EQ(first_difference(one.svg, two.svg), "");
  EXPECT_NE(one.json, "");
}

// The y coordinates of the polyline of one series in the plot.
std::vector<double> plotted_ys(const std::string& svg, const std::string& series) {
  std::vector<double> ys;
  const std::size_t polyline = svg.find("class=\"" + series + "\"");
  const std::string points_attribute = " points=\"";
  const std::size_t points = svg.find(points_attribute, polyline);
  if (polyline == std::string::npos || points == std::string::npos) {
    return ys;
  }
  const std::size_t from = points + points_attribute.size();
  std::istringstream coordinates(svg.substr(from, svg.find('"', from) - from));
  for (std::string point; coordinates >> point;) {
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
    const double recorded = std::stod(lines_of(report).back().substr(14));
    EXPECT_EQ(json["starts"][s]["seed"], s + 1);
    EXPECT_EQ(json["starts"][s]["success_rate"].get<double>(), recorded);
    EXPECT_NE(study.csv.find("success_rate," + std::to_string(s + 1) + "," +
                             lines_of(report).back().substr(14) + "\n"),
              std::string::npos);
  }

  const auto& generations = json["generations"];
  ASSERT_EQ(generations.size(), 100u);
  const std::int64_t runs = json["runs"];
  const std::int64_t successful = json["successful_runs"];
  EXPECT_EQ(runs, 200);
  EXPECT_EQ(generations[0]["runs_reached"], runs);
  for (std::size_t g = 1; g < generations.size(); ++g) {
    EXPECT_GE(generations[g]["success_probability"].get<double>(),
              generations[g - 1]["success_probability"].get<double>())
        << "generation " << g;
    EXPECT_LE(generations[g]["runs_reached"], generations[g - 1]["runs_reached"]);
    EXPECT_GE(generations[g]["mean_best_fitness"].get<double>(),
              generations[g]["mean_average_fitness"].get<double>());
  }
  // Every successful run has succeeded by the last generation.
  EXPECT_DOUBLE_EQ(generations[99]["success_probability"].get<double>(),
                   static_cast<double>(successful) / static_cast<double>(runs));
  EXPECT_DOUBLE_EQ(json["success_rate"]["mean"].get<double>(),
                   static_cast<double>(successful) / static_cast<double>(runs));
  const double low = json["success_probability_interval"]["low"];
  const double high = json["success_probability_interval"]["high"];
  EXPECT_LT(low, json["success_rate"]["mean"].get<double>());
  EXPECT_GT(high, json["success_rate"]["mean"].get<double>());

  // The effort is the smallest of the per-generation efforts.
  std::int64_t smallest = 0;
  int at = -1;
  for (std::size_t g = 0; g < generations.size(); ++g) {
    if (!generations[g]["effort"].is_null() && (at < 0 || generations[g]["effort"] < smallest)) {
      smallest = generations[g]["effort"];
      at = static_cast<int>(g);
    }
  }
  ASSERT_GE(at, 0);
  EXPECT_EQ(json["computational_effort"]["evaluations"], smallest);
  EXPECT_EQ(json["computational_effort"]["generation"], at);
  EXPECT_NE(
      study.run.output.find("computational effort (z = 0.99): " + std::to_string(smallest) +
                            " chromosome evaluations at " + "generation " + std::to_string(at)),
      std::string::npos)
      << study.run.output;

  // The plot: a point per generation on every curve, P(i) drawn rising (SVG y
  // grows downwards), and labelled axes.
  const std::vector<double> p = plotted_ys(study.svg, "success_probability");
  EXPECT_EQ(p.size(), 100u);
  EXPECT_EQ(plotted_ys(study.svg, "mean_best_fitness").size(), 100u);
  EXPECT_EQ(plotted_ys(study.svg, "mean_average_fitness").size(), 100u);
  for (std::size_t g = 1; g < p.size(); ++g) {
    EXPECT_LE(p[g], p[g - 1]);
  }
  for (const char* label : {">generation<", ">P(i), cumulative probability of success<",
                            ">fitness<", ">mean best fitness<", ">mean average fitness<"}) {
    EXPECT_NE(study.svg.find(label), std::string::npos) << label;
  }
}

}  // namespace
}  // namespace stackgep::lab::testing
