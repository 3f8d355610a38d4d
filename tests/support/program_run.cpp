/*
 * Starts the program in the current folder with string streams in place of its console and hands
 * back what it wrote, the report included. Pass records become trace lines through the recorder,
 * so that a test can hold a run against a recording, and first_difference tells where two texts
 * part. While a scratch_folder lives, the working folder of the whole process is inside it, which
 * is why run_start can read "report.txt" by its bare name.
 */
#include "support/program_run.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace stackgep::testing {

std::string_view recorded_outcome_word(pass_outcome outcome) noexcept {
  switch (outcome) {
    case pass_outcome::bred:
      return "breed";
    case pass_outcome::refilled:
      return "refill";
    case pass_outcome::regenerated:
      return "fresh";
    case pass_outcome::extinct:
    case pass_outcome::quit:
      break;
  }
  return outcome_name(outcome);
}

std::string_view recorded_outcome_word(std::string_view name) noexcept {
  for (const pass_outcome_row& row : pass_outcomes) {
    if (outcome_name(row.outcome) == name) {
      return recorded_outcome_word(row.outcome);
    }
  }
  // An unknown name comes back as the caller's own view, so the result must not outlive that text.
  return name;
}

std::string trace_line(const pass_record& pass) {
  std::ostringstream line;
  line << pass.run_index << ' ' << pass.generation_index << ' ';
  for (std::size_t k = 0; k < pass.scores.fitness_values.size(); ++k) {
    // The cast drops a fraction: 29.9 would be written as 29.
    line << (k > 0 ? "," : "") << static_cast<int>(pass.scores.fitness_values[k]);
  }
  line << ' ' << pass.scores.best_index << ' ';
  // Taking the code as an int prints a number even where the stored type is a character type.
  for (const int code : pass.population.codes()) {
    line << code;
  }
  line << ' ' << recorded_outcome_word(pass.outcome) << ' ';
  for (const world& w : pass.cases) {
    line << std::string(w.stack.begin(), w.stack.end());
  }
  line << ' ' << pass.random_state << '\n';
  return line.str();
}

void trace_recorder::on_pass(const pass_record& pass) {
  text_ += trace_line(pass);
}

scratch_folder::scratch_folder() : previous_(std::filesystem::current_path()) {
  std::random_device entropy;
  path_ = std::filesystem::temp_directory_path() /
          ("stackgep-test-" + std::to_string(entropy()) + std::to_string(entropy()));
  // An existing folder of this name would be taken over without an error; the two random numbers
  // keep tests apart.
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

scratch_folder::~scratch_folder() {
  std::error_code ignored;
  // Leave the folder before removing it. The error codes keep the destructor from throwing.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> scratch_folder::listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened reads as "".
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

captured_start run_start(std::uint32_t seed, const std::string& input, pass_observer* observer,
                         evaluation_mode mode, const experiment& e) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  captured_start start;
  start.result = run_program(seed, {in, out, err}, observer, mode, e);
  start.exit_code = start.result.exit_code;
  start.console = out.str();
  start.error = err.str();
  start.report = read_file("report.txt");
  return start;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // "a\nb" and "a\nb\n" both give two lines.
    lines.push_back(line);
  }
  return lines;
}

std::string first_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) {
    return "";
  }
  std::size_t at = 0;
  // If one text begins with the other, this stops at the end of the shorter.
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
    ++at;
  }
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + at, '\n'));
  // With the difference at byte 100, the excerpts show bytes 60 to 179.
  const std::size_t from = at < 40 ? 0 : at - 40;
  std::ostringstream message;
  message << "first difference at byte " << at << " (line " << line << "); expected "
          << expected.size() << " bytes, got " << actual.size() << "\n  expected: ..."
          << expected.substr(from, 120) << "\n  actual:   ..."
          << actual.substr(std::min(from, actual.size()), 120);
  return message.str();
}

}  // namespace stackgep::testing
