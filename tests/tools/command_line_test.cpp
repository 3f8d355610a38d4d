// The command line: help and version, and every wrong argument ending with one
// line on standard error that names it, exit code 2 and no file written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "lab_run.hpp"

namespace stackgep::lab::testing {
namespace {

// Help and version are results, not errors: they go to standard output with exit code 0 and leave
// standard error empty. A row passes when its text occurs anywhere in the page.
TEST(command_line, help_for_the_tool_and_each_subcommand_and_the_version) {
  struct row {
    std::vector<std::string> arguments;
    const char* mentions;
  };
  // The version macro is joined to the literals beside it at compile time, so that row asks for
  // the name, the version and the line end in one piece.
  const row rows[] = {
      {{"--help"}, "study"},           {{"replay", "--help"}, "--trace"},
      {{"study", "--help"}, "--plot"}, {{"sweep", "--help"}, "--zip"},
      {{"eval", "--help"}, "--stack"}, {{"--version"}, "stackgep-lab " STACKGEP_VERSION "\n"},
  };
  for (const row& r : rows) {
    const lab_run run = run_tool(r.arguments);
    // The first argument labels a failure, so a row added here needs at least one argument.
    EXPECT_EQ(run.exit_code, 0) << r.arguments[0];
    EXPECT_NE(run.output.find(r.mentions), std::string::npos) << run.output;
    EXPECT_EQ(run.error, "");
  }
}

// Each row is one run of the tool that must stop at its arguments. The rows share one set of
// checks: exit code 2, nothing on standard output, and a single line on standard error that
// contains the row's message.
TEST(command_line, a_wrong_argument_is_named_on_one_line_with_exit_code_2) {
  struct row {
    std::vector<std::string> arguments;
    // It may be a part of the line: rows that share a long explanation give it in full once and
    // are cut short elsewhere.
    const char* message;  // after "stackgep-lab: "
  };
  // Three genes of 9 symbols, 27 without the blanks. A gene has a head of 4, positions 0 to 3, and
  // a tail of 5, positions 4 to 8, so the R at position 4 of "ARNuRuuuu" is the first place where
  // a function is refused. Rows that change genes or head make this same text the wrong length:
  // with genes=2 only 18 symbols are expected.
  const std::string chromosome = "ARNuuuuuu ACNpppppp Cuuuuuuuu";
  // Several limits follow from arithmetic. A clock seed has 32 bits, so 4294967296 is the first
  // value too large. 377 starts of 11378832 draws take 4289819664 states of the cycle, and the
  // 5147632 left over are too few for another start. 1213 chromosomes of 27 symbols make 32751,
  // within 32768, while 1214 would make 32778. With head=2 a gene has 2 + 3 = 5 symbols and its
  // tail is positions 2 to 4. A change to a default setting therefore changes the expected
  // messages too.
  const row rows[] = {
      {{}, "expected a subcommand: replay, study, sweep, merge, seeds, eval or settings"},
      {{"frobnicate"}, "unknown subcommand \"frobnicate\"; expected a subcommand"},
      {{"--colour"}, "unknown option \"--colour\"; expected a subcommand"},
      {{"replay", "--seed", "1", "--colour"}, "--colour"},
      {{"replay"}, "--seed is required"},
      {{"replay", "--seed", "-1"}, "--seed: expected a clock seed 0..4294967295, got \"-1\""},
      {{"replay", "--seed", "4294967296"}, "--seed: expected a clock seed 0..4294967295"},
      {{"replay", "--seed", "12x"}, "--seed: expected a clock seed 0..4294967295"},
      {{"replay", "--seed", ""}, "--seed: expected a clock seed 0..4294967295"},
      {{"replay", "--seed", "1", "--answer", "maybe"}, "--answer: expected y or n"},
      {{"study", "--seeds", "9-3"},
       "--seeds: \"9-3\": the range 9-3 is empty; expected A-B with A <= B"},
      {{"study", "--seeds", "1-"}, "--seeds: \"1-\": expected clock seeds 0..4294967295"},
      {{"study", "--seeds", "1-4294967296"}, "--seeds: \"1-4294967296\": expected clock seeds"},
      {{"study", "--seeds", "1-5,,9"}, "--seeds: \"\" in \"1-5,,9\": expected clock seeds"},
      {{"study", "--seeds", "1-5,x"}, "--seeds: \"x\" in \"1-5,x\": expected clock seeds"},
      {{"study", "--seeds", "1-5,3"}, "--seeds: seed 3 is given twice in \"1-5,3\""},
      {{"study", "--seeds", "7,1-9"}, "--seeds: seed 7 is given twice"},
      {{"study", "--seeds", "1-2", "--jobs", "0"}, "--jobs: expected a number of threads"},
      {{"study", "--seeds", "1-2", "--shard", "0/4"}, "--shard: expected K/N, shard K of N"},
      {{"study", "--seeds", "1-2", "--shard", "5/4"}, "--shard: expected K/N"},
      {{"study", "--seeds", "1-2", "--shard", "2"}, "--shard: expected K/N"},
      {{"study", "--seeds", "1-2", "--out", "/dev/null"}, "--out: \"/dev/null\" is not a folder"},
      {{"study", "--seeds", "1-2", "--out", "/no/such/folder"},
       "--out: cannot make the folder \"/no/such/folder\""},
      {{"study", "--seeds", "1-2", "--resume", "/no/such/records.jsonl"},
       "cannot read the records \"/no/such/records.jsonl\" (No such file or directory)"},
      {{"sweep", "--seeds", "1-2"}, "--vary is required"},
      {{"sweep", "--seeds", "1", "--vary", "colour=1,2"},
       "--vary: \"colour\" is not a setting (stackgep-lab settings lists them)"},
      {{"sweep", "--seeds", "1", "--vary", "population=10,x"},
       "--vary: population: expected a whole number, 2..10000"},
      {{"sweep", "--seeds", "1", "--vary", "ris_lengths=1,2/1,x"},
       "--vary: ris_lengths: expected whole numbers separated by commas"},
      {{"sweep", "--seeds", "1", "--vary", "population=10", "--vary", "population=20"},
       "--vary: population is varied twice"},
      {{"sweep", "--seeds", "1", "--zip", "--vary", "population=10,20", "--vary", "head=3"},
       "--zip: head has 1 values and population 2"},
      {{"sweep", "--seeds", "1", "--vary", "genes=1,3", "--set",
        "gene_transposition_chromosomes=2"},
       "--vary: at genes=1: gene_transposition_chromosomes"},
      {{"sweep", "--seeds", "1", "--vary", "population=10,20", "--csv", "curves.csv"}, "--csv"},
      {{"merge"}, "records is required (see stackgep-lab merge --help)"},
      {{"merge", "/no/such/records.jsonl", "--out", "o"},
       "cannot read the records \"/no/such/records.jsonl\""},
      {{"merge", "/", "--out", "o"}, "RECORDS: \"/\" is a folder"},
      {{"seeds"}, "--count is required"},
      {{"seeds", "--count", "0"}, "--count: expected a number of seeds 1..1000000"},
      {{"seeds", "--count", "400", "--draws", "11378832"},
       "--draws: 400 starts of 11378832 draws cannot all keep apart on the cycle of 4294967296 "
       "states; at most 377 can"},
      {{"eval", "ARNuuuuuu"}, "chromosome: expected 27 symbols (three genes of 9), got 9"},
      {{"eval", chromosome + "u"}, "chromosome: expected 27 symbols (three genes of 9), got 28"},
      {{"eval", "ARNuuuuuu ACNppxppp Cuuuuuuuu"},
       "chromosome: 'x' at gene 1, position 5 is not a symbol; expected one of NRCAutp"},
      {{"eval", "ARNuuuuuu ACNpp=ppp Cuuuuuuuu"}, "chromosome: '=' at gene 1, position 5"},
      {{"eval", "ARNuuuuuu ACNpppppp CuuuuuuAu"},
       "chromosome: function 'A' at gene 2, position 7 stands in the tail"},
      {{"eval", "ARNuRuuuu ACNpppppp Cuuuuuuuu"},
       "chromosome: function 'R' at gene 0, position 4 stands in the tail"},
      {{"eval", "ARNu uuuuu ACNpppppp Cuuuuuuuu"}, "chromosome: a blank inside a gene"},
      {{"eval", chromosome, "--stack", "unx"},
       "--stack: 'x' in \"unx\" is not a letter of \"universal\""},
      {{"eval", chromosome, "--stack", "U"}, "--stack: 'U' in \"U\" is not a letter"},
      {{"eval", chromosome, "--stack", "univu"}, "--stack: 'u' appears twice in \"univu\""},
      {{"eval", chromosome, "--stack", "nu", "--seed", "3"}, "--stack excludes --seed"},
      {{"eval", chromosome, "--seed", "x"}, "--seed: expected a clock seed 0..4294967295"},
      {{"eval"}, "chromosome: expected 27 symbols of NRCAutp, or --from FILE"},
      {{"eval", "--infix"}, "chromosome: expected 27 symbols of NRCAutp, or --from FILE"},
      {{"eval", chromosome, "--from", "list.txt"}, "chromosome excludes --from"},
      {{"eval", "--from", "/no/such/list.txt"},
       "--from: cannot read \"/no/such/list.txt\" (No such file or directory)"},
      {{"eval", "--from", "/"}, "--from: cannot read \"/\" (it is a folder)"},
      {{"eval", "--from", "-", "--svg", "tree.svg"}, "--svg excludes --from"},
      {{"eval", "--from", "-", "--steps"}, "--steps: with --from it needs --json"},
      {{"study", "--seeds", "1", "--set", "populaton=50"},
       "--set: unknown setting \"populaton\"; expected one of runs, generations, population,"},
      {{"replay", "--seed", "1", "--set", "population"},
       "--set: expected NAME=VALUE, got \"population\""},
      {{"replay", "--seed", "1", "--set", "population=fifty"},
       "--set: population: expected a whole number, 2..10000, with at most 32768 symbols in the "
       "whole population, got \"fifty\""},
      {{"study", "--seeds", "1", "--set", "ris_lengths=1,x"},
       "--set: ris_lengths: expected whole numbers separated by commas, 1 to 10 lengths, each "
       "1..head, got \"1,x\""},
      {{"study", "--seeds", "1", "--set", "population=1"}, "population: expected 2..10000, got 1"},
      {{"study", "--seeds", "1", "--set", "population=2"},
       "ris_chromosomes: expected 0..2 (0..population), got 3"},
      {{"study", "--seeds", "1", "--set", "population=1300"},
       "population: expected at most 1213 chromosomes of 27 symbols"},
      {{"eval", chromosome, "--set", "head=12"}, "head: expected 2..9, got 12"},
      {{"replay", "--seed", "1", "--set", "genes=1", "--set", "gene_transposition_chromosomes=2"},
       "gene_transposition_chromosomes: expected 0 with one gene"},
      {{"settings", "--set", "wheel_size=5"},
       "wheel_size: expected 31..32768 (population + 1..32768), got 5"},
      {{"study", "--seeds", "1", "--settings", "/no/such/settings.txt"},
       "--settings: cannot read \"/no/such/settings.txt\": No such file or directory"},
      {{"replay", "--seed", "1", "--evaluation", "fast"},
       "--evaluation: expected exact or tabled, got \"fast\""},
      {{"eval", chromosome, "--set", "genes=2"},
       "chromosome: expected 18 symbols (two genes of 9), got 27"},
      {{"eval", "ARNuuuuuu", "--set", "genes=1", "--set", "head=2"},
       "chromosome: expected 5 symbols (one gene of 5), got 9"},
      {{"eval", "ARNuu", "--set", "genes=1", "--set", "head=2"},
       "chromosome: function 'N' at gene 0, position 2 stands in the tail; positions 2..4 take "
       "only u, t, p"},
  };
  for (const row& r : rows) {
    const lab_run run = run_tool(r.arguments);
    // The checks below do not stop the loop, so the message is attached to each failure to tell
    // which row it came from.
    SCOPED_TRACE(r.message);
    EXPECT_EQ(run.exit_code, 2);
    // A script that reads standard output must not take part of an error for a result.
    EXPECT_EQ(run.output, "");
    // Empty text has no lines, so this also demands that something was written.
    EXPECT_EQ(lines_of(run.error).size(), 1u) << run.error;
    EXPECT_TRUE(run.error.starts_with(std::string("stackgep-lab: "))) << run.error;
    // The message is looked for anywhere in the line, since some rows give only the option's name
    // and others leave out the end.
    EXPECT_NE(run.error.find(r.message), std::string::npos) << run.error;
  }
}

// Output paths are tried before the work starts, so that a long study does not fail at its end for
// want of a place to write. The rows share one scratch folder, which must still be empty after
// each run.
TEST(command_line, an_unwritable_output_file_is_refused_before_any_work) {
  const scratch_folder folder;
  // The folder "missing" does not exist, so the file cannot be made whatever rights the user has;
  // a file made read-only would not stop the superuser.
  const std::string missing_folder = folder.file("missing/out");
  // A folder cannot be opened as a file for writing. This one is the scratch folder itself, so a
  // temporary file put inside it would show in the listing too.
  const std::string a_folder = folder.path().string();
  const std::string chromosome = "ARNuuuuuu ACNpppppp Cuuuuuuuu";
  struct row {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The row with two outputs matters most: "fine.json" could be written and the plot could not,
  // and the refusal must leave no trace of the first target either.
  const row rows[] = {
      {{"replay", "--seed", "1", "--trace", missing_folder},
       "--trace: cannot write \"" + missing_folder + "\""},
      {{"replay", "--seed", "1", "--report", missing_folder},
       "--report: cannot write \"" + missing_folder + "\""},
      {{"study", "--seeds", "1-2", "--csv", missing_folder},
       "--csv: cannot write \"" + missing_folder + "\""},
      {{"study", "--seeds", "1-2", "--json", folder.file("fine.json"), "--plot", a_folder},
       "--plot: cannot write \"" + a_folder + "\""},
      {{"eval", chromosome, "--svg", missing_folder},
       "--svg: cannot write \"" + missing_folder + "\""},
  };
  for (const row& r : rows) {
    const lab_run run = run_tool(r.arguments);
    EXPECT_EQ(run.exit_code, 2);
    // The system's reason may follow the quoted path, so only the start of the line is compared.
    EXPECT_TRUE(run.error.starts_with("stackgep-lab: " + r.message)) << run.error;
    EXPECT_EQ(lines_of(run.error).size(), 1u) << run.error;
    EXPECT_EQ(run.output, "");
    // Neither the targets nor any temporary file beside them.
    EXPECT_EQ(folder.listing(), std::vector<std::string>{}) << run.error;
  }
}

// The whole list is checked before anything is printed: two of the rows begin with a good
// chromosome, and still standard output must stay empty.
TEST(command_line, a_list_with_a_line_that_is_no_chromosome_is_refused_naming_the_line) {
  const std::string chromosome = "ARNuuuuuuACNppppppCuuuuuuuu";
  struct row {
    std::string list;
    std::string message;  // after "--from: <source> "
  };
  const row rows[] = {
      {chromosome + "\n\nARNuuuuuu\n",
       "line 3: chromosome: expected 27 symbols (three genes of 9), "
       "got 9"},
      {chromosome + "\nbest_chromosome\n", "line 2: chromosome: expected 27 symbols"},
      {"ARNuuuuuu ACNppxppp Cuuuuuuuu\n", "line 1: chromosome: 'x' at gene 1, position 5"},
  };
  const scratch_folder folder;
  for (const row& r : rows) {
    SCOPED_TRACE(r.list);
    { std::ofstream(folder.file("list.txt")) << r.list; }
    // Each list is read twice, from the file and from standard input, and the two messages differ
    // only in how they name the source: the path in quotes or the bare words "standard input". The
    // file is complete by now, because the unnamed stream above closes at the end of its
    // statement.
    for (const auto& [source, named] :
         {std::pair<std::string, std::string>{folder.file("list.txt"),
                                              "\"" + folder.file("list.txt") + "\""},
          std::pair<std::string, std::string>{"-", "standard input"}}) {
      const lab_run run = run_tool_with_input({"eval", "--from", source, "--all-states"}, r.list);
      EXPECT_EQ(run.exit_code, 2);
      EXPECT_EQ(run.output, "");
      EXPECT_TRUE(run.error.starts_with("stackgep-lab: --from: " + named + " " + r.message))
          << run.error;
      EXPECT_EQ(lines_of(run.error).size(), 1u);
    }
  }
}

TEST(command_line, a_list_that_fails_while_it_is_read_ends_with_exit_code_3) {
  // The start of this process's memory is not mapped: reading it fails.
  const lab_run run = run_tool({"eval", "--from", "/proc/self/mem", "--all-states"});
  // A list that cannot be opened is a wrong argument and gives 2, as the table of wrong arguments
  // shows; one that opens and then fails while being read gives 3.
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.output, "");
  // The whole text is compared, line end included, so a second line would fail the test as well.
  EXPECT_EQ(run.error,
            "stackgep-lab: --from: cannot read \"/proc/self/mem\" (Input/output error)\n");
}

// Output is often buffered, so a failed write may show only when the buffer is flushed at the end.
// The tool has to notice it there too and must not end with exit code 0.
TEST(command_line, a_failed_write_to_standard_output_ends_in_exit_code_3_with_the_reason) {
  const std::string chromosome = "ARNuuuuuu ACNpppppp Cuuuuuuuu";
  struct row {
    const char* name;
    std::vector<std::string> arguments;
    const char* output;  // "" for a closed standard output
    // The errno value whose text must end the line.
    int reason;
    const char* message;  // before the reason
  };
  // On Linux /dev/full opens normally and refuses each write with ENOSPC, as a full disk would.
  // Writing to a closed descriptor gives EBADF instead. The study row names its option in the
  // message, because there standard output was chosen with "--json -".
  const row rows[] = {
      {"eval into /dev/full",
       {"eval", chromosome, "--stack", "sirun"},
       "/dev/full",
       ENOSPC,
       "stackgep-lab: writing standard output failed: "},
      {"eval into a closed standard output",
       {"eval", chromosome},
       "",
       EBADF,
       "stackgep-lab: writing standard output failed: "},
      {"help into /dev/full",
       {"--help"},
       "/dev/full",
       ENOSPC,
       "stackgep-lab: writing standard output failed: "},
      {"a study's JSON into /dev/full",
       {"study", "--seeds", "1", "--json", "-"},
       "/dev/full",
       ENOSPC,
       "stackgep-lab: --json: writing standard output failed: "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Made anew for each row, so that error.txt cannot hold text from the row before.
    const scratch_folder folder;
    const pid_t tool = start_tool(r.arguments, r.output, folder.file("error.txt"));
    // This comes before the file is read: start_tool gives back a process id, and the error text
    // is complete only when that process has ended.
    EXPECT_EQ(exit_status(tool), 3);
    const std::vector<std::string> error = lines_of(read_file(folder.file("error.txt")));
    // back() on an empty vector is undefined, so the test has to stop here if nothing was written.
    ASSERT_FALSE(error.empty());
    // One line tells it, the last; the study's text went to standard error before it.
    EXPECT_EQ(error.back(), r.message + std::string(std::strerror(r.reason)));
    // A failure reported once at the write and again at exit would make this 2.
    EXPECT_EQ(std::count_if(
                  error.begin(), error.end(),
                  [](const std::string& line) { return line.find("failed") != std::string::npos; }),
              1);
  }
}

}  // namespace
}  // namespace stackgep::lab::testing
