// Whether the processor has the 512-bit vector instructions that the fastest
// paths use (platform/wide_vector_code.hpp).
#pragma once

namespace stackgep {

// Whether this processor and system can run the wide vector paths; checked
// once.
[[nodiscard]] bool wide_vectors_available() noexcept;

}  // namespace stackgep
