/*
 * Tries seeds upward from 1, each on a fresh generator, and returns the first one the given
 * predicate accepts.
 */
#include "support/draws.hpp"

#include <gtest/gtest.h>

namespace stackgep::testing {

std::uint32_t seed_where(const std::function<bool(random_generator&)>& wanted) {
  for (std::uint32_t seed = 1; seed < 1000000; ++seed) {
    random_generator random(seed);
    if (wanted(random)) {
      return seed;
    }
  }
  // Records the failure without ending the test, so the caller goes on with 0.
  ADD_FAILURE() << "no seed makes the wanted draws";
  return 0;
}

}  // namespace stackgep::testing
