// A program start as the user meets it: the name prompt, the report file and
// its banner, and the ways a start ends early. Seed 3 reaches its first
// perfect chromosome early in run 1, so a start answered "n" is quick.
#include "program/program.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>

#include "program/solution_report.hpp"
#include "support/program_run.hpp"

namespace stackgep::testing {
namespace {

constexpr std::uint32_t quick_seed = 3;

const std::string banner =
    "Number of runs: 100\n"
    "Number of generations: 100\n"
    "Population size: 30\n"
    "Maximum fitness: 30\n"
    "\n"
    "Function and terminal set: \n"
    "C- move to stack, R- remove from stack, N- not, '='- equal, A- do until true\n"
    "u- current stack, t- top correct block, p- next needed block\n"
    "\n";

const std::string question =
    "A solution has been found!\n"
    "Do you want to continue to see the success rate?\n"
    "Y or N? - ";

bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(program, answering_n_ends_with_code_1_and_the_report_closed_without_a_success_rate) {
  scratch_folder folder;
  const captured_start start = run_start(quick_seed, "report.txt\nn\n");

  EXPECT_EQ(start.exit_code, exit_declined);
  EXPECT_EQ(start.error, "");
  EXPECT_TRUE(starts_with(start.console, "Enter file name: Run N: 0\n")) << start.console;
  EXPECT_TRUE(ends_with(start.console, question)) << start.console;

  EXPECT_EQ(first_difference(banner, start.report.substr(0, banner.size())), "");
  EXPECT_EQ(count_of(start.report, "Fitness cases (stacks): \n"), 1);
  EXPECT_EQ(count_of(start.report, "Success rate"), 0);
  // The report block was written whole before the program ended: seven
  // drawing lines and two empty lines follow its heading.
  const std::string heading = "Expression Tree: \n";
  const auto tree = start.report.find(heading);
  ASSERT_NE(tree, std::string::npos);
  const std::string drawing = start.report.substr(tree + heading.size());
  EXPECT_EQ(count_of(drawing, "\n"), 7 + 2);
  EXPECT_TRUE(ends_with(drawing, "\n\n\n")) << drawing;
}

TEST(program, a_report_file_that_holds_text_keeps_it_and_the_banner_follows) {
  std::string fresh;
  {
    scratch_folder folder;
    fresh = run_start(quick_seed, "report.txt\nn\n").report;
  }
  scratch_folder folder;
  const std::string earlier = "Number of runs: 100\nSuccess rate: 0.37\n";
  std::ofstream("report.txt", std::ios::binary) << earlier;
  const captured_start start = run_start(quick_seed, "report.txt\nn\n");
  ASSERT_TRUE(starts_with(fresh, banner));
  EXPECT_EQ(first_difference(earlier + fresh, start.report), "");
}

// The report file does not change the evolution: the console is that of a
// start with a report file, plus the failure line after the prompt and
// after every "Run N: " line, and the answer is still honoured.
TEST(program, an_unopenable_report_file_is_told_and_the_start_goes_on) {
  std::string openable_console;
  {
    scratch_folder folder;
    openable_console = run_start(quick_seed, "report.txt\nn\n").console;
  }
  scratch_folder folder;
  const captured_start start = run_start(quick_seed, "no-such-folder/report.txt\nn\n");
  const std::string told = "Unable to open no-such-folder/report.txt for appending.\n";

  EXPECT_EQ(start.exit_code, exit_declined);
  EXPECT_TRUE(starts_with(start.console, "Enter file name: " + told + "Run N: 0\n" + told))
      << start.console;
  EXPECT_NE(start.console.find("Run N: 1\n" + told), std::string::npos) << start.console;
  std::string without_failures = start.console;
  for (auto at = without_failures.find(told); at != std::string::npos;
       at = without_failures.find(told)) {
    without_failures.erase(at, told.size());
  }
  EXPECT_EQ(first_difference(openable_console, without_failures), "");
  EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

TEST(program, input_that_ends_before_a_file_name_ends_with_code_2_and_no_file) {
  struct row {
    const char* shows;
    const char* typed;
  };
  const row rows[] = {
      {"no input at all", ""},
      {"only blanks, tabs and line ends", " \t\n\n  "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shows);
    scratch_folder folder;
    const captured_start start = run_start(quick_seed, r.typed);
    EXPECT_EQ(start.exit_code, exit_no_file_name);
    EXPECT_EQ(start.error, "No report file name given.\n");
    EXPECT_EQ(start.console, "Enter file name: ");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a file was created";
  }
}

TEST(program, a_report_file_name_is_used_whole) {
  struct row {
    const char* shows;
    std::string name;
    bool typed;  // read at the prompt, or handed over already read
  };
  const row rows[] = {
      {"a typed name of 100 characters", std::string(96, 'r') + ".txt", true},
      {"a name handed over with a blank in it", "two words.txt", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shows);
    scratch_folder folder;
    std::istringstream input(r.typed ? r.name + "\nn\n" : "n\n");
    std::ostringstream output;
    std::ostringstream error;
    const program_streams streams{input, output, error};
    const program_result result = r.typed ? run_program(quick_seed, streams)
                                          : run_with_report_file(quick_seed, r.name, streams);
    EXPECT_EQ(result.exit_code, exit_declined);
    EXPECT_TRUE(starts_with(read_file(r.name), banner));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      ++files;
    }
    EXPECT_EQ(files, 1) << "only the report file is created";
  }
}

// A report file that takes nothing (a full disk): the console and the
// evolution are those of a start with a working report, the loss is told on
// standard error once, and the exit code says that output failed.
TEST(program, a_report_file_whose_writes_fail_is_told_once_and_ends_with_code_3) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full here";
  }
  scratch_folder folder;
  const captured_start normal = run_start(1, "report.txt\ny\n");
  const captured_start full = run_start(1, "/dev/full\ny\n");

  EXPECT_EQ(normal.exit_code, exit_finished);
  EXPECT_EQ(full.exit_code, exit_output_failed);
  EXPECT_EQ(full.error, "Writing the report file /dev/full failed: No space left on device\n");
  EXPECT_EQ(first_difference(normal.console, full.console), "");
  EXPECT_EQ(full.result.success_count, normal.result.success_count);
}

// A console that refuses every character, as a closed or full standard output
// does.
class refusing_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override {
    errno = EBADF;
    return traits_type::eof();
  }
};

TEST(program, a_failed_console_write_ends_with_code_3_whatever_the_start_did) {
  struct row {
    const char* shows;
    const char* typed;
    int exit_code_otherwise;
  };
  const row rows[] = {
      {"a start answered y", "report.txt\ny\n", exit_finished},
      {"a start answered n", "report.txt\nn\n", exit_declined},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shows);
    scratch_folder folder;
    std::istringstream input(r.typed);
    refusing_buffer refusing;
    std::ostream output(&refusing);
    std::ostringstream error;
    const program_result result = run_program(quick_seed, {input, output, error});
    EXPECT_EQ(result.exit_code, exit_output_failed);
    EXPECT_EQ(error.str(), "Writing to standard output failed: Bad file descriptor\n");
    EXPECT_TRUE(starts_with(read_file("report.txt"), banner)) << "the report is still written";
    const program_result normal = [&] {
      scratch_folder other;
      return run_start(quick_seed, r.typed).result;
    }();
    EXPECT_EQ(normal.exit_code, r.exit_code_otherwise);
  }
}

}  // namespace
}  // namespace stackgep::testing
