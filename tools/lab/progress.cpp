/*
 * Turns counts of finished work and a steady clock into short status text and writes it to a
 * stream. The constructor shows the starting line, update decides whether enough time has passed,
 * and show asks progress_text for the words, which in turn uses duration_text for both times. The
 * time of the last line and its width carry over between calls, so a redraw can be spaced out and
 * cover what it replaces.
 */
#include "tools/lab/progress.hpp"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace stackgep::lab {

namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

constexpr auto terminal_interval = std::chrono::milliseconds(250);
constexpr auto log_interval = std::chrono::seconds(10);
constexpr std::int64_t seconds_per_day = 86400;
constexpr double days_per_year = 365.25;

std::string two_digits(std::int64_t value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

// A negative duration counts as zero. Each unit is cut down, not rounded: 273900 seconds give 3
// days, 76 % 24 = 4 hours and 4565 % 60 = 5 minutes, so "3 days 4:05". The switch to years needs
// 366 whole days.
std::string duration_text(seconds duration) {
  const std::int64_t total = std::max<std::int64_t>(0, duration.count());
  const std::int64_t days = total / seconds_per_day;
  if (static_cast<double>(days) >= days_per_year) {
    std::ostringstream years;
    years << std::fixed << std::setprecision(1)
          << static_cast<double>(total) / (days_per_year * seconds_per_day) << " years";
    return years.str();
  }
  const std::int64_t hours = total / 3600 % 24;
  const std::int64_t minutes = total / 60 % 60;
  if (days > 0) {
    return std::to_string(days) + (days == 1 ? " day " : " days ") + std::to_string(hours) + ":" +
           two_digits(minutes);
  }
  const std::string seconds_part = two_digits(total % 60);
  if (hours > 0) {
    return std::to_string(hours) + ":" + two_digits(minutes) + ":" + seconds_part;
  }
  return std::to_string(minutes) + ":" + seconds_part;
}

std::string progress_text(std::int64_t done, std::int64_t total, steady_clock::duration elapsed) {
  const double elapsed_seconds = std::chrono::duration<double>(elapsed).count();
  std::string text = "program starts: " + std::to_string(done) + " of " + std::to_string(total) +
                     ", " + duration_text(std::chrono::duration_cast<seconds>(elapsed)) +
                     " elapsed";
  // Testing this first also covers a total of zero, and the next test keeps zero out of the
  // division below.
  if (done >= total) {
    return text;
  }
  if (done == 0) {
    return text + ", time left not known yet";
  }
  // Fractions of a second count here, though the elapsed text drops them: 6 seconds for 12 of 40
  // give 0.5 * 28 = 14 seconds left.
  const double left =
      elapsed_seconds / static_cast<double>(done) * static_cast<double>(total - done);
  return text + ", about " + duration_text(seconds(std::llround(left))) + " left";
}

progress_line::progress_line(std::ostream& out, std::int64_t total, bool terminal)
    : out_(out), total_(total), terminal_(terminal), started_(steady_clock::now()) {
  show(0);
}

void progress_line::update(std::int64_t done) {
  const auto now = steady_clock::now();
  // The final count skips the wait, so the last line shows even right after another.
  if (done >= total_ || now - shown_ >= (terminal_ ? terminal_interval : log_interval)) {
    show(done);
  }
}

void progress_line::finish() {
  // Lines off a terminal already end in a newline.
  if (terminal_) {
    out_ << '\n' << std::flush;
  }
}

void progress_line::show(std::int64_t done) {
  shown_ = steady_clock::now();
  const std::string text = progress_text(done, total_, shown_ - started_);
  if (terminal_) {
    // Blanks over what a longer line before left.
    const std::size_t width = text.size();
    out_ << '\r' << text << std::string(shown_width_ > width ? shown_width_ - width : 0, ' ');
    shown_width_ = width;
  } else {
    out_ << text << '\n';
  }
  out_ << std::flush;
}

}  // namespace stackgep::lab
