// The vector instructions that the fast paths use, where the processor has
// them. Code between STACKGEP_WIDE_VECTORS_BEGIN and STACKGEP_WIDE_VECTORS_END
// is compiled for the 512-bit instructions and must only run on the avx512
// path; code between STACKGEP_AVX2_VECTORS_BEGIN and STACKGEP_AVX2_VECTORS_END
// is compiled for the 256-bit ones and runs on the avx2 path (and may on the
// avx512 path, whose processors have them too). Both should use nothing but
// the intrinsics and plain arithmetic, so that no inline function shared with
// the rest of the program is compiled for a wider instruction set.
#pragma once

#include "platform/wide_vectors.hpp"

// GCC 12 reports the deliberately undefined vectors inside its own intrinsics
// as uninitialised in some builds (sanitizers among them).
#if defined(__clang__)
#include <immintrin.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

// Both compilers take the instruction set as a function target; GCC through
// its option stack, clang by attaching the attribute to every function of the
// region (lambdas included).
#if defined(__clang__)
// clang-format off
#define STACKGEP_WIDE_VECTORS_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512cd,avx512bw,avx512vl,avx512dq,avx512vbmi,bmi,bmi2,popcnt\"))), apply_to = function)")
// clang-format on
#define STACKGEP_WIDE_VECTORS_END _Pragma("clang attribute pop")
// clang-format off
#define STACKGEP_AVX2_VECTORS_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2,bmi,bmi2,popcnt\"))), apply_to = function)")
// clang-format on
#define STACKGEP_AVX2_VECTORS_END _Pragma("clang attribute pop")
#else
#define STACKGEP_WIDE_VECTORS_BEGIN    \
  _Pragma("GCC push_options") _Pragma( \
      "GCC target(\"avx512f,avx512cd,avx512bw,avx512vl,avx512dq,avx512vbmi,bmi,bmi2,popcnt\")")
#define STACKGEP_WIDE_VECTORS_END _Pragma("GCC pop_options")
#define STACKGEP_AVX2_VECTORS_BEGIN \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,bmi,bmi2,popcnt\")")
#define STACKGEP_AVX2_VECTORS_END _Pragma("GCC pop_options")
#endif
