/*
 * Carries a program start from the prompt for a report file name to its exit code. run_program
 * reads the name and hands over to run_with_report_file, which seeds the generator, writes the
 * banner and loops over runs and generations: elite insertion, evaluation, solution question, then
 * breeding. One generator serves the whole start, so the order of the drawing steps decides all
 * later values. Console and report writes pass through watched buffers whose failures are looked
 * at only at the end, where they replace the exit code.
 */
#include "program/program.hpp"

#include <memory>
#include <string>

#include "chromosome/initial_population.hpp"
#include "evolution/generation.hpp"
#include "evolution/selection.hpp"
#include "program/banner.hpp"
#include "program/report_file.hpp"
#include "program/solution_report.hpp"
#include "random/generator.hpp"

namespace stackgep {

namespace {

// Every area of a program start, allocated once at the experiment's sizes.
struct program_state {
  program_state(evaluation_mode mode, const experiment& e)
      : population(e),
        evaluated(e),
        records(e),
        cases(static_cast<std::size_t>(e.case_count)),
        scores(e.population),
        evaluator(mode, e),
        breeding(e) {}

  population_store population;
  // Holds a pass's population only when the observer reads it; otherwise it stays as constructed.
  population_store evaluated;  // the evaluated population, kept for an observer
  run_records records;
  case_worlds cases;
  fitness_scores scores;
  generation_statistics statistics;
  population_evaluator evaluator;
  breeding_areas breeding;
};

// A run succeeds when any generation recorded a solution's fitness.
bool run_succeeded(const run_records& records, const experiment& e) noexcept {
  // The history is cleared before each run, so it covers this run alone; an empty one counts as no
  // success.
  for (const double best : records.best_fitness_history) {
    if (is_solution(best, e)) {
      return true;
    }
  }
  return false;
}

// A failed console write ends the program start with exit code 3 and a line
// on standard error, once, whatever the start did otherwise.
void tell_console_failure(const watched_buffer& console, const program_streams& streams,
                          program_result& result) {
  if (console.failed()) {
    streams.error << "Writing to standard output failed: " << console.reason() << '\n'
                  << std::flush;
    result.exit_code = exit_output_failed;
  }
}

}  // namespace

// The reciprocal is rounded before the multiplication, so the last bits can differ from a plain
// division: 3 successes in 10 runs give 3 * 0.1 = 0.30000000000000004, not 0.3.
double success_rate(int success_count, const experiment& e) noexcept {
  // The classic report multiplies by 0.01, which is 1.0 / 100 to the last bit.
  return success_count * (1.0 / e.runs);
}

program_result run_program(std::uint32_t seed, const program_streams& streams,
                           pass_observer* observer, evaluation_mode mode, const experiment& e) {
  watched_buffer prompt_watch(streams.output.rdbuf());
  std::ostream prompt(&prompt_watch);
  prompt << "Enter file name: " << std::flush;
  std::string report_file_name;
  if (!(streams.input >> report_file_name)) {
    streams.error << "No report file name given." << '\n' << std::flush;
    return program_result{exit_no_file_name, 0, 0};
  }
  program_result result = run_with_report_file(seed, report_file_name, streams, observer, mode, e);
  // The prompt has its own watcher, and run_with_report_file makes another for later console text.
  // Exit code 3 means a failure was already told, so the prompt's is not added to it.
  if (result.exit_code != exit_output_failed) {
    tell_console_failure(prompt_watch, streams, result);
  }
  return result;
}

program_result run_with_report_file(std::uint32_t seed, const std::string& report_file_name,
                                    const program_streams& streams, pass_observer* observer,
                                    evaluation_mode mode, const experiment& e) {
  // Reading the name draws nothing, so seeding here is seeding at start.
  random_generator random;
  random.seed_random(seed);
  watched_buffer console_watch(streams.output.rdbuf());
  std::ostream console(&console_watch);
  report_file report_output(report_file_name);
  if (!report_output.is_open()) {
    tell_unable_to_open(report_file_name, console);
  }
  std::ostream& report = report_output.stream();
  write_banner(report, e);

  program_result result;
  // Closes the report and tells every failed write once: exit code 3 however
  // the start ended.
  const auto finish = [&](int exit_code) {
    // Closing comes before the check because the flush it performs can itself be the write that
    // fails.
    report_output.close();
    result.exit_code = exit_code;
    result.random_state = random.state();
    if (report_output.failed()) {
      streams.error << "Writing the report file " << report_file_name
                    << " failed: " << report_output.reason() << '\n'
                    << std::flush;
      result.exit_code = exit_output_failed;
    }
    tell_console_failure(console_watch, streams, result);
    return result;
  };
  // Declared outside the run loop, so the question is asked at most once per program start, not
  // once per run.
  bool solution_reported = false;
  const solution_channel answer_channel{report, streams.input, console};
  const auto state = std::make_unique<program_state>(mode, e);
  const bool copy_population = observer != nullptr && observer->reads_population();

  for (int run_index = 0; run_index < e.runs; ++run_index) {
    console << "Run N: " << run_index << '\n' << std::flush;
    state->population.clear();
    reopen_report_file(report_file_name, console);
    draw_population(random, e, state->population);
    state->records.clear();
    int generation_index = 0;

    while (generation_index < e.generations) {
      insert_elite(generation_index, state->records, state->population);
      // The last argument turns false once a solution is reported, since report_solution ignores
      // the grids from then on.
      const chromosome_grids best_grids = state->evaluator.evaluate(
          random, state->population, state->cases, state->scores, !solution_reported);
      result.chromosome_evaluations += e.population;
      const user_answer answer = report_solution(state->scores, best_grids, state->cases,
                                                 solution_reported, answer_channel, e);
      // Read before finish_generation gets the generator, so the record shows the state this pass
      // was evaluated with.
      const std::uint32_t random_state = random.state();
      // Copied before finish_generation, which is handed the same population to work on, and
      // before the quit branch, whose record needs it too.
      if (copy_population) {
        state->evaluated = state->population;
      }
      if (answer == user_answer::quit) {
        if (observer != nullptr) {
          // finish_generation has not run for this pass, so state->statistics is not yet its own
          // and the average is computed here.
          observer->on_pass(pass_record{run_index, generation_index, state->evaluated, state->cases,
                                        state->scores,
                                        compute_statistics(state->scores, e).average_fitness,
                                        random_state, pass_outcome::quit});
        }
        // The run being left is not counted: quitting in run 3 returns runs_completed 3, for runs
        // 0 to 2, and its solution is not in success_count.
        return finish(exit_declined);
      }

      // The loop has no increment of its own; the index goes into the context, so the number of
      // the evaluated pass is saved before finish_generation runs.
      const int evaluated_generation = generation_index;
      const generation_context context{
          e,      state->scores,  state->population, state->records, generation_index,
          random, state->breeding};
      const generation_outcome outcome = finish_generation(context, state->statistics);
      switch (outcome) {
        case generation_outcome::refilled:
        case generation_outcome::regenerated:
          reopen_report_file(report_file_name, console);
          break;
        case generation_outcome::extinct:
          write_extinction_notice(report);
          break;
        case generation_outcome::bred:
          break;
      }
      if (observer != nullptr) {
        observer->on_pass(pass_record{
            run_index, evaluated_generation, state->evaluated, state->cases, state->scores,
            state->statistics.average_fitness, random_state, outcome_of(outcome)});
      }
    }

    if (run_succeeded(state->records, e)) {
      ++result.success_count;
    }
    result.runs_completed = run_index + 1;
    if (observer != nullptr) {
      observer->on_run_end(run_index, state->records);
    }
  }

  report << "Success rate: " << success_rate(result.success_count, e) << '\n' << std::flush;
  return finish(exit_finished);
}

}  // namespace stackgep
