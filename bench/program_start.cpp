// Times whole program starts for a fixed clock seed, answered "y", with the
// report going nowhere; or, with --floor N, a loop of N raw generator draws
// alone (each reduced modulo 10 and tested against a range), the cost that no
// program start can go below.
//
//   stackgep-start --seed 1          one program start
//   stackgep-start --seeds 1-40      the starts of seeds 1..40, one after another
//   stackgep-start --floor 11378832  the draw-only floor
//
// Prints the CPU time in milliseconds on standard output.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include "program/program.hpp"
#include "random/generator.hpp"

namespace {

double cpu_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

int usage() {
  std::cerr << "usage: stackgep-start --seed S | --seeds A-B | --floor DRAWS\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    return usage();
  }
  const std::string mode = argv[1];
  const auto value = std::strtoull(argv[2], nullptr, 10);
  const double start = cpu_milliseconds();
  if (mode == "--seed") {
    std::istringstream answer("y\n");
    std::ostringstream console;
    std::ostringstream error;
    const auto result = stackgep::run_with_report_file(static_cast<std::uint32_t>(value),
                                                       "/dev/null", {answer, console, error});
    const double elapsed = cpu_milliseconds() - start;
    std::cout << elapsed << " ms  success rate " << result.success_count * 0.01 << '\n';
  } else if (mode == "--seeds") {
    // In one process, as a study runs them: the memory of one start is there
    // for the next.
    const std::string range = argv[2];
    const auto last = std::strtoull(range.c_str() + range.find('-') + 1, nullptr, 10);
    int successes = 0;
    for (auto seed = value; seed <= last; ++seed) {
      std::istringstream answer("y\n");
      std::ostringstream console;
      std::ostringstream error;
      successes += stackgep::run_with_report_file(static_cast<std::uint32_t>(seed), "/dev/null",
                                                  {answer, console, error})
                       .success_count;
    }
    const double elapsed = cpu_milliseconds() - start;
    std::cout << elapsed << " ms  " << successes << " successful runs\n";
  } else if (mode == "--floor") {
    stackgep::random_generator random(1);
    std::uint64_t accepted = 0;
    for (std::uint64_t i = 0; i < value; ++i) {
      const int x = random.draw_rand() % 10;
      accepted += (x >= 1 && x <= 8) ? 1 : 0;
    }
    const double elapsed = cpu_milliseconds() - start;
    std::cout << elapsed << " ms  (" << accepted << " accepted)\n";
  } else {
    return usage();
  }
  return 0;
}
