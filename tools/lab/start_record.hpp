// Records of program starts: one JSON line per finished start, with the plan
// of its study, the settings of its point, its seed and everything the tables
// and the summary take from it, so that records alone rebuild every output.
// A records file is appended to line by line, each line in one write, and an
// interruption waits for a line being written, so a line is whole or absent;
// only a crash of the machine can leave a last line cut short, which readers
// pass over and tell.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lab/output_file.hpp"
#include "tools/lab/study.hpp"
#include "tools/lab/study_plan.hpp"

namespace stackgep::lab {

// The line of one start, ended by a line feed; `plan_text` is the plan's
// JSON as plan.to_json().dump() gives it.
[[nodiscard]] std::string record_line(const study_plan& plan, const std::string& plan_text,
                                      int point, const start_outcome& outcome);

// What one record says; throws std::invalid_argument for a line that is no
// record of this tool.
struct parsed_record {
  nlohmann::ordered_json plan;
  nlohmann::ordered_json settings;
  start_outcome outcome;
};
[[nodiscard]] parsed_record parse_record(std::string_view line);

// The records of a plan's starts, found in one or more files: where each
// start's line is, read when it is needed.
class record_store {
 public:
  // With a plan: records of another plan are refused. Without one, the
  // first record's plan is taken.
  explicit record_store(std::optional<study_plan> plan = std::nullopt);

  // Reads the lines of `path` (shown in messages as `shown`). Throws
  // usage_error for a line that is no record, or a record of another plan
  // or of a start outside it; io_error when the file cannot be read. A start
  // recorded twice must be recorded alike. A last line without its line feed
  // is passed over and counted in torn_lines.
  void scan(const std::string& path, const std::string& shown);

  [[nodiscard]] const std::optional<study_plan>& plan() const noexcept { return plan_; }
  [[nodiscard]] bool holds(std::int64_t index) const noexcept {
    return places_.find(index) != places_.end();
  }
  [[nodiscard]] std::int64_t size() const noexcept {
    return static_cast<std::int64_t>(places_.size());
  }
  // The files that ended in a line cut short, by their shown names.
  [[nodiscard]] const std::vector<std::string>& torn_lines() const noexcept { return torn_; }

  // The recorded outcome of start `index`; throws io_error when its file
  // can no longer be read as it was.
  [[nodiscard]] start_outcome load(std::int64_t index) const;

 private:
  struct place {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };
  [[nodiscard]] std::string read_line(const place& at) const;

  std::optional<study_plan> plan_;
  std::string plan_text_;
  std::vector<std::string> paths_;
  std::vector<std::string> shown_;
  std::map<std::int64_t, place> places_;
  std::vector<std::string> torn_;
};

// A records file, appended to: a regular file is opened for appending (made
// when missing), anything else (standard output, a FIFO, a device) written
// as it is.
class record_writer {
 public:
  // A regular file that ends in a line cut short loses that piece first, so
  // the next record starts a line of its own; `torn` tells whether it did.
  record_writer(const output_target& target, std::ostream& standard_output, bool& torn);
  ~record_writer();
  record_writer(const record_writer&) = delete;
  record_writer& operator=(const record_writer&) = delete;

  // Writes one whole line, safe to call from several threads. A write that
  // fails leaves the file as it was before the line, and throws io_error.
  void append(std::string_view line);

 private:
  output_target target_;
  std::ostream* standard_output_ = nullptr;
  int descriptor_ = -1;
  std::mutex mutex_;
};

}  // namespace stackgep::lab
