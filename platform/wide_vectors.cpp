/*
 * Settles which instruction set the fast paths use in this process. widest_processor_path asks the
 * processor, choose_vector_path weighs that against the environment's request, and
 * vector_path_in_use keeps the result in a function-local static from which the two shorter
 * queries fill their own. The numeric order of vector_path matters throughout: it indexes the
 * names, ranks the paths and bounds the list of runnable ones.
 */
#include "platform/wide_vectors.hpp"

#include <array>
#include <cstdlib>

namespace stackgep {

namespace {

constexpr std::array<std::string_view, 3> path_names = {"none", "avx2", "avx512"};

// Tests the same features as the target string of STACKGEP_WIDE_VECTORS_BEGIN. A feature added
// there must be tested here too, or the path could be chosen on a processor without it.
bool processor_has_avx512() noexcept {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd") &&
         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt");
}

bool processor_has_avx2() noexcept {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}

}  // namespace

std::string_view vector_path_name(vector_path path) noexcept {
  return path_names[static_cast<std::size_t>(path)];
}

vector_choice choose_vector_path(const char* request, vector_path widest) {
  // The null test has to come first, because the other two read the characters.
  if (request == nullptr || *request == '\0' || std::string_view(request) == "auto") {
    return vector_choice{widest, ""};
  }
  const std::string_view asked(request);
  for (std::size_t n = 0; n < path_names.size(); ++n) {
    if (asked != path_names[n]) {
      continue;
    }
    const auto path = static_cast<vector_path>(n);
    if (path <= widest) {
      return vector_choice{path, ""};
    }
    // For "avx512" on a processor whose widest is avx2, 2 <= 1 fails, so avx2 is taken and the
    // note names both.
    return vector_choice{widest, "STACKGEP_VECTORS=" + std::string(asked) +
                                     ": this processor lacks " + std::string(asked) + "; using " +
                                     std::string(vector_path_name(widest))};
  }
  return vector_choice{widest, "STACKGEP_VECTORS: expected auto, none, avx2 or avx512; using " +
                                   std::string(vector_path_name(widest))};
}

vector_path widest_processor_path() noexcept {
  // Needed before __builtin_cpu_supports when this runs ahead of static constructors.
  __builtin_cpu_init();
  if (processor_has_avx512()) {
    return vector_path::avx512;
  }
  return processor_has_avx2() ? vector_path::avx2 : vector_path::none;
}

const vector_choice& vector_path_in_use() noexcept {
  // Read once, before any draw: the path never changes within a process.
  static const vector_choice choice =
      choose_vector_path(std::getenv("STACKGEP_VECTORS"), widest_processor_path());
  return choice;
}

vector_path vectors_in_use() noexcept {
  static const vector_path path = vector_path_in_use().path;
  return path;
}

bool wide_vectors_available() noexcept {
  static const bool available = vector_path_in_use().path == vector_path::avx512;
  return available;
}

std::vector<vector_path> processor_paths() {
  std::vector<vector_path> paths;
  for (int n = 0; n <= static_cast<int>(widest_processor_path()); ++n) {
    paths.push_back(static_cast<vector_path>(n));
  }
  return paths;
}

}  // namespace stackgep
