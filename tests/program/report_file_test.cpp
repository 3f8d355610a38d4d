// The report file as every fresh population opens it again: created when
// absent, never written, and a failure told on the console each time; and the
// notice of a run that died out.
#include "program/report_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/program_run.hpp"

namespace stackgep {
namespace {

TEST(report_file, an_unopenable_report_file_is_told_on_every_reopening) {
  testing::scratch_folder folder;
  const std::string name = "no-such-folder/report.txt";
  const std::string told = "Unable to open no-such-folder/report.txt for appending.\n";
  std::ostringstream console;
  std::string expected_console;
  for (int call = 1; call <= 3; ++call) {
    SCOPED_TRACE(call);
    reopen_report_file(name, console);
    expected_console += told;
    EXPECT_EQ(console.str(), expected_console);
  }
  EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

TEST(report_file, a_reopened_report_file_is_created_when_absent_and_never_written) {
  testing::scratch_folder folder;
  struct row {
    const char* shows;
    bool exists_before;
  };
  const row rows[] = {
      {"an absent report file is created empty", false},
      {"a report file with text keeps its text", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shows);
    const std::string name = "report.txt";
    std::filesystem::remove(name);
    const std::string before = "Number of runs: 100\nearlier text\n";
    if (r.exists_before) {
      std::ofstream(name, std::ios::binary) << before;
    }
    std::ostringstream console;
    reopen_report_file(name, console);
    ASSERT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(testing::read_file(name), r.exists_before ? before : "");
    EXPECT_EQ(console.str(), "");
  }
}

TEST(report_file, the_extinction_notice_is_written_in_windows_1252_with_an_empty_line) {
  std::ostringstream report;
  write_extinction_notice(report);
  // "População excluída!", then a line end and an empty line.
  EXPECT_EQ(report.str(), std::string("Popula\xE7\xE3o exclu\xED"
                                      "da!\n\n"));
}

}  // namespace
}  // namespace stackgep
