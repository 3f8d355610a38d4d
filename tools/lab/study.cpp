/*
 * Runs program starts and reduces them to outcomes and totals. study_program_start runs the engine
 * with a start_recorder watching: its per-generation slots are overwritten by repeated passes and
 * folded into the outcome when a run ends. In run_starts the worker threads draw positions from
 * one shared counter and give finished outcomes to ordered_gathering, which holds them back until
 * their turn comes. The hand-on order therefore depends on the schedule and not on which thread is
 * fastest, and study_totals::add, which appends, gives the same result for any number of threads.
 */
#include "tools/lab/study.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "tools/lab/generator_cycle.hpp"
#include "tools/lab/replay.hpp"
#include "tools/lab/state_survey.hpp"

namespace stackgep::lab {

namespace {

population_shape shape_of(const experiment& e) noexcept {
  return {e.population, e.genes, e.gene_length, e.head};
}

// The outcome tables of the thread, which keep the genes met in its earlier
// starts of the same experiment; made anew when the experiment changes.
survey_tables& surveys_for(const experiment& e) {
  // Thread-local, so the worker threads fill and read their tables without a lock.
  thread_local std::optional<experiment_settings> settings;
  thread_local std::optional<survey_tables> tables;
  // The settings are compared by value, so two experiment objects with equal settings share the
  // tables. If building the tables throws, tables stays empty and the next call builds them again.
  if (!tables || *settings != e.settings) {
    tables.emplace(e);
    settings = e.settings;
  }
  return *tables;
}

// Keeps the last evaluated pass of every generation of the current run and
// adds the run to the start's outcome when it ends; with start_detail::passes
// it also keeps the statistics of every pass.
class start_recorder : public pass_observer {
 public:
  start_recorder(start_outcome& outcome, const experiment& e, start_detail detail)
      : outcome_(outcome),
        experiment_(e),
        detail_(detail),
        reached_(static_cast<std::size_t>(e.generations)),
        best_(static_cast<std::size_t>(e.generations)),
        average_(static_cast<std::size_t>(e.generations)) {}

  void on_pass(const pass_record& pass) override {
    const auto g = static_cast<std::size_t>(pass.generation_index);
    // A repeated generation writes the same slot again, so the last pass is what remains when the
    // run ends.
    reached_[g] = true;
    best_[g] = pass.scores.best_fitness;
    average_[g] = pass.average_fitness;
    if (detail_ == start_detail::passes) {
      // Looking at the last row is enough because the passes of a generation follow one another.
      // Three passes of generation 0 in one run are numbered 0, 1 and 2, and generation 1 starts
      // at 0 again.
      const bool again = !outcome_.passes.empty() && outcome_.passes.back().run == pass.run_index &&
                         outcome_.passes.back().generation == pass.generation_index;
      outcome_.passes.push_back(
          {pass.run_index, pass.generation_index, again ? outcome_.passes.back().pass + 1 : 0,
           pass.outcome,
           statistics_of_pass(pass.scores.fitness_values, pass.population.symbols(),
                              shape_of(experiment_),
                              static_cast<double>(experiment_.max_fitness))});
    }
  }

  // Has to agree with on_pass, which reads pass.population just when the detail is passes.
  [[nodiscard]] bool reads_population() const noexcept override {
    return detail_ == start_detail::passes;
  }

  void on_run_end(int /*run_index*/, const run_records& records) override {
    run_outcome run;
    run.success_generation = success_generation(records, experiment_);
    run.first_perfect = first_perfect_chromosome(records, experiment_);
    // A run without a perfect chromosome is not surveyed and counts as not general.
    run.general =
        run.first_perfect && surveys_for(experiment_).survey(*run.first_perfect).general();
    outcome_.runs.push_back(std::move(run));
    generation_totals& totals = outcome_.generations;
    for (std::size_t g = 0; g < reached_.size(); ++g) {
      if (reached_[g]) {
        ++totals.runs_reached[g];
        totals.best_fitness_sum[g] += best_[g];
        totals.average_fitness_sum[g] += average_[g];
      }
    }
    // best_ and average_ keep their old values. They are read only where reached_ is set, so
    // clearing the flags is enough to start the next run.
    std::fill(reached_.begin(), reached_.end(), false);
  }

 private:
  start_outcome& outcome_;
  const experiment& experiment_;
  start_detail detail_;
  std::vector<bool> reached_;
  generation_curve best_;
  generation_curve average_;
};

// Hands the starts of a schedule on in order: a start that finishes before
// an earlier one waits, a recorded one is loaded when its turn comes.
class ordered_gathering {
 public:
  ordered_gathering(const start_schedule& schedule, const start_hooks& hooks)
      : schedule_(schedule), hooks_(hooks) {}

  void deliver(std::int64_t position, start_outcome outcome) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Keyed by the place in the schedule, not by the start's index, since next_ counts places.
    waiting_.emplace(position, std::move(outcome));
    drain();
  }

  // Hands on whatever is ready: in a schedule of recorded starts only, all.
  void drain() {
    // Needs mutex_ held. If place 2 of a schedule finishes first it waits; the delivery of place 0
    // hands on 0, and the delivery of place 1 then hands on both 1 and 2.
    while (next_ < schedule_.count) {
      const std::int64_t index = schedule_.index_at(next_);
      if (schedule_.skipped && schedule_.skipped(index)) {
        // Nothing to hand on.
      } else if (schedule_.recorded && schedule_.recorded(index)) {
        // Loaded at its turn and not earlier, so recorded outcomes do not pile up in waiting_.
        hooks_.in_order(index, hooks_.load(index));
      } else {
        const auto ready = waiting_.find(next_);
        if (ready == waiting_.end()) {
          return;
        }
        start_outcome outcome = std::move(ready->second);
        waiting_.erase(ready);
        hooks_.in_order(index, std::move(outcome));
      }
      ++next_;
    }
  }

  // For callers that do not hold the lock. deliver calls drain directly, because locking a
  // std::mutex twice on one thread is not allowed.
  void drain_now() {
    const std::lock_guard<std::mutex> lock(mutex_);
    drain();
  }

 private:
  const start_schedule& schedule_;
  const start_hooks& hooks_;
  std::mutex mutex_;
  std::map<std::int64_t, start_outcome> waiting_;
  // The first place not yet dealt with; those before it were handed on or skipped.
  std::int64_t next_ = 0;
};

}  // namespace

std::optional<std::string> first_perfect_chromosome(const run_records& records,
                                                    const experiment& e) {
  const int success = success_generation(records, e);
  if (success == never_succeeded) {
    return std::nullopt;
  }
  const chromosome_symbols best = records.best_chromosome(success);
  return std::string(best.begin(), best.end());
}

void generation_totals::add(const generation_totals& other) noexcept {
  // Both totals must cover the same number of generations, as the other's vectors are read up to
  // this one's size.
  for (std::size_t g = 0; g < runs_reached.size(); ++g) {
    runs_reached[g] += other.runs_reached[g];
    best_fitness_sum[g] += other.best_fitness_sum[g];
    average_fitness_sum[g] += other.average_fitness_sum[g];
  }
}

std::uint64_t start_outcome::draws() const noexcept {
  return cycle_distance(seed, end_state);
}

void study_totals::add(const start_outcome& start) {
  // seeds, success_counts and draws stay parallel: entry s of each belongs to the same start.
  seeds.push_back(start.seed);
  success_counts.push_back(start.success_count);
  draws.push_back(start.draws());
  for (const run_outcome& run : start.runs) {
    tally.add_run(run.success_generation);
    // Both tallies receive every run, so they share a denominator. A run that succeeds at
    // generation 12 without being general counts there in tally and as never succeeded in
    // general_tally.
    general_tally.add_run(run.general ? run.success_generation : never_succeeded);
  }
  generations.add(start.generations);
}

start_outcome study_program_start(std::uint32_t seed, const experiment& e, evaluation_mode mode,
                                  start_detail detail) {
  start_outcome outcome(e);
  outcome.seed = seed;
  outcome.runs.reserve(static_cast<std::size_t>(e.runs));
  if (detail == start_detail::passes) {
    // One pass per generation is an estimate; repeated first generations can make the vector grow
    // beyond it.
    outcome.passes.reserve(static_cast<std::size_t>(e.runs) *
                           static_cast<std::size_t>(e.generations));
  }
  start_recorder recorder(outcome, e, detail);
  std::istringstream answer("y\n");
  std::ostringstream console;
  std::ostringstream errors;
  const program_result result =
      run_with_report_file(seed, discarded_report, {answer, console, errors}, &recorder, mode, e);
  outcome.success_count = result.success_count;
  outcome.end_state = result.random_state;
  return outcome;
}

void run_starts(const start_schedule& schedule, int jobs, const start_hooks& hooks) {
  ordered_gathering gathering(schedule, hooks);
  std::atomic<std::int64_t> next_position{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failure_mutex;

  auto work = [&] {
    try {
      // The atomic increment gives a place to one thread only. After a failure the threads finish
      // the start they are on and take no more.
      for (std::int64_t p = next_position++; p < schedule.count && !failed; p = next_position++) {
        const std::int64_t index = schedule.index_at(p);
        if ((schedule.recorded && schedule.recorded(index)) ||
            (schedule.skipped && schedule.skipped(index))) {
          continue;
        }
        start_outcome outcome = hooks.run(index);
        if (hooks.finished) {
          // Must come before deliver, which moves the outcome away.
          hooks.finished(index, outcome);
        }
        gathering.deliver(p, std::move(outcome));
      }
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is kept here for the
      // caller. The first one wins.
      const std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) {
        failure = std::current_exception();
      }
      failed = true;
    }
  };

  // No more threads than starts, and at least one: 8 jobs for 3 starts give 3 threads, 0 jobs give
  // 1.
  const auto thread_count = static_cast<int>(
      std::min<std::int64_t>(std::max(jobs, 1), std::max<std::int64_t>(schedule.count, 1)));
  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread does a share of the work itself.
  for (int t = 1; t < thread_count; ++t) {
    threads.emplace_back(work);
  }
  work();
  for (std::thread& thread : threads) {
    thread.join();
  }
  if (!failure) {
    // Recorded starts after the last one that was run.
    try {
      // A delivery also hands on the recorded starts right behind it. When no start had to be run
      // there is no delivery, and this call hands on the whole schedule.
      gathering.drain_now();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

int default_jobs() noexcept {
  // hardware_concurrency may return 0 when the number is not known.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace stackgep::lab
