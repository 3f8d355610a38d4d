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
// `--set NAME=VALUE` in order, so that a later one wins. Throws usage_error
// with one line naming the setting and what it accepts for a value that is
// not one; whether the settings can run together is not checked.
[[nodiscard]] experiment_settings read_settings(const std::optional<std::string>& settings_file,
                                                const std::vector<std::string>& set_options);

// The same, and the experiment made of them. Throws usage_error with one
// line naming the setting and what it accepts, before any work.
[[nodiscard]] experiment experiment_from(const std::optional<std::string>& settings_file,
                                         const std::vector<std::string>& set_options);

// One setting given as text, as --set and --vary give it: `where` names the
// option in the message of the usage_error thrown for a name or value that is
// none.
void set_from_text(experiment_settings& settings, std::string_view where, std::string_view name,
                   std::string_view value);

// The settings as given, as records and plans keep them: every setting set
// to other than its default, by name (lists as arrays), in the order of the
// settings file; an empty object for the classic experiment. A setting whose
// default follows from others appears only when it was set.
[[nodiscard]] nlohmann::ordered_json given_settings_json(const experiment_settings& settings);

// Reads given_settings_json's object back. Throws std::invalid_argument for
// an unknown name or a value of the wrong form.
[[nodiscard]] experiment_settings settings_from_json(const nlohmann::ordered_json& json);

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
