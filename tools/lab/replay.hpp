// Replaying one program start: the same report bytes as build/stackgep writes
// when its clock reads the seed, with the dialogue answered from the command
// line, a summary instead of the console, and an optional per-pass trace.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "program/program.hpp"

namespace stackgep::lab {

// Where a report goes when none is asked for; it opens for appending and
// keeps nothing.
inline constexpr const char* discarded_report = "/dev/null";

// The first perfect chromosome of a program start, the best chromosome of the
// pass that the solution question followed, and where it was found.
struct solution_pass {
  int run_index = 0;
  int generation_index = 0;
  std::string chromosome;
  // Whether it builds the word from every reachable state, and on how many it
  // does not.
  bool general = false;
  int failing_states = 0;
};

struct replay_summary {
  experiment setup;
  evaluation_mode mode = evaluation_mode::tabled;
  std::uint32_t seed = 0;
  char answer = 'y';
  program_result result;
  std::optional<solution_pass> solution;
  // Lines the engine wrote to its console about the report file, each once.
  std::vector<std::string> report_file_errors;
  // What the engine wrote to standard error: a failed write to the report
  // file, named as the engine knew it, when the exit code is 3.
  std::string error_output;

  [[nodiscard]] bool quit() const noexcept { return result.exit_code == exit_declined; }
};

// Runs the program start of the experiment whose clock read `seed`, in
// evaluation mode `mode`, appending to `report_file_name` and answering the
// solution question with `answer`. When `trace` is given it receives the CSV
// trace, its comment lines and header first.
[[nodiscard]] replay_summary replay_program_start(std::uint32_t seed, char answer,
                                                  const std::string& report_file_name,
                                                  std::ostream* trace, const experiment& e,
                                                  evaluation_mode mode);

// Two comment lines ("#": the seed and the evaluation, then every setting),
// then one CSV row per evaluated pass: run, generation, outcome, best fitness,
// average fitness and the best chromosome's symbols.
class trace_writer : public pass_observer {
 public:
  trace_writer(std::ostream& csv, std::uint32_t seed, const experiment& e, evaluation_mode mode);
  void on_pass(const pass_record& pass) override;

 private:
  std::ostream& csv_;
};

// "seed 1: success rate 0.54 (54 of 100 runs); solution found at run 0,
// generation 7: <27 symbols>, general", or the quitting at the question; for
// other settings than the classic ones, "; settings: " and those that differ.
[[nodiscard]] std::string summary_line(const replay_summary& summary);

// The summary as one JSON object, ended by a line feed.
[[nodiscard]] std::string summary_json(const replay_summary& summary);

// Shortest decimal text that reads back as the same double.
[[nodiscard]] std::string exact_number(double value);

}  // namespace stackgep::lab
