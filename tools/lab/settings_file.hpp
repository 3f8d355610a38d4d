// The settings of an experiment as the tool takes them: a settings file of
// "name = value" lines and --set NAME=VALUE options, the file printed with a
// comment per setting, and the settings as outputs record them.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/evaluator.hpp"
#include "settings/experiment.hpp"

namespace stackgep::lab {

// Reads the settings of `--settings FILE` (when given) and then every
// `--set NAME=VALUE` in order, so that a later one wins, and makes the
// experiment of them. Throws usage_error with one line naming the setting
// and what it accepts, before any work.
[[nodiscard]] experiment experiment_from(const std::optional<std::string>& settings_file,
                                         const std::vector<std::string>& set_options);

// The settings file of an experiment: a heading, then for every setting a
// comment (what it means, what it accepts, how its default follows from the
// others) and its line. A setting whose default follows from others and that
// was not set is written commented out, so that the file keeps following.
[[nodiscard]] std::string settings_file_text(const experiment& e);

// "classic", or the settings that differ from the classic ones.
[[nodiscard]] std::string settings_summary(const experiment& e);

// Every setting by name with its value (lists as arrays).
[[nodiscard]] nlohmann::ordered_json settings_json(const experiment& e);

// "exact" or "tabled", as --evaluation takes it.
[[nodiscard]] std::string_view evaluation_name(evaluation_mode mode) noexcept;

// --evaluation: "exact" or "tabled"; throws usage_error otherwise.
[[nodiscard]] evaluation_mode parse_evaluation(std::string_view text);

}  // namespace stackgep::lab
