// A study's curves as an SVG picture: P(i) as steps with its 95% band, the
// computational effort by generation with its minimum marked, and the mean
// best and mean average fitness; and a sweep's: the success probability with
// its interval against the varied settings, and P(i) of every point.
#pragma once

#include <ostream>
#include <span>

#include "tools/lab/study_plan.hpp"
#include "tools/lab/study_report.hpp"

namespace stackgep::lab {

void write_study_plot(const study_result& result, std::ostream& svg);

// `results` holds one result per point of the plan.
void write_sweep_plot(const study_plan& plan, std::span<const study_result> results,
                      std::ostream& svg);

}  // namespace stackgep::lab
