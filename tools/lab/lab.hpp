// The entry of stackgep-lab: subcommands replay, study and eval.
#pragma once

#include <iostream>
#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace stackgep::lab {

// Exit codes beyond those of the program start that replay passes on.
inline constexpr int exit_usage = 2;
inline constexpr int exit_failure = 3;

struct lab_streams {
  std::ostream& output;
  std::ostream& error;
  // Where "-" reads from, as in eval --from -.
  std::istream* input = &std::cin;
};

// Runs the tool on the arguments after its name. `show_progress` lets a
// study keep a progress line on the error stream.
int run_lab(std::span<const std::string> arguments, const lab_streams& streams,
            bool show_progress = false);

}  // namespace stackgep::lab
