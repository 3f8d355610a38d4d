// What a study or sweep runs: the settings of each point of its grid, the
// clock seeds every point is started with, and what its tables hold. Its
// program starts are numbered point by point, seeds ascending; that order is
// the order of every table and the key that records, resumed runs, shards and
// merges agree on.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/evaluator.hpp"
#include "settings/experiment.hpp"
#include "tools/lab/seed_list.hpp"
#include "tools/lab/sweep_grid.hpp"

namespace stackgep::lab {

// One point of the grid.
struct study_point {
  // The settings of the point as given (given_settings_json), as the records
  // carry them; an empty object stands for the classic experiment.
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  // The values of the plan's setting columns, as the tables write them: the
  // values of the point's experiment, those that follow from others included.
  std::vector<std::string> column_values;

  friend bool operator==(const study_point&, const study_point&) = default;
};

struct study_plan {
  std::string command = "study";  // "study" or "sweep"
  seed_list seeds;
  evaluation_mode evaluation = evaluation_mode::tabled;
  // The settings a sweep varies, in the order of its --vary options.
  std::vector<std::string> varied;
  // The settings that are varied or given other than their defaults at any
  // point: a column each, before the seed, in every table, in the order of
  // the settings file.
  std::vector<std::string> columns;
  std::vector<study_point> points{study_point{}};
  // Whether the starts keep the statistics of every pass for the generation
  // table.
  bool generation_table = true;

  struct start_id {
    int point = 0;
    std::uint32_t seed = 0;
  };

  [[nodiscard]] std::int64_t start_count() const noexcept;
  [[nodiscard]] start_id start_at(std::int64_t index) const noexcept;
  [[nodiscard]] std::optional<std::int64_t> index_of(int point, std::uint32_t seed) const noexcept;
  // The experiment of a point; throws std::invalid_argument when its
  // settings cannot run.
  [[nodiscard]] experiment experiment_of(int point) const;
  // The point whose settings these are, if any.
  [[nodiscard]] std::optional<int> point_of(const nlohmann::ordered_json& settings) const;

  // "population=10, head=5": the point's values of the varied settings by
  // name, or of every column when none is varied; empty without columns.
  [[nodiscard]] std::string point_label(int point) const;
  // The point's values of the varied settings, in the order of `varied`.
  [[nodiscard]] std::vector<std::string> varied_values(int point) const;

  // The plan as every record carries it: equal plans give equal text.
  [[nodiscard]] nlohmann::ordered_json to_json() const;
  // Throws std::invalid_argument for what is no plan.
  [[nodiscard]] static study_plan from_json(const nlohmann::ordered_json& json);

  friend bool operator==(const study_plan&, const study_plan&) = default;
};

// The plan of a study (no varied settings) or a sweep: the `base` settings
// at every point, and each point of the grid of `varied` set over them. Throws
// usage_error, naming the setting, for a varied value that is no value of its
// setting or for settings that cannot run together.
[[nodiscard]] study_plan make_plan(std::string command, seed_list seeds,
                                   const experiment_settings& base,
                                   const std::vector<varied_setting>& varied, bool zip,
                                   evaluation_mode evaluation);

// What a sweep knows of the settings' names, for parse_vary.
[[nodiscard]] setting_kind kind_of_setting(std::string_view name);

// A share of a plan's starts: shard K of N takes the starts numbered
// K - 1, K - 1 + N, K - 1 + 2N, ...
struct shard_choice {
  std::int64_t number = 1;  // K, 1..N
  std::int64_t count = 1;   // N

  [[nodiscard]] bool whole() const noexcept { return count == 1; }
  // The starts of a plan of `total` starts that fall to this shard.
  [[nodiscard]] std::int64_t share_of(std::int64_t total) const noexcept;
  [[nodiscard]] std::string text() const {
    return std::to_string(number) + "/" + std::to_string(count);
  }
};

// "K/N" with 1 <= K <= N; throws usage_error naming `option`.
[[nodiscard]] shard_choice parse_shard(std::string_view text, std::string_view option);

}  // namespace stackgep::lab
