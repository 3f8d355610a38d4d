// Settings on the command line: the settings file the tool prints and reads
// back, --set winning over it, --evaluation, and every output recording the
// settings, seeds and evaluation.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "lab_run.hpp"

namespace stackgep::lab::testing {
namespace {

// Runs the tool with settings from a file, from --set or from both, and looks for them in its
// text, JSON, CSV, SVG and report outputs. Most runs go through output_of, which expects exit code
// 0 but does not stop the test, so a failed run still hands back its output and the later checks
// report on it as well. Runs that are meant to fail call run_tool directly. Where two runs should
// agree, the parts that name the evaluation are cut off before the comparison.
std::string output_of(const std::vector<std::string>& arguments) {
  const lab_run run = run_tool(arguments);
  EXPECT_EQ(run.exit_code, 0) << run.error;
  return run.output;
}

TEST(settings, the_printed_classic_file_names_every_setting_and_reads_back_as_classic) {
  const std::string file = output_of({"settings"});
  for (const setting_row& row : setting_rows()) {
    SCOPED_TRACE(std::string(row.name));
    // A comment of what it means and accepts, then its line; one whose default
    // follows from others commented out, so that it keeps following.
    const std::string line = std::string(row.name) + " = " + setting_value_text(classic, row);
    // The line breaks on both sides keep a value from matching the start of a longer one, as "runs
    // = 5" would match in "runs = 50". The plain line is tried first, then the commented one.
    const std::size_t at = file.find("\n" + line + "\n") != std::string::npos
                               ? file.find("\n" + line + "\n")
                               : file.find("\n# " + line + "\n");
    ASSERT_NE(at, std::string::npos) << file;
    // Commented out exactly when the setting follows from others; a plain line would pin its value
    // when the file is read back with another population.
    EXPECT_EQ(file.find("\n# " + line + "\n") != std::string::npos, !row.follows.empty());
    // Searches backwards from the setting's line, since the text on what it accepts stands above
    // it.
    EXPECT_NE(file.rfind("# Accepts " + std::string(row.accepts), at), std::string::npos);
  }
  EXPECT_NE(file.find("mutation_points = 60"), std::string::npos);
  EXPECT_NE(file.find("Default: 2 x population."), std::string::npos);

  // Read back, the file is the classic experiment: the replay's report is the
  // recorded one.
  const scratch_folder folder;
  // The unnamed stream closes at the end of the statement, so the whole text is on disk before the
  // tool opens the file.
  std::ofstream(folder.file("classic.txt")) << file;
  std::ofstream(folder.file("report.txt"));
  ASSERT_EQ(run_tool({"replay", "--seed", "2", "--settings", folder.file("classic.txt"), "--report",
                      folder.file("report.txt")})
                .exit_code,
            0);
  EXPECT_EQ(first_difference(read_file(golden_file("seed-2-answer-y", "report.txt")),
                             read_file(folder.file("report.txt"))),
            "");
}

TEST(settings, set_wins_over_the_file_and_a_population_takes_its_defaults_along) {
  const scratch_folder folder;
  // Shows what the reader takes: whole-line comments, empty lines, a comment after a value,
  // indentation, and an equals sign without spaces.
  std::ofstream(folder.file("mine.txt")) << "# a study of larger populations\n\n"
                                            "population = 40   # forty\n"
                                            "  generations=12\n"
                                            "runs = 5\n";
  // Population is 40 in the file and 50 by --set, and runs 5 and 4, so a wrong precedence shows in
  // both. Generations is given in the file alone and must survive.
  const auto summary = nlohmann::json::parse(
      output_of({"replay", "--seed", "3", "--json", "--settings", folder.file("mine.txt"), "--set",
                 "population=50", "--set", "runs=4"}));
  const auto& settings = summary["settings"];
  EXPECT_EQ(settings["population"], 50);
  EXPECT_EQ(settings["generations"], 12);
  EXPECT_EQ(settings["runs"], 4);
  // Derived from the final population: 2 x 50 = 100. Working it out before --set was applied would
  // give 2 x 40 = 80.
  EXPECT_EQ(settings["mutation_points"], 100) << "2 x population";
  EXPECT_EQ(settings["gene_recombination_pairs"], 16);
  EXPECT_EQ(settings["ris_lengths"], nlohmann::json::array({1, 1, 1}));
  // The winning value also steers the run and is not merely recorded.
  EXPECT_EQ(summary["runs_completed"], 4);
  EXPECT_EQ(summary["evaluation"], "tabled");

  // The printed file of these settings keeps them.
  const std::string printed =
      output_of({"settings", "--settings", folder.file("mine.txt"), "--set", "mutation_points=7"});
  // Population is 40 again, as this command does not override it. The mutation_points given by
  // --set becomes a plain line, while viable_minimum, which nobody set, stays commented at half
  // the population, 20.
  EXPECT_NE(printed.find("\npopulation = 40\n"), std::string::npos);
  EXPECT_NE(printed.find("\nmutation_points = 7\n"), std::string::npos);
  EXPECT_NE(printed.find("\n# viable_minimum = 20\n"), std::string::npos);

  // The first line is well formed, so the message has to count lines from 1 and point to the
  // second.
  std::ofstream(folder.file("bad.txt")) << "runs = 5\npopulation 40\n";
  const lab_run bad = run_tool({"study", "--seeds", "1", "--settings", folder.file("bad.txt")});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.error.find("--settings \"" + folder.file("bad.txt") +
                           "\" line 2: expected \"name = value\", got \"population 40\""),
            std::string::npos)
      << bad.error;
}

TEST(settings, both_evaluation_modes_replay_the_same_start_of_other_settings) {
  const std::vector<std::string> settings = {"--set", "genes=4",  "--set", "head=6",
                                             "--set", "runs=3",   "--set", "generations=30",
                                             "--set", "cases=19", "--set", "population=40"};
  std::vector<std::string> files;
  for (const char* mode : {"tabled", "exact"}) {
    // A new folder for either mode, so a report or trace left by the first run cannot pass for one
    // of the second.
    const scratch_folder folder;
    std::vector<std::string> arguments = {"replay",
                                          "--seed",
                                          "5",
                                          "--report",
                                          folder.file("r.txt"),
                                          "--trace",
                                          folder.file("t.csv"),
                                          "--evaluation",
                                          mode};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    const std::string line = output_of(arguments);
    // The settings come in the tool's own order, not in that of the command line, which starts
    // with genes. The list also holds max_fitness, though no --set gave it.
    EXPECT_NE(line.find("; settings: runs = 3, generations = 30, population = 40, cases = 19, "
                        "genes = 4, head = 6, max_fitness = 60"),
              std::string::npos)
        << line;
    std::string trace = read_file(folder.file("t.csv"));
    EXPECT_TRUE(trace.starts_with(std::string("# stackgep-lab replay: seed 5, ") + mode +
                                  " evaluation\n# settings: runs = 3, generations = 30,"))
        << trace;
    // The trace is kept from its column names on, because the lines above them name the evaluation
    // mode and would differ between the two runs. If the column line were absent, substr would
    // throw and fail the test.
    files.push_back(read_file(folder.file("r.txt")) + trace.substr(trace.find("\nrun,")));
    EXPECT_NE(files.back().find("Other settings: cases = 19, genes = 4, head = 6, "),
              std::string::npos);
  }
  EXPECT_EQ(first_difference(files[0], files[1]), "");
}

TEST(settings, a_study_of_other_settings_records_them_in_every_output) {
  const scratch_folder folder;
  const std::string text =
      output_of({"study", "--seeds", "1-2", "--jobs", "2", "--set", "population=50", "--set",
                 "generations=23", "--set", "runs=10", "--csv", folder.file("s.csv"), "--json",
                 folder.file("s.json"), "--plot", folder.file("s.svg"), "--evaluation", "exact"});
  // Only three settings were given; the other four are values that changed along with the
  // population, such as viable_minimum = 25 for 50.
  EXPECT_NE(text.find("settings: runs = 10, generations = 23, population = 50, mutation_points = "
                      "100, gene_recombination_pairs = 16, viable_minimum = 25, wheel_size = 500 "
                      "(exact evaluation)\n"),
            std::string::npos)
      << text;
  // Two seeds with 10 runs for each start make 20 runs, the same total that the JSON gives below.
  EXPECT_NE(text.find("(clock seeds 1-2), 20 runs\n"), std::string::npos) << text;
  const auto json = nlohmann::json::parse(read_file(folder.file("s.json")));
  EXPECT_EQ(json["settings"]["population"], 50);
  EXPECT_EQ(json["evaluation"], "exact");
  EXPECT_EQ(json["runs"], 20);
  // One entry per generation, so the array follows the setting of 23.
  EXPECT_EQ(json["generations"].size(), 23u);
  const std::string csv = read_file(folder.file("s.csv"));
  EXPECT_TRUE(
      csv.starts_with("# stackgep-lab study: clock seeds 1-2, exact evaluation\n"
                      "# settings: runs = 10, generations = 23, population = 50,"))
      << csv;
  EXPECT_NE(csv.find("\nseries,x,value\n"), std::string::npos);
  const std::string svg = read_file(folder.file("s.svg"));
  EXPECT_NE(svg.find("settings: runs = 10, generations = 23, population = 50"), std::string::npos);

  // The same study in the classic experiment tells so, and its numbers are
  // the tabled ones.
  const std::string classic_text = output_of({"study", "--seeds", "2", "--evaluation", "exact"});
  EXPECT_NE(classic_text.find("settings: classic (exact evaluation)\n"), std::string::npos);
  const std::string tabled_text = output_of({"study", "--seeds", "2"});
  // Compared from "success rate" on, since the settings line above it names the evaluation in one
  // text and not in the other.
  EXPECT_EQ(classic_text.substr(classic_text.find("success rate")),
            tabled_text.substr(tabled_text.find("success rate")));
}

TEST(settings, eval_takes_the_chromosomes_of_other_settings) {
  // A gene is as long as its head and a tail of head + 1 symbols: with head 3 that is 3 + 4 = 7,
  // hence two words of seven letters. The gene "Cpuuu" further down has head 2 and so 2 + 3 = 5.
  const auto result = nlohmann::json::parse(output_of(
      {"eval", "ACNpppp Cuuuuuu", "--set", "genes=2", "--set", "head=3", "--stack", "", "--json"}));
  // The tree is read row by row with both genes side by side under "=": A beside C, then C and N
  // beside u, then the p under C and the p under N.
  EXPECT_EQ(result["tree"], nlohmann::json::array({"=", "AC", "CNu", "pp", ""}));
  EXPECT_EQ(result["cases"][0]["final"], "universal");
  EXPECT_EQ(result["settings"]["genes"], 2);
  // The stack was given directly, so no seed drew the cases.
  EXPECT_TRUE(result["seed"].is_null());
  const std::string text =
      output_of({"eval", "Cpuuu", "--set", "genes=1", "--set", "head=2", "--seed", "4"});
  // The gene_transposition_chromosomes entry was not given; it changed along with the settings
  // that were.
  EXPECT_TRUE(
      text.starts_with("settings: genes = 1, head = 2, gene_transposition_chromosomes = 0\n"
                       "\nExpression Tree: \nC\np\n\n"))
      << text;
  EXPECT_NE(text.find("case 9: #########"), std::string::npos);
  EXPECT_NE(text.find("of 30\n"), std::string::npos);
  // C(p) places one block at most, so it cannot build the nine-letter word from an empty stack and
  // is not general.
  EXPECT_NE(
      output_of({"eval", "Cpuuu", "--set", "genes=1", "--set", "head=2", "--infix", "--all-states"})
          .find("C(p)\nnot general"),
      std::string::npos);
}

}  // namespace
}  // namespace stackgep::lab::testing
