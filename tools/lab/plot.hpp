// The study's curves as an SVG picture: P(i) above, the mean best and mean
// average fitness below, both by generation, axes labelled.
#pragma once

#include <ostream>

#include "tools/lab/study_report.hpp"

namespace stackgep::lab {

void write_study_plot(const study_result& result, std::ostream& svg);

}  // namespace stackgep::lab
