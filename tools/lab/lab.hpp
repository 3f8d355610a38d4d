// The entry of stackgep-lab: subcommands replay, study and eval.
#pragma once

#include <iostream>
#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace stackgep::lab {

// Exit codes beyond those of the program start that replay passes on (0, and
// 1 when the answer n ended it). An interruption ends the tool by its signal.
inline constexpr int exit_usage = 2;    // wrong arguments, before any work
inline constexpr int exit_failure = 3;  // an input/output failure, named with its reason

struct lab_streams {
  std::ostream& output;
  std::ostream& error;
  // Where "-" reads from, as in eval --from -.
  std::istream* input = &std::cin;
};

// Runs the tool on the arguments after its name. `error_is_terminal` tells
// whether the error stream is a terminal, where a study keeps its progress
// line unless told otherwise. A failed write to `streams.output` ends in
// exit_failure.
int run_lab(std::span<const std::string> arguments, const lab_streams& streams,
            bool error_is_terminal = false);

}  // namespace stackgep::lab
