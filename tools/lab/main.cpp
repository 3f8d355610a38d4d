// stackgep-lab: replay a program start, study many, or try a chromosome.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/wide_vectors.hpp"
#include "tools/lab/descriptor_stream.hpp"
#include "tools/lab/interruption.hpp"
#include "tools/lab/lab.hpp"

int main(int argc, char** argv) {
  // Before any thread starts, so that every thread leaves the signals to the watcher.
  stackgep::lab::watch_interruptions();
  stackgep::lab::hold_standard_descriptors();
  if (const std::string& note = stackgep::vector_path_in_use().note; !note.empty()) {
    std::cerr << note << '\n';
  }
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  stackgep::lab::descriptor_stream output(STDOUT_FILENO);
  return stackgep::lab::run_lab(arguments, {output, std::cerr}, ::isatty(STDERR_FILENO) != 0);
}
