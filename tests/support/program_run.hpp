// Runs whole program starts for tests: in a fresh temporary folder, with a
// fixed clock seed and typed input, capturing every byte written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "program/program.hpp"

namespace stackgep::testing {

struct captured_start {
  std::string console;
  std::string error;
  std::string report;  // the report file "report.txt" afterwards, empty when absent
  int exit_code = -1;
  program_result result;
};

// The word the recorded traces give a pass outcome: they were written before
// the program named its outcomes ("breed", "refill", "fresh" for bred,
// refilled, regenerated), and the recordings stay as they were made.
std::string_view recorded_outcome_word(pass_outcome outcome) noexcept;
// The same for an outcome given by the program's name for it.
std::string_view recorded_outcome_word(std::string_view name) noexcept;

// The trace line of one pass, in the format of the golden traces.
std::string trace_line(const pass_record& pass);

// Collects the trace lines of every pass.
class trace_recorder : public pass_observer {
 public:
  void on_pass(const pass_record& pass) override;
  [[nodiscard]] const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
};

// A folder of its own for one test, removed afterwards; the working folder is
// moved into it while it lives.
class scratch_folder {
 public:
  scratch_folder();
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
  [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Names of the files in the folder, sorted.
  [[nodiscard]] std::vector<std::string> listing() const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Runs a program start in the current folder and reads back "report.txt".
captured_start run_start(std::uint32_t seed, const std::string& input,
                         pass_observer* observer = nullptr,
                         evaluation_mode mode = evaluation_mode::tabled,
                         const experiment& e = classic_experiment());

std::string read_file(const std::filesystem::path& path);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// "" when equal; otherwise where the first difference lies, with context.
std::string first_difference(const std::string& expected, const std::string& actual);

}  // namespace stackgep::testing
