// One program start: the dialogue, the report file, 100 runs of evolution and
// the success rate.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "blockworld/world.hpp"
#include "chromosome/symbols.hpp"
#include "evaluation/scoring.hpp"
#include "evolution/run_records.hpp"

namespace stackgep {

inline constexpr int run_count = 100;

// Exit codes of a program start.
inline constexpr int exit_finished = 0;
inline constexpr int exit_declined = 1;
inline constexpr int exit_no_file_name = 2;
// A write to the report file or the console failed; standard error says which
// and why.
inline constexpr int exit_output_failed = 3;

// What one pass of the generation loop did after it was evaluated.
enum class pass_outcome { bred, refilled, regenerated, extinct, quit };

// One evaluated pass, as an observer sees it: the population that was
// evaluated (after elitism), its fitness cases and scores, the generator state
// after the cases were drawn, and what the pass then did.
struct pass_record {
  int run_index;
  int generation_index;
  const population_store& population;
  const std::array<world, case_count>& cases;
  const fitness_scores& scores;
  double average_fitness;
  std::uint32_t random_state;
  pass_outcome outcome;
};

// Watches a program start without changing it, for traces and studies.
class pass_observer {
 public:
  virtual ~pass_observer() = default;
  virtual void on_pass(const pass_record& pass) = 0;
  virtual void on_run_end(int /*run_index*/, const run_records& /*records*/) {}
};

// How a pass evaluates its population. Both give the same fitness values:
// `exact` expresses every gene into its grids and runs the interpreter on every
// chromosome and case; `tabled` looks up what each gene does to each case's
// stack state in a cache filled by that same interpreter.
enum class evaluation_mode { tabled, exact };

struct program_streams {
  std::istream& input;
  std::ostream& output;
  std::ostream& error;
};

struct program_result {
  int exit_code = exit_finished;
  int success_count = 0;
  int runs_completed = 0;
};

// Runs a whole program start whose clock read `seed`. The report file name and
// the answer are read from `streams.input`; console text goes to
// `streams.output`.
program_result run_program(std::uint32_t seed, const program_streams& streams,
                           pass_observer* observer = nullptr,
                           evaluation_mode mode = evaluation_mode::tabled);

// The same program start from the moment the report file name has been read:
// the report file, the banner, the runs and the success rate. Only the answer
// to the solution question is read from `streams.input`. The name is used
// whole, blanks included.
program_result run_with_report_file(std::uint32_t seed, const std::string& report_file_name,
                                    const program_streams& streams,
                                    pass_observer* observer = nullptr,
                                    evaluation_mode mode = evaluation_mode::tabled);

}  // namespace stackgep
