// STACKGEP_VECTORS chooses the widest instruction set the fast paths may use,
// never one the processor lacks.
#include "platform/wide_vectors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace stackgep {
namespace {

// Checks the path choice on two levels. choose_vector_path gets both the request and the widest
// path as arguments, so the table and the note test do not depend on the machine. The path in use
// and the list of paths to test do depend on it, so they are checked mainly by how they relate to
// widest_processor_path.
TEST(wide_vectors, the_request_is_followed_as_far_as_the_processor_allows) {
  struct row {
    const char* request;
    vector_path widest;
    vector_path chosen;
    bool noted;
  };
  constexpr std::array<row, 12> rows = {{
      {nullptr, vector_path::avx512, vector_path::avx512, false},  // unset
      {"", vector_path::avx2, vector_path::avx2, false},
      {"auto", vector_path::none, vector_path::none, false},
      {"none", vector_path::avx512, vector_path::none, false},
      {"avx2", vector_path::avx512, vector_path::avx2, false},
      {"avx512", vector_path::avx512, vector_path::avx512, false},
      {"avx2", vector_path::avx2, vector_path::avx2, false},
      {"avx512", vector_path::avx2, vector_path::avx2, true},  // lacked: falls back
      {"avx2", vector_path::none, vector_path::none, true},
      {"AVX512", vector_path::avx512, vector_path::avx512, true},  // unknown spelling
      {"sse", vector_path::avx2, vector_path::avx2, true},
      {"none ", vector_path::avx512, vector_path::avx512, true},
  }};
  for (const row& r : rows) {
    const vector_choice choice = choose_vector_path(r.request, r.widest);
    const char* shown = r.request == nullptr ? "(unset)" : r.request;
    EXPECT_EQ(choice.path, r.chosen) << shown;
    // A note is due only when the request could not be taken as written: "none " with its blank is
    // not "none", so it gets the widest path, avx512, and a note.
    EXPECT_EQ(!choice.note.empty(), r.noted) << shown << ": " << choice.note;
  }
}

TEST(wide_vectors, a_fallback_note_names_the_request_and_the_path_taken) {
  const vector_choice choice = choose_vector_path("avx512", vector_path::avx2);
  EXPECT_EQ(choice.note, "STACKGEP_VECTORS=avx512: this processor lacks avx512; using avx2");
}

TEST(wide_vectors, the_path_in_use_never_exceeds_the_processor) {
  // The comparison relies on the enumerators running from the narrowest path to the widest, as
  // does the sort check in the next test.
  EXPECT_LE(vector_path_in_use().path, widest_processor_path());
  EXPECT_EQ(wide_vectors_available(), vector_path_in_use().path == vector_path::avx512);
  EXPECT_EQ(vectors_in_use(), vector_path_in_use().path);
}

TEST(wide_vectors, the_tests_of_vector_forms_run_every_path_up_to_the_processor_s_widest) {
  const std::vector<vector_path> paths = processor_paths();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), vector_path::none);
  EXPECT_EQ(paths.back(), widest_processor_path());
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
  // In a sorted list equal paths are neighbours, so finding no equal pair rules out duplicates.
  EXPECT_EQ(std::adjacent_find(paths.begin(), paths.end()), paths.end());
}

}  // namespace
}  // namespace stackgep
