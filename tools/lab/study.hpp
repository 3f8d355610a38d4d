// Studies: many program starts, each answered "y", run on several threads and
// handed on in the order of their places in the study, so the result is the
// same for any number of threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program/program.hpp"
#include "tools/lab/pass_statistics.hpp"
#include "tools/lab/study_statistics.hpp"

namespace stackgep::lab {

// Per generation g, over the runs that evaluated generation g: its last pass
// in each run (the one that bred or died out; repeated first generations
// before it do not count).
struct generation_totals {
  explicit generation_totals(int generations)
      : runs_reached(static_cast<std::size_t>(generations)),
        best_fitness_sum(static_cast<std::size_t>(generations)),
        average_fitness_sum(static_cast<std::size_t>(generations)) {}

  std::vector<std::int64_t> runs_reached;
  generation_curve best_fitness_sum;
  generation_curve average_fitness_sum;

  void add(const generation_totals& other) noexcept;

  friend bool operator==(const generation_totals&, const generation_totals&) = default;
};

// One run of a program start, a row of the run table.
struct run_outcome {
  int success_generation = never_succeeded;
  // The run's first perfect chromosome (see first_perfect_chromosome); none
  // when it never succeeded.
  std::optional<std::string> first_perfect;
  // Whether that chromosome builds the word from every reachable state.
  bool general = false;

  friend bool operator==(const run_outcome&, const run_outcome&) = default;
};

// One evaluated pass of the generation loop, a row of the generation table.
// Generation 0 may be evaluated several times (refilled or regenerated for
// want of viable chromosomes); `pass` numbers the passes of a generation in
// a run from 0.
struct pass_row {
  int run = 0;
  int generation = 0;
  int pass = 0;
  pass_outcome outcome = pass_outcome::bred;
  pass_statistics statistics;

  friend bool operator==(const pass_row&, const pass_row&) = default;
};

// How much a program start tells a study.
enum class start_detail {
  runs,    // its runs and the sums of the fitness curves
  passes,  // and the statistics of every evaluated pass
};

// What one program start gives a study.
struct start_outcome {
  explicit start_outcome(const experiment& e) : generations(e.generations) {}

  std::uint32_t seed = 0;
  int success_count = 0;  // the engine's own count of successful runs
  // The generator's state when the start ended: its draws took it from the
  // seed to here along the generator's cycle.
  std::uint32_t end_state = 0;
  std::vector<run_outcome> runs;
  generation_totals generations;
  std::vector<pass_row> passes;  // with start_detail::passes only

  // The draws the start made (modulo the cycle's 2^32 states).
  [[nodiscard]] std::uint64_t draws() const noexcept;

  friend bool operator==(const start_outcome&, const start_outcome&) = default;
};

// A run's first perfect chromosome: the best chromosome recorded for its
// success generation, the one that generation's breeding pass kept for
// elitism; none for a run that never succeeded.
[[nodiscard]] std::optional<std::string> first_perfect_chromosome(const run_records& records,
                                                                  const experiment& e);

// The program start of the experiment whose clock read `seed`, answered "y",
// its report and console discarded, evaluated in `mode`.
[[nodiscard]] start_outcome study_program_start(std::uint32_t seed, const experiment& e,
                                                evaluation_mode mode, start_detail detail);

// Everything a study keeps of its starts, added start by start in order.
struct study_totals {
  explicit study_totals(const experiment& e)
      : tally(e.generations), general_tally(e.generations), generations(e.generations) {}

  std::vector<std::uint32_t> seeds;
  std::vector<int> success_counts;
  std::vector<std::uint64_t> draws;
  success_tally tally;
  // The runs whose first perfect chromosome is general, at their success
  // generation; every other run as one that never succeeded.
  success_tally general_tally;
  generation_totals generations;

  void add(const start_outcome& start);
};

// The starts of a study, numbered 0.. in their order: which of them to hand
// on, which of those to run and which were run before.
struct start_schedule {
  // The starts handed on are first, first + step, first + 2 step, ...,
  // `count` of them.
  std::int64_t first = 0;
  std::int64_t step = 1;
  std::int64_t count = 0;
  // A start already recorded: loaded, not run.
  std::function<bool(std::int64_t index)> recorded;
  // A start neither run nor handed on (one missing from merged records).
  std::function<bool(std::int64_t index)> skipped;

  [[nodiscard]] std::int64_t index_at(std::int64_t position) const noexcept {
    return first + position * step;
  }
};

struct start_hooks {
  // Runs a start; called on the worker threads.
  std::function<start_outcome(std::int64_t index)> run;
  // Told of each start that was run as soon as it finished, from the thread
  // that ran it; several threads may call it at once.
  std::function<void(std::int64_t index, const start_outcome& outcome)> finished;
  // Gives a recorded start.
  std::function<start_outcome(std::int64_t index)> load;
  // Receives every start of the schedule in order, one call at a time.
  std::function<void(std::int64_t index, start_outcome&& outcome)> in_order;
};

// Runs the schedule's starts that were not recorded on `jobs` threads, each
// with its own engine state, and hands every start on in order. The first
// exception of a hook or a start ends the work and is thrown again.
void run_starts(const start_schedule& schedule, int jobs, const start_hooks& hooks);

// The machine's cores, at least 1.
[[nodiscard]] int default_jobs() noexcept;

}  // namespace stackgep::lab
