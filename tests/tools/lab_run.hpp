// Runs stackgep-lab's entry in-process with an argument vector, capturing
// both streams, in a scratch folder for the files it writes; or the tool
// itself as a child process, for what only a process shows (signals, a
// closed or full standard output).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "evolution/run_records.hpp"
#include "support/program_run.hpp"

namespace stackgep::lab::testing {

struct lab_run {
  int exit_code = -1;
  std::string output;
  std::string error;
};

lab_run run_tool(const std::vector<std::string>& arguments, bool error_is_terminal = false);

// The same with `input` on the tool's standard input.
lab_run run_tool_with_input(const std::vector<std::string>& arguments, const std::string& input);

std::filesystem::path golden_file(const std::string& folder, const std::string& name);

// The classic experiment, which the recorded starts ran.
inline const experiment& classic = classic_experiment();

// A random chromosome of the experiment of the shape the operators keep: any
// symbol in a head ("A" twice as likely, as the operators draw it),
// terminals in the tails.
std::string random_chromosome(std::mt19937& rng, const experiment& e = classic);

// Every chromosome of every evaluated population of a recorded trace, in
// order: thousands of evolved chromosomes, perfect ones among them.
std::vector<std::string> recorded_chromosomes(const std::string& folder);

// Starts build/stackgep-lab with `arguments`, standard output and standard
// error opened on the named files ("" leaves that descriptor closed), every
// signal at its default disposition and none blocked.
pid_t start_tool(const std::vector<std::string>& arguments, const std::string& output,
                 const std::string& error);

// The same with standard output on a descriptor of the test, a pipe's end.
pid_t start_tool(const std::vector<std::string>& arguments, int output, const std::string& error);

// Waits for a child and gives its exit code, or minus the number of the
// signal that ended it.
int exit_status(pid_t child);

using stackgep::testing::first_difference;
using stackgep::testing::lines_of;
using stackgep::testing::read_file;
using stackgep::testing::recorded_outcome_word;
using stackgep::testing::scratch_folder;

}  // namespace stackgep::lab::testing
