// Studies: many program starts, each answered "y", run on several threads and
// gathered in seed order, so the result is the same for any number of threads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program/program.hpp"
#include "tools/lab/arguments.hpp"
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
};

// What one program start gives a study.
struct start_outcome {
  explicit start_outcome(const experiment& e)
      : tally(e.generations), general_tally(e.generations), generations(e.generations) {}

  std::uint32_t seed = 0;
  int success_count = 0;  // the engine's own count of successful runs
  success_tally tally;
  // The runs whose first perfect chromosome is general, at their success
  // generation; every other run as one that never succeeded.
  success_tally general_tally;
  generation_totals generations;
};

// A run's first perfect chromosome: the best chromosome recorded for its
// success generation, the one that generation's breeding pass kept for
// elitism; none for a run that never succeeded.
[[nodiscard]] std::optional<std::string> first_perfect_chromosome(const run_records& records,
                                                                  const experiment& e);

// The program start of the experiment whose clock read `seed`, answered "y",
// its report and console discarded, evaluated in `mode`.
[[nodiscard]] start_outcome study_program_start(std::uint32_t seed, const experiment& e,
                                                evaluation_mode mode);

// Everything a study keeps, added start by start in seed order.
struct study_totals {
  explicit study_totals(const experiment& e)
      : tally(e.generations), general_tally(e.generations), generations(e.generations) {}

  std::vector<std::uint32_t> seeds;
  std::vector<int> success_counts;
  success_tally tally;
  success_tally general_tally;
  generation_totals generations;

  void add(const start_outcome& start);
};

// Called after each finished program start, from the thread that ran it, one
// call at a time.
using study_progress = std::function<void(std::int64_t done, std::int64_t total)>;

// Runs every program start of `seeds` on `jobs` threads; each start uses its
// own engine state, so the threads share nothing but the gathering.
[[nodiscard]] study_totals run_study(seed_range seeds, int jobs, const study_progress& progress,
                                     const experiment& e, evaluation_mode mode);

// The machine's cores, at least 1.
[[nodiscard]] int default_jobs() noexcept;

}  // namespace stackgep::lab
