/*
 * Turns options into a plan, a plan into JSON and back, and start numbers into a point and a seed
 * and back. make_plan lays the values of each grid point over the base settings, checks the
 * result, and then works out which settings need a column. from_json builds the same structure
 * from a record and refuses one that breaks the rules the other methods lean on: varied names are
 * among the columns, and a point has one value per column. The shard functions at the end split
 * the same numbering among several processes.
 */
#include "tools/lab/study_plan.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <variant>

#include "tools/lab/arguments.hpp"
#include "tools/lab/quoting.hpp"
#include "tools/lab/settings_file.hpp"

namespace stackgep::lab {

namespace {

// Shards beyond this many are refused as a likely slip.
constexpr std::int64_t most_shards = 1000000;

bool read_count(std::string_view text, std::int64_t& value) noexcept {
  // Seven digits are enough for most_shards and cannot overflow the value. Signs and spaces are
  // refused as non-digits below; after such a refusal value may hold the digits read so far.
  if (text.empty() || text.size() > 7) {
    return false;
  }
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::int64_t study_plan::start_count() const noexcept {
  return static_cast<std::int64_t>(points.size()) * seeds.size();
}

study_plan::start_id study_plan::start_at(std::int64_t index) const noexcept {
  // The seeds of a point lie side by side. With 5 seeds, start 7 is point 7 / 5 = 1 and seed place
  // 7 % 5 = 2. The index must lie in 0..start_count() - 1.
  const std::int64_t per_point = seeds.size();
  return {static_cast<int>(index / per_point), seeds.seed_at(index % per_point)};
}

std::optional<std::int64_t> study_plan::index_of(int point, std::uint32_t seed) const noexcept {
  const std::optional<std::int64_t> at = seeds.index_of(seed);
  if (!at || point < 0 || point >= static_cast<int>(points.size())) {
    return std::nullopt;
  }
  // The inverse of start_at: with 5 seeds, point 1 and seed place 2 give 1 * 5 + 2 = 7.
  return point * seeds.size() + *at;
}

experiment study_plan::experiment_of(int point) const {
  return experiment(settings_from_json(points[static_cast<std::size_t>(point)].settings));
}

std::optional<int> study_plan::point_of(const nlohmann::ordered_json& settings) const {
  for (std::size_t p = 0; p < points.size(); ++p) {
    // ordered_json compares objects with their key order, so equal settings written in another
    // order do not match. The first matching point is taken.
    if (points[p].settings == settings) {
      return static_cast<int>(p);
    }
  }
  return std::nullopt;
}

std::vector<std::string> study_plan::varied_values(int point) const {
  std::vector<std::string> values;
  const study_point& at = points[static_cast<std::size_t>(point)];
  for (const std::string& name : varied) {
    // The result of find is used unchecked: a varied name must be among the columns, which
    // from_json enforces for plans read from records.
    const auto column = std::find(columns.begin(), columns.end(), name);
    values.push_back(at.column_values[static_cast<std::size_t>(column - columns.begin())]);
  }
  return values;
}

std::string study_plan::point_label(int point) const {
  std::string label;
  const study_point& at = points[static_cast<std::size_t>(point)];
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // With varied settings the label leaves out columns that are merely given, since those do not
    // tell the points apart.
    if (!varied.empty() && std::find(varied.begin(), varied.end(), columns[c]) == varied.end()) {
      continue;
    }
    label += (label.empty() ? "" : ", ") + columns[c] + "=" + at.column_values[c];
  }
  return label;
}

nlohmann::ordered_json study_plan::to_json() const {
  // ordered_json keeps the order of insertion, so the order of these assignments is part of the
  // record's text.
  nlohmann::ordered_json json;
  json["command"] = command;
  json["seeds"] = seeds.text();
  json["evaluation"] = evaluation_name(evaluation);
  json["varied"] = varied;
  json["columns"] = columns;
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const study_point& point : points) {
    all.push_back({{"settings", point.settings}, {"column_values", point.column_values}});
  }
  json["points"] = std::move(all);
  json["generation_table"] = generation_table;
  return json;
}

study_plan study_plan::from_json(const nlohmann::ordered_json& json) {
  // JSON errors and usage errors both leave as std::invalid_argument, so a caller has one type to
  // catch for a bad record.
  try {
    study_plan plan;
    plan.command = json.at("command").get<std::string>();
    if (plan.command != "study" && plan.command != "sweep") {
      throw std::invalid_argument("an unknown command");
    }
    plan.seeds = seed_list::parse(json.at("seeds").get<std::string>(), "seeds");
    plan.evaluation = parse_evaluation(json.at("evaluation").get<std::string>());
    plan.varied = json.at("varied").get<std::vector<std::string>>();
    plan.columns = json.at("columns").get<std::vector<std::string>>();
    for (const std::string& name : plan.varied) {
      if (std::find(plan.columns.begin(), plan.columns.end(), name) == plan.columns.end()) {
        throw std::invalid_argument("a varied setting without its column");
      }
    }
    // A new plan already holds one default point, which must go before the recorded ones are
    // added.
    plan.points.clear();
    for (const auto& point : json.at("points")) {
      study_point p;
      p.settings = point.at("settings");
      p.column_values = point.at("column_values").get<std::vector<std::string>>();
      // column_values is read by column number in point_label and varied_values, so its length has
      // to match.
      if (!p.settings.is_object() || p.column_values.size() != plan.columns.size()) {
        throw std::invalid_argument("a point that does not fit the columns");
      }
      // Settings that are no values, or cannot run, are refused here.
      (void)experiment(settings_from_json(p.settings));
      plan.points.push_back(std::move(p));
    }
    if (plan.points.empty()) {
      throw std::invalid_argument("no points");
    }
    plan.generation_table = json.at("generation_table").get<bool>();
    return plan;
  } catch (const nlohmann::json::exception& error) {
    throw std::invalid_argument(error.what());
  } catch (const usage_error& error) {
    throw std::invalid_argument(error.what());
  }
}

setting_kind kind_of_setting(std::string_view name) {
  const setting_row* row = find_setting(name);
  if (row == nullptr) {
    return {};
  }
  // The first value says that the name is known, the second that the setting holds a list of
  // integers.
  return {true, std::holds_alternative<std::vector<int> experiment_settings::*>(row->value)};
}

study_plan make_plan(std::string command, seed_list seeds, const experiment_settings& base,
                     const std::vector<varied_setting>& varied, bool zip,
                     evaluation_mode evaluation) {
  study_plan plan;
  plan.command = std::move(command);
  plan.seeds = std::move(seeds);
  plan.evaluation = evaluation;
  for (const varied_setting& v : varied) {
    plan.varied.push_back(v.name);
  }
  const std::vector<std::vector<std::pair<std::string, std::string>>> grid =
      grid_points(varied, zip);
  // Kept parallel to plan.points, because the column values below are read from the experiments
  // and not from the given settings.
  std::vector<experiment> experiments;
  plan.points.clear();
  for (const auto& values : grid) {
    // Each point starts from the base again, so no value of one point carries over to the next.
    experiment_settings settings = base;
    std::string where;
    for (const auto& [name, value] : values) {
      where += (where.empty() ? "" : " ") + name + "=" + value;
      set_from_text(settings, "--vary", name, value);
    }
    // Values that are fine one by one may not run together, so the check waits until all of the
    // point's values are set. The message names the point, as in "population=10 head=5".
    if (const std::optional<std::string> problem = settings_problem(settings)) {
      throw usage_error(varied.empty() ? *problem : "--vary: at " + where + ": " + *problem);
    }
    experiments.emplace_back(settings);
    study_point point;
    point.settings = given_settings_json(settings);
    plan.points.push_back(std::move(point));
  }
  // A column for every setting varied or given anywhere, in the settings
  // file's order.
  for (const setting_row& row : setting_rows()) {
    const std::string name(row.name);
    bool column = std::find(plan.varied.begin(), plan.varied.end(), name) != plan.varied.end();
    for (const study_point& point : plan.points) {
      // One point that carries the setting is enough to give it a column in the whole plan.
      column = column || point.settings.contains(name);
    }
    if (column) {
      plan.columns.push_back(name);
      // Every point gets its value in the same round, which keeps column_values in step with
      // columns.
      for (std::size_t p = 0; p < plan.points.size(); ++p) {
        plan.points[p].column_values.push_back(setting_value_text(experiments[p], row));
      }
    }
  }
  return plan;
}

std::int64_t shard_choice::share_of(std::int64_t total) const noexcept {
  const std::int64_t first = number - 1;
  // Rounds up the starts left from the shard's first one on. Of 10 starts in 4 shards, shard 2
  // gets (10 - 1 + 3) / 4 = 3, numbers 1, 5 and 9, and shard 3 gets 11 / 4 = 2, numbers 2 and 6.
  return total > first ? (total - first + count - 1) / count : 0;
}

shard_choice parse_shard(std::string_view text, std::string_view option) {
  const std::size_t slash = text.find('/');
  shard_choice shard;
  // The missing slash is tested first, as the substr calls need a real position. In "1/2/3" the
  // second part is "2/3", which read_count refuses.
  if (slash == std::string_view::npos || !read_count(text.substr(0, slash), shard.number) ||
      !read_count(text.substr(slash + 1), shard.count) || shard.count < 1 ||
      shard.count > most_shards || shard.number < 1 || shard.number > shard.count) {
    throw usage_error(std::string(option) + ": expected K/N, shard K of N with 1 <= K <= N <= " +
                      std::to_string(most_shards) + ", got " + quoted_text(text));
  }
  return shard;
}

}  // namespace stackgep::lab
