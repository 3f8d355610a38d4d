/*
 * Reads experiment settings from a file, from options or from JSON, and writes them back in those
 * forms. All input goes through set_setting() as text, and the writers loop over setting_rows(),
 * so a new row reaches both sides without a list of names here. Text input reports mistakes as
 * usage_error, while JSON input throws std::invalid_argument. Settings are first collected one by
 * one; experiment_from() then checks them together before it builds the experiment.
 */
#include "tools/lab/settings_file.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "tools/lab/arguments.hpp"
#include "tools/lab/output_file.hpp"
#include "tools/lab/quoting.hpp"

namespace stackgep::lab {

namespace {

// Returns a view into the caller's text, which must outlive it. A carriage return counts as blank,
// so files with CRLF line ends read the same as others; a text of blanks alone becomes empty.
std::string_view trimmed(std::string_view text) noexcept {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string setting_names() {
  std::string names;
  for (const setting_row& row : setting_rows()) {
    names += (names.empty() ? "" : ", ") + std::string(row.name);
  }
  return names;
}

// Sets one setting, `where` naming the argument or line it came from.
void apply(experiment_settings& settings, std::string_view where, std::string_view name,
           std::string_view value) {
  switch (set_setting(settings, name, value)) {
    case setting_text::read:
      return;
    case setting_text::unknown_name:
      throw usage_error(std::string(where) + ": unknown setting " + quoted_text(name) +
                        "; expected one of " + setting_names());
    case setting_text::not_a_value: {
      // The lookup cannot come back empty here, because set_setting() has already recognised the
      // name and refused just the value.
      const setting_row& row = *find_setting(name);
      // The type of member pointer that the row holds tells a list setting from a single number.
      const bool list = std::holds_alternative<std::vector<int> experiment_settings::*>(row.value);
      throw usage_error(std::string(where) + ": " + std::string(name) + ": expected " +
                        (list ? "whole numbers separated by commas, " : "a whole number, ") +
                        std::string(row.accepts) + ", got " + quoted_text(trimmed(value)));
    }
  }
}

void read_settings_file(experiment_settings& settings, const std::string& file_name) {
  std::ifstream file(file_name, std::ios::binary);
  if (!file) {
    throw usage_error("--settings: cannot read " + quoted_text(file_name) + ": " +
                      std::strerror(errno));
  }
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    const std::string where =
        "--settings " + quoted_text(file_name) + " line " + std::to_string(number);
    std::string_view content(line);
    // The comment is cut off before trimming, so blanks in front of "#" go too and a line with
    // nothing but a comment counts as empty. Without a "#" find() gives npos and substr() keeps
    // the whole line.
    content = trimmed(content.substr(0, content.find('#')));
    if (content.empty()) {
      continue;
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      throw usage_error(where + ": expected \"name = value\", got " + quoted_text(content));
    }
    // The split is at the first "="; any further one stays in the value and is left to
    // set_setting() to judge.
    apply(settings, where, trimmed(content.substr(0, equals)), content.substr(equals + 1));
  }
  // getline() stops in the same way at the end of the file and at a failed read; bad() singles out
  // the failure, so a partly read file is not taken for a complete one.
  if (file.bad()) {
    throw io_error("--settings: reading " + quoted_text(file_name) +
                   " failed: " + std::strerror(errno));
  }
}

}  // namespace

experiment_settings read_settings(const std::optional<std::string>& settings_file,
                                  const std::vector<std::string>& set_options) {
  experiment_settings settings;
  // The file is applied before the options, so a setting given in both ends with the option's
  // value.
  if (settings_file) {
    read_settings_file(settings, *settings_file);
  }
  for (const std::string& option : set_options) {
    const std::size_t equals = option.find('=');
    if (equals == std::string::npos) {
      throw usage_error("--set: expected NAME=VALUE, got " + quoted_text(option));
    }
    apply(settings, "--set", trimmed(std::string_view(option).substr(0, equals)),
          std::string_view(option).substr(equals + 1));
  }
  return settings;
}

experiment experiment_from(const std::optional<std::string>& settings_file,
                           const std::vector<std::string>& set_options) {
  const experiment_settings settings = read_settings(settings_file, set_options);
  // Checked after all settings are in, so a combination is judged by its final values and not by
  // the order in which they were given.
  if (const std::optional<std::string> problem = settings_problem(settings)) {
    throw usage_error(*problem);
  }
  return experiment(settings);
}

void set_from_text(experiment_settings& settings, std::string_view where, std::string_view name,
                   std::string_view value) {
  apply(settings, where, name, value);
}

// Writes the settings that differ from a default experiment_settings, so one that was given its
// default value explicitly is left out. settings_from_json() starts from the same defaults and
// fills such gaps.
nlohmann::ordered_json given_settings_json(const experiment_settings& settings) {
  static const experiment_settings defaults;
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const setting_row& row : setting_rows()) {
    std::visit(
        [&](auto field) {
          const auto& value = settings.*field;
          using field_type = std::remove_cvref_t<decltype(value)>;
          if (value == defaults.*field) {
            return;
          }
          if constexpr (std::is_same_v<field_type, std::optional<int>>) {
            // Reached when the optional differs from its default. With an empty default that means
            // it holds a number, which the dereference needs.
            json[std::string(row.name)] = *value;
          } else {
            json[std::string(row.name)] = value;
          }
        },
        row.value);
  }
  return json;
}

experiment_settings settings_from_json(const nlohmann::ordered_json& json) {
  if (!json.is_object()) {
    throw std::invalid_argument("settings are an object of names and values");
  }
  experiment_settings settings;
  for (const auto& [name, value] : json.items()) {
    // Values are turned back into the text form that set_setting() reads, so JSON meets the same
    // checks as a file or an option. The array [3,5,8] becomes "3,5,8".
    std::string text;
    if (value.is_number_integer()) {
      text = std::to_string(value.get<std::int64_t>());
    } else if (value.is_array()) {
      for (const auto& item : value) {
        if (!item.is_number_integer()) {
          throw std::invalid_argument("setting " + name + ": a list of whole numbers expected");
        }
        if (!text.empty()) {
          text += ',';
        }
        text += std::to_string(item.get<std::int64_t>());
      }
    } else {
      throw std::invalid_argument("setting " + name + ": a whole number or a list expected");
    }
    // The settings are a local object, so a refused entry throws before the caller gets a partly
    // filled result.
    if (set_setting(settings, name, text) != setting_text::read) {
      throw std::invalid_argument("setting " + name + ": unknown, or " + text +
                                  " is no value of it");
    }
  }
  return settings;
}

std::string settings_file_text(const experiment& e) {
  std::ostringstream text;
  text << "# stackgep experiment settings" << (e.is_classic() ? ": the classic experiment" : "")
       << ".\n"
       << "# Lines are \"name = value\"; \"#\" begins a comment. A setting left out keeps its\n"
       << "# default; one whose default follows from others is shown commented out with\n"
       << "# the value that follows, and follows them until it is set.\n"
       << "# Use: stackgep-lab study --settings FILE (--set NAME=VALUE wins over the file).\n";
  const experiment_settings& given = e.settings;
  for (const setting_row& row : setting_rows()) {
    text << "\n# " << row.meaning << "\n# Accepts " << row.accepts << ".";
    if (!row.follows.empty()) {
      text << " Default: " << row.follows << ".";
    }
    // True for an optional setting that holds no value. Its line is then commented out, so reading
    // the file back leaves it unset and its value is derived again instead of being fixed at
    // today's number.
    const bool follows = std::visit(
        [&given](auto field) {
          using field_type = std::remove_cvref_t<decltype(given.*field)>;
          if constexpr (std::is_same_v<field_type, std::optional<int>>) {
            return !(given.*field).has_value();
          } else {
            return false;
          }
        },
        row.value);
    text << "\n"
         << (follows ? "# " : "") << row.name << " = " << setting_value_text(e, row) << "\n";
  }
  return text.str();
}

std::string settings_summary(const experiment& e) {
  const std::string differing = differing_settings(e);
  return differing.empty() ? "classic" : differing;
}

// Writes every setting with the value in force, including defaults and derived ones, where
// given_settings_json() leaves out what was not changed.
nlohmann::ordered_json settings_json(const experiment& e) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const setting_row& row : setting_rows()) {
    const std::string value = setting_value_text(e, row);
    if (std::holds_alternative<std::vector<int> experiment_settings::*>(row.value)) {
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      // The text form of a list is split at its commas to give numbers in the JSON: "3,5,8"
      // becomes [3,5,8].
      std::istringstream items(value);
      for (std::string item; std::getline(items, item, ',');) {
        list.push_back(std::stoi(item));
      }
      json[std::string(row.name)] = list;
    } else {
      json[std::string(row.name)] = std::stoi(value);
    }
  }
  return json;
}

std::string_view evaluation_name(evaluation_mode mode) noexcept {
  return mode == evaluation_mode::exact ? "exact" : "tabled";
}

// Accepts exactly the two names that evaluation_name() returns, in lower case and without
// surrounding blanks, so a written name reads back as the same mode.
evaluation_mode parse_evaluation(std::string_view text) {
  if (text == "exact") {
    return evaluation_mode::exact;
  }
  if (text == "tabled") {
    return evaluation_mode::tabled;
  }
  throw usage_error("--evaluation: expected exact or tabled, got " + quoted_text(text));
}

}  // namespace stackgep::lab
