// Random genes and stacks for tests that hold the outcome tables to the
// interpreter.
#pragma once

#include <random>
#include <string>

#include "blockworld/world.hpp"

namespace stackgep::testing {

// A random gene with a head of `head` symbols (4 in the classic experiment)
// of the shape the operators keep: any code's symbol in the head, the root
// included (so "A" twice as often as another function), and a terminal in
// the tail of head + 1. The symbols come from the alphabet, so a new symbol
// is drawn as soon as it has a code.
std::string random_gene(std::mt19937& rng, int head = 4);

// A random stack of the given height whose correct bottom run is exactly
// `correct` blocks long, or false when no such stack exists.
bool random_stack(int height, int correct, std::mt19937& rng, stack_cells& stack);

}  // namespace stackgep::testing
