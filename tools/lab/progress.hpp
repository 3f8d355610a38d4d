// The progress of a long study on standard error: program starts done of all,
// time elapsed and an estimate of the time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace stackgep::lab {

// "0:07", "1:02:03", "3 days 4:05", "12.4 years": whole seconds, as long as
// they need to be.
[[nodiscard]] std::string duration_text(std::chrono::seconds duration);

// "program starts: 12 of 40, 0:06 elapsed, about 0:14 left"; the time left is
// the time per start so far times the starts left.
[[nodiscard]] std::string progress_text(std::int64_t done, std::int64_t total,
                                        std::chrono::steady_clock::duration elapsed);

// Keeps the line up to date: on a terminal redrawn in place a few times a
// second, elsewhere a line every ten seconds; the first and the last always.
class progress_line {
 public:
  progress_line(std::ostream& out, std::int64_t total, bool terminal);

  void update(std::int64_t done);
  // Ends the line on a terminal.
  void finish();

 private:
  void show(std::int64_t done);

  std::ostream& out_;
  std::int64_t total_;
  bool terminal_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point shown_;
  std::size_t shown_width_ = 0;
};

}  // namespace stackgep::lab
