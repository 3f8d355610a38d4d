// stackgep-lab: replay a program start, study many, or try a chromosome.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/wide_vectors.hpp"
#include "tools/lab/lab.hpp"

int main(int argc, char** argv) {
  if (const std::string& note = stackgep::vector_path_in_use().note; !note.empty()) {
    std::cerr << note << '\n';
  }
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return stackgep::lab::run_lab(arguments, {std::cout, std::cerr}, ::isatty(STDERR_FILENO) != 0);
}
