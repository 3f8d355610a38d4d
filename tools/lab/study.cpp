#include "tools/lab/study.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "tools/lab/replay.hpp"
#include "tools/lab/state_survey.hpp"

namespace stackgep::lab {

namespace {

// Keeps the last evaluated pass of every generation of the current run and
// adds the run to the start's totals when it ends.
class start_recorder : public pass_observer {
 public:
  start_recorder(start_outcome& outcome, const experiment& e)
      : outcome_(outcome),
        experiment_(e),
        reached_(static_cast<std::size_t>(e.generations)),
        best_(static_cast<std::size_t>(e.generations)),
        average_(static_cast<std::size_t>(e.generations)) {}

  void on_pass(const pass_record& pass) override {
    const auto g = static_cast<std::size_t>(pass.generation_index);
    reached_[g] = true;
    best_[g] = pass.scores.best_fitness;
    average_[g] = pass.average_fitness;
  }

  void on_run_end(int /*run_index*/, const run_records& records) override {
    const int success = success_generation(records, experiment_);
    outcome_.tally.add_run(success);
    const std::optional<std::string> perfect = first_perfect_chromosome(records, experiment_);
    outcome_.general_tally.add_run(perfect && survey_by_interpreter(*perfect, experiment_).general()
                                       ? success
                                       : never_succeeded);
    generation_totals& totals = outcome_.generations;
    for (std::size_t g = 0; g < reached_.size(); ++g) {
      if (reached_[g]) {
        ++totals.runs_reached[g];
        totals.best_fitness_sum[g] += best_[g];
        totals.average_fitness_sum[g] += average_[g];
      }
    }
    std::fill(reached_.begin(), reached_.end(), false);
  }

 private:
  start_outcome& outcome_;
  const experiment& experiment_;
  std::vector<bool> reached_;
  generation_curve best_;
  generation_curve average_;
};

// Hands finished starts to the totals in seed order, holding back those that
// finish before an earlier one.
class ordered_gathering {
 public:
  ordered_gathering(study_totals& totals, std::int64_t total, const study_progress& progress)
      : totals_(totals), total_(total), progress_(progress) {}

  void deliver(std::int64_t index, start_outcome outcome) {
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.emplace(index, std::move(outcome));
    for (auto next = waiting_.find(next_); next != waiting_.end(); next = waiting_.find(next_)) {
      totals_.add(next->second);
      waiting_.erase(next);
      ++next_;
    }
    ++done_;
    if (progress_) {
      progress_(done_, total_);
    }
  }

 private:
  std::mutex mutex_;
  study_totals& totals_;
  std::int64_t total_;
  const study_progress& progress_;
  std::map<std::int64_t, start_outcome> waiting_;
  std::int64_t next_ = 0;
  std::int64_t done_ = 0;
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
  for (std::size_t g = 0; g < runs_reached.size(); ++g) {
    runs_reached[g] += other.runs_reached[g];
    best_fitness_sum[g] += other.best_fitness_sum[g];
    average_fitness_sum[g] += other.average_fitness_sum[g];
  }
}

void study_totals::add(const start_outcome& start) {
  seeds.push_back(start.seed);
  success_counts.push_back(start.success_count);
  tally.add(start.tally);
  general_tally.add(start.general_tally);
  generations.add(start.generations);
}

start_outcome study_program_start(std::uint32_t seed, const experiment& e, evaluation_mode mode) {
  start_outcome outcome(e);
  outcome.seed = seed;
  start_recorder recorder(outcome, e);
  std::istringstream answer("y\n");
  std::ostringstream console;
  std::ostringstream errors;
  outcome.success_count =
      run_with_report_file(seed, discarded_report, {answer, console, errors}, &recorder, mode, e)
          .success_count;
  return outcome;
}

study_totals run_study(seed_range seeds, int jobs, const study_progress& progress,
                       const experiment& e, evaluation_mode mode) {
  study_totals totals(e);
  const std::int64_t total = seeds.size();
  ordered_gathering gathering(totals, total, progress);
  std::atomic<std::int64_t> next_index{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failure_mutex;

  auto work = [&] {
    try {
      for (std::int64_t i = next_index++; i < total && !failed; i = next_index++) {
        gathering.deliver(i, study_program_start(seeds.seed_at(i), e, mode));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failure_mutex);
      if (!failure) {
        failure = std::current_exception();
      }
      failed = true;
    }
  };

  const auto thread_count = static_cast<int>(std::min<std::int64_t>(std::max(jobs, 1), total));
  std::vector<std::thread> threads;
  for (int t = 1; t < thread_count; ++t) {
    threads.emplace_back(work);
  }
  work();
  for (std::thread& thread : threads) {
    thread.join();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  return totals;
}

int default_jobs() noexcept {
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace stackgep::lab
