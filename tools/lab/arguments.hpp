// Reading the tool's own argument values: clock seeds, chromosomes and
// starting stacks. Every reader names what it was given and what it expected
// when the value is wrong.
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

// A clock reading in whole seconds, 0..4294967295, written in decimal digits.
[[nodiscard]] std::uint32_t parse_seed(std::string_view text, std::string_view option);

// The same without a message: false for text that is no clock seed.
[[nodiscard]] bool read_clock_seed(std::string_view text, std::uint32_t& seed) noexcept;

// A chromosome of the experiment: genes x (2 x head + 1) symbols of
// "NRCAutp" (27, three genes of 9, in the classic experiment); blanks may
// stand between genes. The tail positions head..2 x head of a gene take
// terminals only.
[[nodiscard]] std::string parse_chromosome(std::string_view text, const experiment& e);

// Letters of the target word, each at most once, bottom first; "" is the
// empty stack.
[[nodiscard]] stack_cells parse_stack(std::string_view text);

}  // namespace stackgep::lab
