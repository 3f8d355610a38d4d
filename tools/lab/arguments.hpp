// Reading the tool's own argument values: clock seeds, seed ranges,
// chromosomes and starting stacks. Every reader names what it was given and
// what it expected when the value is wrong.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "blockworld/world.hpp"
#include "settings/experiment.hpp"

namespace stackgep::lab {

// A wrong command-line argument; the message is the one line the user sees.
class usage_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Clock seeds first..last, both included.
struct seed_range {
  std::uint32_t first = 0;
  std::uint32_t last = 0;

  [[nodiscard]] std::int64_t size() const noexcept {
    return static_cast<std::int64_t>(last) - static_cast<std::int64_t>(first) + 1;
  }
  [[nodiscard]] std::uint32_t seed_at(std::int64_t index) const noexcept {
    return static_cast<std::uint32_t>(first + static_cast<std::uint64_t>(index));
  }
};

// A clock reading in whole seconds, 0..4294967295, written in decimal digits.
[[nodiscard]] std::uint32_t parse_seed(std::string_view text, std::string_view option);

// "A-B" with A <= B, or a single seed "A".
[[nodiscard]] seed_range parse_seed_range(std::string_view text, std::string_view option);

// A chromosome of the experiment: genes x (2 x head + 1) symbols of
// "NRCAutp" (27, three genes of 9, in the classic experiment); blanks may
// stand between genes. The tail positions head..2 x head of a gene take
// terminals only.
[[nodiscard]] std::string parse_chromosome(std::string_view text, const experiment& e);

// Letters of the target word, each at most once, bottom first; "" is the
// empty stack.
[[nodiscard]] stack_cells parse_stack(std::string_view text);

}  // namespace stackgep::lab
