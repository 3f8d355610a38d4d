// The program: its clock reading is the seed of the one random generator, and
// the console is its only dialogue.
#include <cstdint>
#include <ctime>
#include <iostream>

#include "platform/wide_vectors.hpp"
#include "program/program.hpp"

int main() {
  const auto seed = static_cast<std::uint32_t>(std::time(nullptr));
  if (const std::string& note = stackgep::vector_path_in_use().note; !note.empty()) {
    std::cerr << note << '\n';
  }
  return stackgep::run_program(seed, {std::cin, std::cout, std::cerr}).exit_code;
}
