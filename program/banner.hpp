// The lines a program start writes at the head of its report: its sizes and
// the function and terminal set.
#pragma once

#include <ostream>

namespace stackgep {

void write_banner(std::ostream& report);

}  // namespace stackgep
