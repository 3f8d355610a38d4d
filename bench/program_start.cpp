// Times whole program starts for a fixed clock seed, answered "y", with the
// report going nowhere; or, with --floor N, a loop of N raw generator draws
// alone (each reduced modulo 10 and tested against a range), the cost that no
// program start can go below.
//
//   stackgep-start --seed 1          one program start
//   stackgep-start --seed 1 population=100 genes=4
//                                    one program start of other settings
//   stackgep-start --seeds 1-40      the starts of seeds 1..40, one after another
//   stackgep-start --floor 11378832  the draw-only floor
//
// Prints the CPU time in milliseconds on standard output, and for a program
// start the chromosome evaluations it made, the CPU time per evaluation and
// the raw draws it made (the count a floor of that start draws).
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "program/program.hpp"
#include "random/generator.hpp"
#include "settings/experiment.hpp"

namespace {

double cpu_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The floor's draws: `draws` raw draws one after another from seed 1, each
// reduced modulo 10 and tested against a range; returns how many passed.
// Kept out of main: GCC compiles main, which it takes to run once, for size,
// and there made the modulo a hardware division, which cost about 1.4 times
// the draws themselves and made the floor that much too high. Aligned to a
// cache line, so that its loop starts at the same place in the processor's
// fetch windows whatever code comes before it: on an AMD Zen 3 the loop
// starting 16 bytes into a 32-byte window cost about 5% more than at its
// start, and the floor moved with unrelated changes to the engine.
[[gnu::noinline, gnu::aligned(64)]] std::uint64_t draw_floor(std::uint64_t draws) {
  stackgep::random_generator random(1);
  std::uint64_t accepted = 0;
  for (std::uint64_t i = 0; i < draws; ++i) {
    const int x = random.draw_rand() % 10;
    accepted += (x >= 1 && x <= 8) ? 1 : 0;
  }
  return accepted;
}

// The raw draws from `seed` to `end`: the generator's state steps once per
// draw. Counted outside the timed part.
std::uint64_t draws_between(std::uint32_t seed, std::uint32_t end) {
  std::uint64_t draws = 0;
  for (std::uint32_t state = seed; state != end; ++draws) {
    state = state * stackgep::random_generator::multiplier + stackgep::random_generator::increment;
  }
  return draws;
}

int usage() {
  std::cerr << "usage: stackgep-start --seed S [NAME=VALUE...] | --seeds A-B [NAME=VALUE...] | "
               "--floor DRAWS\n";
  return 2;
}

// The settings NAME=VALUE after the seed; exits with the usage message or
// the line naming a setting that cannot run.
stackgep::experiment_settings read_settings(int argc, char** argv) {
  stackgep::experiment_settings settings;
  for (int i = 3; i < argc; ++i) {
    const std::string_view text = argv[i];
    const auto equals = text.find('=');
    if (equals == std::string_view::npos ||
        stackgep::set_setting(settings, text.substr(0, equals), text.substr(equals + 1)) !=
            stackgep::setting_text::read) {
      std::cerr << "not a setting: " << text << '\n';
      std::exit(usage());
    }
  }
  if (const auto problem = stackgep::settings_problem(settings)) {
    std::cerr << *problem << '\n';
    std::exit(2);
  }
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    return usage();
  }
  const std::string mode = argv[1];
  const auto value = std::strtoull(argv[2], nullptr, 10);
  if (mode == "--seed") {
    const stackgep::experiment e(read_settings(argc, argv));
    std::istringstream answer("y\n");
    std::ostringstream console;
    std::ostringstream error;
    const double start = cpu_milliseconds();
    const auto result = stackgep::run_with_report_file(
        static_cast<std::uint32_t>(value), "/dev/null", {answer, console, error}, nullptr,
        stackgep::evaluation_mode::tabled, e);
    const double elapsed = cpu_milliseconds() - start;
    std::cout << elapsed << " ms  success rate " << stackgep::success_rate(result.success_count, e)
              << "  " << result.chromosome_evaluations << " evaluations  "
              << elapsed * 1e6 / static_cast<double>(result.chromosome_evaluations)
              << " ns per evaluation  "
              << draws_between(static_cast<std::uint32_t>(value), result.random_state)
              << " draws\n";
  } else if (mode == "--seeds") {
    // In one process, as a study runs them: the memory of one start is there
    // for the next.
    const stackgep::experiment e(read_settings(argc, argv));
    const std::string range = argv[2];
    const auto last = std::strtoull(range.c_str() + range.find('-') + 1, nullptr, 10);
    int successes = 0;
    const double start = cpu_milliseconds();
    for (auto seed = value; seed <= last; ++seed) {
      std::istringstream answer("y\n");
      std::ostringstream console;
      std::ostringstream error;
      successes += stackgep::run_with_report_file(static_cast<std::uint32_t>(seed), "/dev/null",
                                                  {answer, console, error}, nullptr,
                                                  stackgep::evaluation_mode::tabled, e)
                       .success_count;
    }
    const double elapsed = cpu_milliseconds() - start;
    std::cout << elapsed << " ms  " << successes << " successful runs\n";
  } else if (mode == "--floor" && argc == 3) {
    const double start = cpu_milliseconds();
    const std::uint64_t accepted = draw_floor(value);
    const double elapsed = cpu_milliseconds() - start;
    std::cout << elapsed << " ms  (" << accepted << " accepted)\n";
  } else {
    return usage();
  }
  return 0;
}
