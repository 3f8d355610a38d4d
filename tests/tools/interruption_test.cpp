// A study interrupted by SIGINT or SIGTERM while it works: the tool itself,
// run as a child process, exits with 130 or 143 as a shell reports the signal, its
// temporary files are gone and the outputs that were there before are intact.
#include <signal.h>

#include <gtest/gtest.h>
#include <chrono>
#include <fstream>
#include <thread>

#include "lab_run.hpp"

namespace stackgep::lab::testing {
namespace {

// True once `folder` holds `count` temporary files, waiting at most `limit`.
bool wait_for_temporaries(const scratch_folder& folder, std::size_t count,
                          std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    std::size_t found = 0;
    for (const std::string& name : folder.listing()) {
      found += name.find(".tmp-") != std::string::npos ? 1 : 0;
    }
    if (found == count) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(interruption, of_a_study_removes_its_temporary_files_and_keeps_earlier_outputs) {
  struct row {
    int signal_number;
    int exit_code;
  };
  for (const row r : {row{SIGINT, 130}, row{SIGTERM, 143}}) {
    SCOPED_TRACE(r.exit_code);
    const scratch_folder folder;
    { std::ofstream(folder.file("study.csv")) << "an earlier study\n"; }
    // Far more starts than it finishes before the signal.
    const pid_t tool = start_tool({"study", "--seeds", "0-1000000", "--jobs", "2", "--csv",
                                   "study.csv", "--json", "study.json", "--plot", "study.svg"},
                                  "/dev/null", "/dev/null");
    const bool working = wait_for_temporaries(folder, 3, std::chrono::seconds(30));
    // The starts are under way on both threads.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(tool, r.signal_number);
    EXPECT_EQ(exit_status(tool), r.exit_code);
    EXPECT_TRUE(working) << "the study never made its temporary files";
    EXPECT_EQ(folder.listing(), std::vector<std::string>{"study.csv"});
    EXPECT_EQ(read_file(folder.file("study.csv")), "an earlier study\n");
  }
}

}  // namespace
}  // namespace stackgep::lab::testing
