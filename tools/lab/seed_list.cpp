/*
 * Parses, stores and looks up sets of clock seeds as ranges, so a large set costs no more than its
 * number of ranges. parse() reads the items, sorts them, refuses overlaps and joins neighbours.
 * The lookups and texts walk the resulting ranges_ from front to back and rely on that order.
 * Counts and positions are 64-bit, because the full set of seeds is one larger than 32 bits can
 * count.
 */
#include "tools/lab/seed_list.hpp"

#include <algorithm>

#include "tools/lab/arguments.hpp"
#include "tools/lab/quoting.hpp"

namespace stackgep::lab {

namespace {

// A description longer than this gives the count and the ends instead.
constexpr std::size_t longest_listed_description = 40;

std::string range_text(const seed_list::range& r) {
  return r.first == r.last ? std::to_string(r.first)
                           : std::to_string(r.first) + "-" + std::to_string(r.last);
}

// Both ends are widened before subtracting: 0-4294967295 has 4294967296 seeds, which would wrap to
// 0 in 32 bits.
std::int64_t range_size(const seed_list::range& r) noexcept {
  return std::int64_t{r.last} - std::int64_t{r.first} + 1;
}

}  // namespace

seed_list seed_list::parse(std::string_view text, std::string_view option) {
  const auto wrong = [&](std::string_view item, const std::string& why) {
    std::string message = std::string(option) + ": ";
    // Equal sizes mean the item is the whole text, which is then quoted once instead of twice.
    if (item.size() != text.size()) {
      message += quoted_text(item) + " in ";
    }
    return usage_error(message + quoted_text(text) + ": " + why);
  };
  const std::string expected =
      "expected clock seeds 0..4294967295 as seeds and ranges A-B separated by commas, e.g. "
      "1-100,500";
  std::vector<range> items;
  for (std::size_t from = 0;;) {
    // At the last item find() gives npos, and min() turns that into the end of the text. For "1,"
    // the second item is empty and starts at the very end, which substr() still allows.
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::string_view item = text.substr(from, comma - from);
    const std::size_t dash = item.find('-');
    range r;
    // A single seed is read into both ends and becomes a range of one.
    const bool read = dash == std::string_view::npos
                          ? read_clock_seed(item, r.first) && read_clock_seed(item, r.last)
                          : read_clock_seed(item.substr(0, dash), r.first) &&
                                read_clock_seed(item.substr(dash + 1), r.last);
    if (!read) {
      throw wrong(item, expected);
    }
    if (r.first > r.last) {
      throw wrong(item, "the range " + range_text(r) + " is empty; expected A-B with A <= B");
    }
    items.push_back(r);
    if (comma == text.size()) {
      break;
    }
    from = comma + 1;
  }
  // Once sorted by first seed, an item needs comparing with the last stored range alone.
  std::sort(items.begin(), items.end(),
            [](const range& a, const range& b) { return a.first < b.first; });
  seed_list list;
  for (const range& r : items) {
    if (!list.ranges_.empty()) {
      range& previous = list.ranges_.back();
      if (r.first <= previous.last) {
        throw usage_error(std::string(option) + ": seed " + std::to_string(r.first) +
                          " is given twice in " + quoted_text(text) +
                          "; each program start is named by its seed, so a seed may stand once");
      }
      // Items that touch are joined: "8,1-3,4" is stored as 1-4 and 8.
      if (std::uint64_t{previous.last} + 1 == r.first) {
        previous.last = r.last;
        continue;
      }
    }
    list.ranges_.push_back(r);
  }
  return list;
}

std::int64_t seed_list::size() const noexcept {
  std::int64_t total = 0;
  for (const range& r : ranges_) {
    total += range_size(r);
  }
  return total;
}

// Skips whole ranges by their size. In 1-4,8 index 4 passes the first range, becomes 0 and gives
// 8. Past the end the result is 0, which is also a valid seed, so callers must keep index below
// size().
std::uint32_t seed_list::seed_at(std::int64_t index) const noexcept {
  for (const range& r : ranges_) {
    if (index < range_size(r)) {
      return static_cast<std::uint32_t>(r.first + static_cast<std::uint64_t>(index));
    }
    index -= range_size(r);
  }
  return 0;
}

std::optional<std::int64_t> seed_list::index_of(std::uint32_t seed) const noexcept {
  std::int64_t before = 0;
  for (const range& r : ranges_) {
    // The ranges ascend, so a seed below this one lies in a gap and no later range can hold it.
    if (seed < r.first) {
      return std::nullopt;
    }
    if (seed <= r.last) {
      return before + (std::int64_t{seed} - std::int64_t{r.first});
    }
    before += range_size(r);
  }
  return std::nullopt;
}

std::string seed_list::text() const {
  std::string text;
  for (const range& r : ranges_) {
    if (!text.empty()) {
      text += ',';
    }
    text += range_text(r);
  }
  return text;
}

std::string seed_list::description() const {
  if (ranges_.empty()) {
    return "no clock seeds";
  }
  if (ranges_.size() == 1) {
    return (ranges_[0].first == ranges_[0].last ? "clock seed " : "clock seeds ") +
           range_text(ranges_[0]);
  }
  const std::string count = std::to_string(size()) + " seeds";
  const std::string listed = text();
  if (listed.size() <= longest_listed_description) {
    return "clock seeds " + listed + " (" + count + ")";
  }
  // As many ranges as seeds means that every range is a single seed, and the number of ranges
  // would add nothing.
  const bool singles = static_cast<std::int64_t>(ranges_.size()) == size();
  return std::to_string(size()) + " clock seeds" +
         (singles ? "" : " in " + std::to_string(ranges_.size()) + " ranges") + " from " +
         std::to_string(ranges_.front().first) + " to " + std::to_string(ranges_.back().last);
}

}  // namespace stackgep::lab
