// Which vector instructions the fast paths may use: the widest the processor
// has, unless the environment variable STACKGEP_VECTORS asks for fewer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stackgep {

// The instruction sets a fast path can be written for, narrowest first.
// `none` is every scalar path.
enum class vector_path { none, avx2, avx512 };

// The name of a path as STACKGEP_VECTORS spells it.
[[nodiscard]] std::string_view vector_path_name(vector_path path) noexcept;

// A path chosen from a request and what the processor has, with a note for
// the user when the request could not be followed as it stands (empty when it
// could).
struct vector_choice {
  vector_path path = vector_path::none;
  std::string note;
};

// Chooses from the value of STACKGEP_VECTORS (`request`, null when unset):
// unset, empty or "auto" takes `widest`; "none", "avx2" or "avx512" takes
// that path when the processor has it and `widest` otherwise; any other
// value takes `widest` with a note.
[[nodiscard]] vector_choice choose_vector_path(const char* request, vector_path widest);

// The widest path this processor and system can run.
[[nodiscard]] vector_path widest_processor_path() noexcept;

// The path of this process, chosen once from STACKGEP_VECTORS and the
// processor.
[[nodiscard]] const vector_choice& vector_path_in_use() noexcept;

// The path of this process (vector_path_in_use().path), for the dispatch of
// every routine that has vector forms; read once.
[[nodiscard]] vector_path vectors_in_use() noexcept;

// Whether the 512-bit vector paths may run (platform/wide_vector_code.hpp);
// checked once.
[[nodiscard]] bool wide_vectors_available() noexcept;

// Every path this processor can run, narrowest first: what a test of a
// routine's vector forms runs each form on, whatever the path in use.
[[nodiscard]] std::vector<vector_path> processor_paths();

}  // namespace stackgep
