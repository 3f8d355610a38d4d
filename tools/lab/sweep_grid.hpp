// The grid of a sweep: the values each varied setting takes, and the points
// they make, every combination (the product, the first setting varying
// slowest) or the lists paired value by value (--zip).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stackgep::lab {

// One --vary NAME=V1,V2,...: a setting and its values, as written.
struct varied_setting {
  std::string name;
  std::vector<std::string> values;
};

// What a sweep knows of a setting's name: whether there is one, and whether
// its value is a list (whose values in --vary are then separated by "/",
// since a list is written with commas).
struct setting_kind {
  bool known = false;
  bool list = false;
};
using setting_kinds = std::function<setting_kind(std::string_view name)>;

// Reads one --vary. Throws usage_error for an unknown name or an empty value.
[[nodiscard]] varied_setting parse_vary(std::string_view text, const setting_kinds& kinds);

// The points of the grid, each a value for every varied setting in the order
// given. Throws usage_error for a setting varied twice, a value given twice
// in a list of the product, a point given twice or lists of unequal length
// with `zip`.
[[nodiscard]] std::vector<std::vector<std::pair<std::string, std::string>>> grid_points(
    const std::vector<varied_setting>& varied, bool zip);

}  // namespace stackgep::lab
