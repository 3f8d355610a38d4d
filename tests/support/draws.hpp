// Finding generator seeds that make the draws a test needs.
#pragma once

#include <cstdint>
#include <functional>

#include "random/generator.hpp"

namespace stackgep::testing {

// The first seed whose generator makes the draws `wanted` asks for; a test
// failure when no seed below a million does.
std::uint32_t seed_where(const std::function<bool(random_generator&)>& wanted);

}  // namespace stackgep::testing
