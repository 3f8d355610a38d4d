// The 512-bit vector instructions that the fastest paths use, where the
// processor has them. Code between STACKGEP_WIDE_VECTORS_BEGIN and
// STACKGEP_WIDE_VECTORS_END is compiled for them and must only run when
// wide_vectors_available() holds; it should use nothing but the intrinsics
// and plain arithmetic, so that no inline function shared with the rest of
// the program is compiled for the wider instruction set.
#pragma once

#include "platform/wide_vectors.hpp"

// GCC 12 reports the deliberately undefined vectors inside its own intrinsics
// as uninitialised in some builds (sanitizers among them).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#define STACKGEP_WIDE_VECTORS_BEGIN    \
  _Pragma("GCC push_options") _Pragma( \
      "GCC target(\"avx512f,avx512cd,avx512bw,avx512vl,avx512dq,avx512vbmi,bmi,bmi2,popcnt\")")
#define STACKGEP_WIDE_VECTORS_END _Pragma("GCC pop_options")
