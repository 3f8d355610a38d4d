// One program start: the dialogue, the report file, the runs of evolution and
// the success rate, for the classic experiment or any other.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "evaluation/evaluator.hpp"
#include "program/pass_observer.hpp"

namespace stackgep {

// Exit codes of a program start.
inline constexpr int exit_finished = 0;
inline constexpr int exit_declined = 1;
inline constexpr int exit_no_file_name = 2;
// A write to the report file or the console failed; standard error says which
// and why.
inline constexpr int exit_output_failed = 3;

struct program_streams {
  std::istream& input;
  std::ostream& output;
  std::ostream& error;
};

struct program_result {
  int exit_code = exit_finished;
  int success_count = 0;
  int runs_completed = 0;
  // The generator's state when the start ended, which tells how many draws
  // it made.
  std::uint32_t random_state = 0;
  // Chromosomes evaluated: the population times the passes evaluated.
  std::int64_t chromosome_evaluations = 0;
};

// The success rate a report writes: the successful runs times the stored
// reciprocal of the runs (0.01 for the classic 100).
[[nodiscard]] double success_rate(int success_count, const experiment& e) noexcept;

// Runs a whole program start whose clock read `seed`. The report file name and
// the answer are read from `streams.input`; console text goes to
// `streams.output`.
program_result run_program(std::uint32_t seed, const program_streams& streams,
                           pass_observer* observer = nullptr,
                           evaluation_mode mode = evaluation_mode::tabled,
                           const experiment& e = classic_experiment());

// The same program start from the moment the report file name has been read:
// the report file, the banner, the runs and the success rate. Only the answer
// to the solution question is read from `streams.input`. The name is used
// whole, blanks included.
program_result run_with_report_file(std::uint32_t seed, const std::string& report_file_name,
                                    const program_streams& streams,
                                    pass_observer* observer = nullptr,
                                    evaluation_mode mode = evaluation_mode::tabled,
                                    const experiment& e = classic_experiment());

}  // namespace stackgep
