// The clock seeds of a study: single seeds and ranges, "1-100,500,900-950",
// taken in ascending order, each at most once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stackgep::lab {

class seed_list {
 public:
  // Seeds first..last, both included.
  struct range {
    std::uint32_t first = 0;
    std::uint32_t last = 0;

    friend bool operator==(const range&, const range&) = default;
  };

  seed_list() = default;
  // One range; first <= last.
  seed_list(std::uint32_t first, std::uint32_t last) : ranges_{{first, last}} {}

  // Items separated by commas, each a seed "A" or a range "A-B" with A <= B,
  // seeds 0..4294967295 in decimal digits. A seed given twice (in two items
  // or ranges that overlap) is refused: a study's starts are told apart by
  // their seeds. Throws usage_error naming `option`.
  [[nodiscard]] static seed_list parse(std::string_view text, std::string_view option);

  [[nodiscard]] std::int64_t size() const noexcept;
  // The seed at `index` in ascending order, 0 <= index < size().
  [[nodiscard]] std::uint32_t seed_at(std::int64_t index) const noexcept;
  // Where `seed` stands in ascending order; none when it is not in the list.
  [[nodiscard]] std::optional<std::int64_t> index_of(std::uint32_t seed) const noexcept;

  // Ascending, disjoint and not adjacent: neighbouring ranges are joined.
  [[nodiscard]] const std::vector<range>& ranges() const noexcept { return ranges_; }

  // The list in its shortest form: "1-100,500,900-950"; equal lists have
  // equal texts however they were written.
  [[nodiscard]] std::string text() const;

  // For titles and summaries: "clock seed 7", "clock seeds 1-20",
  // "clock seeds 1-100,500 (101 seeds)"; a long list by its count and ends,
  // "200 clock seeds from 0 to 4286488556".
  [[nodiscard]] std::string description() const;

  friend bool operator==(const seed_list&, const seed_list&) = default;

 private:
  std::vector<range> ranges_;
};

}  // namespace stackgep::lab
