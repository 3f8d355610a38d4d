#include "platform/wide_vectors.hpp"

namespace stackgep {

namespace {

bool processor_has_wide_vectors() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd") &&
         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
         __builtin_cpu_supports("popcnt");
}

}  // namespace

bool wide_vectors_available() noexcept {
  static const bool supported = processor_has_wide_vectors();
  return supported;
}

}  // namespace stackgep
