// What a study or sweep tells about all its points: summary.json, which holds
// the plan's settings and every point's figures, and a sweep's console table.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "tools/lab/study_plan.hpp"
#include "tools/lab/study_report.hpp"

namespace stackgep::lab {

// `results` holds a result per point; `overall` counts the overlaps among
// all the starts, across points; `shard` is told when the starts were a
// share of the plan's.
[[nodiscard]] std::string summary_json(const study_plan& plan, const shard_choice& shard,
                                       std::span<const study_result> results,
                                       const overlap_count& overall);

// One line per point: its settings, starts, success and general-success
// probabilities with their intervals, and the computational effort.
[[nodiscard]] std::string sweep_text(const study_plan& plan, std::span<const study_result> results,
                                     const overlap_count& overall);

}  // namespace stackgep::lab
