// The lines a program start writes at the head of its report: its sizes and
// the function and terminal set.
#pragma once

#include <ostream>

#include "settings/experiment.hpp"

namespace stackgep {

// The classic experiment's banner names its runs, generations, population and
// maximum fitness; another experiment's banner names every other setting
// whose value is not the classic one as well, on one more line.
void write_banner(std::ostream& report, const experiment& e);

}  // namespace stackgep
