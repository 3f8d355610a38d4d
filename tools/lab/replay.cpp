#include "tools/lab/replay.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/lab/state_survey.hpp"

namespace stackgep::lab {

namespace {

constexpr std::string_view report_file_error = "Unable to open ";

// Passes the trace on and notes the first pass whose best chromosome is
// perfect: the one pass in a program start that asks the question.
class replay_observer : public pass_observer {
 public:
  explicit replay_observer(std::ostream* trace) {
    if (trace != nullptr) {
      trace_.emplace(*trace);
    }
  }

  void on_pass(const pass_record& pass) override {
    if (!solution_ && pass.scores.best_fitness == static_cast<double>(max_fitness)) {
      solution_ = solution_pass{pass.run_index, pass.generation_index};
      const auto best =
          pass.population.symbols().begin() + population_index(pass.scores.best_index, 0, 0);
      std::copy(best, best + chromosome_length, solution_->chromosome.begin());
    }
    if (trace_) {
      trace_->on_pass(pass);
    }
  }

  [[nodiscard]] const std::optional<solution_pass>& solution() const noexcept { return solution_; }

 private:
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
std::string success_rate_text(int success_count) {
  std::ostringstream text;
  text << success_count * 0.01;
  return text.str();
}

}  // namespace

std::string exact_number(double value) {
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return error == std::errc() ? std::string(buffer.data(), end) : std::string("nan");
}

trace_writer::trace_writer(std::ostream& csv) : csv_(csv) {
  csv_ << "run,generation,outcome,best_fitness,average_fitness,best_chromosome\n";
}

void trace_writer::on_pass(const pass_record& pass) {
  const auto best =
      pass.population.symbols().begin() + population_index(pass.scores.best_index, 0, 0);
  csv_ << pass.run_index << ',' << pass.generation_index << ',' << outcome_name(pass.outcome) << ','
       << exact_number(pass.scores.best_fitness) << ',' << exact_number(pass.average_fitness) << ','
       << std::string(best, best + chromosome_length) << '\n';
}

replay_summary replay_program_start(std::uint32_t seed, char answer,
                                    const std::string& report_file_name, std::ostream* trace) {
  std::istringstream input(std::string(1, answer) + "\n");
  std::ostringstream console;
  std::ostringstream errors;
  replay_observer observer(trace);
  replay_summary summary;
  summary.seed = seed;
  summary.answer = answer;
  summary.result =
      run_with_report_file(seed, report_file_name, {input, console, errors}, &observer);
  summary.solution = observer.solution();
  if (summary.solution) {
    const state_survey survey = survey_by_interpreter(summary.solution->chromosome);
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
  if (summary.quit()) {
    line << "quit at the solution question";
    if (summary.solution) {
      line << " after the solution found at " << solution_text(*summary.solution);
    }
    line << "; no success rate";
    return line.str();
  }
  line << "success rate " << success_rate_text(summary.result.success_count) << " ("
       << summary.result.success_count << " of " << summary.result.runs_completed << " runs); ";
  if (summary.solution) {
    line << "solution found at " << solution_text(*summary.solution);
  } else {
    line << "no solution found";
  }
  return line.str();
}

std::string summary_json(const replay_summary& summary) {
  nlohmann::ordered_json json;
  json["seed"] = summary.seed;
  json["answer"] = std::string(1, summary.answer);
  json["exit_code"] = summary.result.exit_code;
  json["quit"] = summary.quit();
  json["runs_completed"] = summary.result.runs_completed;
  if (summary.quit()) {
    json["successful_runs"] = nullptr;
    json["success_rate"] = nullptr;
  } else {
    json["successful_runs"] = summary.result.success_count;
    json["success_rate"] = summary.result.success_count * 0.01;
  }
  if (summary.solution) {
    const solution_pass& solution = *summary.solution;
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
