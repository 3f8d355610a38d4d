/*
 * Turns the text of a sweep's varied settings into the list of points to run. Each text is first
 * split into a name and its values, with the separator chosen by the kind of the setting; the
 * parsed settings are then combined, either as a full product or value by value. Values stay text
 * throughout, so the checks for duplicates compare spelling: 1 and 01 are two different values.
 */
#include "tools/lab/sweep_grid.hpp"

#include <algorithm>

#include "tools/lab/arguments.hpp"
#include "tools/lab/quoting.hpp"

namespace stackgep::lab {

varied_setting parse_vary(std::string_view text, const setting_kinds& kinds) {
  // The first equals sign ends the name; a later one belongs to the values.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    throw usage_error(
        "--vary: expected NAME=V1,V2,... (names and values: stackgep-lab "
        "settings), got " +
        quoted_text(text));
  }
  varied_setting varied;
  varied.name = std::string(text.substr(0, equals));
  const setting_kind kind = kinds(varied.name);
  if (!kind.known) {
    throw usage_error("--vary: " + quoted_text(varied.name) +
                      " is not a setting (stackgep-lab settings lists them)");
  }
  // For a list setting 1,2/3,4 is two values, "1,2" and "3,4"; for another setting 1,2 is already
  // two.
  const char separator = kind.list ? '/' : ',';
  const std::string_view values = text.substr(equals + 1);
  for (std::size_t from = 0;;) {
    // When no separator is left, find returns npos and the minimum turns it into the end of the
    // text, which also ends the loop below.
    const std::size_t end = std::min(values.find(separator, from), values.size());
    const std::string value(values.substr(from, end - from));
    // This catches nothing after the equals sign, two separators in a row and a trailing one:
    // after "1,2," the search starts at the end and finds an empty value. A setting that is
    // returned therefore has at least one value.
    if (value.empty()) {
      throw usage_error("--vary: an empty value in " + quoted_text(text) +
                        (kind.list ? "; the lists of a list setting are separated by /"
                                   : "; values are separated by commas"));
    }
    varied.values.push_back(value);
    if (end == values.size()) {
      break;
    }
    from = end + 1;
  }
  return varied;
}

std::vector<std::vector<std::pair<std::string, std::string>>> grid_points(
    const std::vector<varied_setting>& varied, bool zip) {
  for (std::size_t i = 0; i < varied.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (varied[i].name == varied[j].name) {
        throw usage_error("--vary: " + varied[i].name +
                          " is varied twice; give all its values in one --vary");
      }
    }
  }
  std::vector<std::vector<std::pair<std::string, std::string>>> points;
  // Nothing varied is still one point, with no values of its own, rather than an empty grid.
  if (varied.empty()) {
    points.emplace_back();
    return points;
  }
  // Only the product refuses a repeated value, because there it must repeat whole points. Paired
  // lists may repeat one: 1,1 with 2,3 makes the distinct points (1, 2) and (1, 3).
  if (!zip) {
    for (const varied_setting& v : varied) {
      for (std::size_t k = 0; k < v.values.size(); ++k) {
        // The search covers just the values before k, so finding its end means that value k is
        // new.
        if (std::find(v.values.begin(), v.values.begin() + static_cast<std::ptrdiff_t>(k),
                      v.values[k]) != v.values.begin() + static_cast<std::ptrdiff_t>(k)) {
          throw usage_error("--vary: " + v.name + "=" + quoted_text(v.values[k]) +
                            " is given twice");
        }
      }
    }
  }
  if (zip) {
    for (const varied_setting& v : varied) {
      if (v.values.size() != varied[0].values.size()) {
        throw usage_error("--zip: " + v.name + " has " + std::to_string(v.values.size()) +
                          " values and " + varied[0].name + " " +
                          std::to_string(varied[0].values.size()) +
                          "; paired lists must be of one length");
      }
    }
    for (std::size_t k = 0; k < varied[0].values.size(); ++k) {
      std::vector<std::pair<std::string, std::string>> point;
      for (const varied_setting& v : varied) {
        point.emplace_back(v.name, v.values[k]);
      }
      // Here a duplicate is a point that agrees with an earlier one in every setting.
      if (std::find(points.begin(), points.end(), point) != points.end()) {
        std::string named;
        for (const auto& [name, value] : point) {
          named += (named.empty() ? "" : " ") + name + "=" + quoted_text(value);
        }
        throw usage_error("--zip: the point " + named + " is given twice");
      }
      points.push_back(std::move(point));
    }
    return points;
  }
  // The product, the last setting varying fastest.
  std::vector<std::size_t> at(varied.size(), 0);
  // The indices in at count like an odometer: for lists of 2 and 3 values they run 00, 01, 02, 10,
  // 11, 12. Each list must hold a value, since the first point reads index 0 of all of them.
  for (;;) {
    std::vector<std::pair<std::string, std::string>> point;
    for (std::size_t v = 0; v < varied.size(); ++v) {
      point.emplace_back(varied[v].name, varied[v].values[at[v]]);
    }
    points.push_back(std::move(point));
    std::size_t v = varied.size();
    while (v > 0) {
      --v;
      // A setting that still has values stops the carry; otherwise it goes back to its first value
      // and the setting before it advances.
      if (++at[v] < varied[v].values.size()) {
        break;
      }
      at[v] = 0;
      // A carry out of the first setting means that every combination has been made.
      if (v == 0) {
        return points;
      }
    }
  }
}

}  // namespace stackgep::lab
