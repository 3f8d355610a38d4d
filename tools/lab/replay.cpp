/*
 * Runs one program start again from its seed with a scripted answer in place of the keyboard, and
 * reports what happened as a CSV trace, a line of text or JSON. An observer sees each pass while
 * the engine runs, hands it to the trace and keeps the first solution. After the run that solution
 * is surveyed over the reachable states, and the result, the solution and the captured output are
 * gathered in one summary. The text and JSON writers read only that summary.
 */
#include "tools/lab/replay.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/lab/settings_file.hpp"
#include "tools/lab/state_survey.hpp"

namespace stackgep::lab {

namespace {

constexpr std::string_view report_file_error = "Unable to open ";

// Passes the trace on and notes the first pass whose best chromosome is
// perfect: the one pass in a program start that asks the question.
class replay_observer : public pass_observer {
 public:
  // Without a trace stream no writer is made and passes are only searched for a solution. With
  // one, the writer puts out its header here, before the first pass. The experiment is held by
  // reference and must outlive the observer.
  replay_observer(std::ostream* trace, std::uint32_t seed, const experiment& e,
                  evaluation_mode mode)
      : experiment_(e) {
    if (trace != nullptr) {
      trace_.emplace(*trace, seed, e, mode);
    }
  }

  void on_pass(const pass_record& pass) override {
    // Once a solution is held, later perfect passes leave it alone.
    if (!solution_ && is_solution(pass.scores.best_fitness, experiment_)) {
      // The last two fields are placeholders until replay_program_start has surveyed the
      // chromosome.
      solution_ = solution_pass{pass.run_index, pass.generation_index, {}, false, 0};
      const chromosome_symbols best = pass.population.chromosome(pass.scores.best_index);
      // The symbols are copied because the solution is read after the run, when the pass is over.
      solution_->chromosome.assign(best.begin(), best.end());
    }
    if (trace_) {
      trace_->on_pass(pass);
    }
  }

  [[nodiscard]] const std::optional<solution_pass>& solution() const noexcept { return solution_; }

 private:
  const experiment& experiment_;
  std::optional<trace_writer> trace_;
  std::optional<solution_pass> solution_;
};

// The engine repeats the line at every fresh population; the user needs it once.
std::vector<std::string> report_file_errors_in(const std::string& console) {
  std::vector<std::string> errors;
  std::istringstream lines(console);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(report_file_error) &&
        std::find(errors.begin(), errors.end(), line) == errors.end()) {
      errors.push_back(line);
    }
  }
  return errors;
}

// "run 0, generation 7: <27 symbols>, general" or "..., not general (fails on
// 1 of the 54 reachable states)".
std::string solution_text(const solution_pass& solution) {
  std::string text = "run " + std::to_string(solution.run_index) + ", generation " +
                     std::to_string(solution.generation_index) + ": " +
                     std::string(solution.chromosome.begin(), solution.chromosome.end()) + ", ";
  if (solution.general) {
    return text + "general";
  }
  return text + "not general (fails on " + std::to_string(solution.failing_states) + " of the " +
         std::to_string(reachable_states().size()) + " reachable states)";
}

// The success rate as the report file writes it.
std::string success_rate_text(int success_count, const experiment& e) {
  std::ostringstream text;
  // Default stream formatting shows a floating-point value with at most six significant digits, so
  // 2/3 would read 0.666667.
  text << success_rate(success_count, e);
  return text.str();
}

}  // namespace

// Without a precision, to_chars gives the shortest text that reads back as the same double, such
// as 0.1 and not 0.10000000000000001. That takes at most 24 characters, so the buffer has room to
// spare.
std::string exact_number(double value) {
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return error == std::errc() ? std::string(buffer.data(), end) : std::string("nan");
}

// Writes two lines starting with # for the seed, evaluation and settings, then the column names.
// on_pass must keep its fields in the order of those names.
trace_writer::trace_writer(std::ostream& csv, std::uint32_t seed, const experiment& e,
                           evaluation_mode mode)
    : csv_(csv) {
  csv_ << "# stackgep-lab replay: seed " << seed << ", " << evaluation_name(mode)
       << " evaluation\n";
  std::string settings;
  for (const setting_row& row : setting_rows()) {
    settings +=
        (settings.empty() ? "" : ", ") + std::string(row.name) + " = " + setting_value_text(e, row);
  }
  csv_ << "# settings: " << settings << "\n";
  csv_ << "run,generation,outcome,best_fitness,average_fitness,best_chromosome\n";
}

// Each pass becomes one row, with both fitness values written so that they can be read back
// without loss.
void trace_writer::on_pass(const pass_record& pass) {
  const chromosome_symbols best = pass.population.chromosome(pass.scores.best_index);
  csv_ << pass.run_index << ',' << pass.generation_index << ',' << outcome_name(pass.outcome) << ','
       << exact_number(pass.scores.best_fitness) << ',' << exact_number(pass.average_fitness) << ','
       << std::string(best.begin(), best.end()) << '\n';
}

replay_summary replay_program_start(std::uint32_t seed, char answer,
                                    const std::string& report_file_name, std::ostream* trace,
                                    const experiment& e, evaluation_mode mode) {
  // The engine reads its answer from this one-line input, so the replay never waits for a user.
  std::istringstream input(std::string(1, answer) + "\n");
  std::ostringstream console;
  std::ostringstream errors;
  replay_observer observer(trace, seed, e, mode);
  replay_summary summary;
  summary.setup = e;
  summary.mode = mode;
  summary.seed = seed;
  summary.answer = answer;
  // The observer works during this call, so its solution can be fetched only afterwards. Console
  // and error text land in the local streams instead of on the screen.
  summary.result =
      run_with_report_file(seed, report_file_name, {input, console, errors}, &observer, mode, e);
  summary.solution = observer.solution();
  // The survey runs once, on the stored copy, and only if a solution was found.
  if (summary.solution) {
    const state_survey survey = survey_by_interpreter(summary.solution->chromosome, e);
    summary.solution->general = survey.general();
    summary.solution->failing_states = survey.failing_states();
  }
  summary.report_file_errors = report_file_errors_in(console.str());
  summary.error_output = errors.str();
  return summary;
}

std::string summary_line(const replay_summary& summary) {
  std::ostringstream line;
  line << "seed " << summary.seed << ": ";
  // A quit has no success rate, but may still have a solution to show, so both branches look for
  // one.
  if (summary.quit()) {
    line << "quit at the solution question";
    if (summary.solution) {
      line << " after the solution found at " << solution_text(*summary.solution);
    }
    line << "; no success rate";
  } else {
    line << "success rate " << success_rate_text(summary.result.success_count, summary.setup)
         << " (" << summary.result.success_count << " of " << summary.result.runs_completed
         << " runs); ";
    if (summary.solution) {
      line << "solution found at " << solution_text(*summary.solution);
    } else {
      line << "no solution found";
    }
  }
  // Settings are named only when they differ from the classic setup, which keeps the usual line
  // short.
  if (!summary.setup.is_classic()) {
    line << "; settings: " << settings_summary(summary.setup);
  }
  return line.str();
}

std::string summary_json(const replay_summary& summary) {
  // The ordered type keeps the keys in the order they are added here.
  nlohmann::ordered_json json;
  json["seed"] = summary.seed;
  json["settings"] = settings_json(summary.setup);
  json["evaluation"] = evaluation_name(summary.mode);
  json["answer"] = std::string(1, summary.answer);
  json["exit_code"] = summary.result.exit_code;
  json["quit"] = summary.quit();
  json["runs_completed"] = summary.result.runs_completed;
  if (summary.quit()) {
    // After a quit the keys stay, with null as their value, so a reader finds the same fields in
    // either case and can't take a missing rate for zero.
    json["successful_runs"] = nullptr;
    json["success_rate"] = nullptr;
  } else {
    json["successful_runs"] = summary.result.success_count;
    json["success_rate"] = success_rate(summary.result.success_count, summary.setup);
  }
  if (summary.solution) {
    const solution_pass& solution = *summary.solution;
    // A list of pairs that each begin with a string becomes a JSON object, not an array.
    json["solution"] = {
        {"run", solution.run_index},
        {"generation", solution.generation_index},
        {"chromosome", std::string(solution.chromosome.begin(), solution.chromosome.end())},
        {"general", solution.general},
        {"failing_states", solution.failing_states}};
  } else {
    json["solution"] = nullptr;
  }
  json["report_file_errors"] = summary.report_file_errors;
  return json.dump(2) + "\n";
}

}  // namespace stackgep::lab
