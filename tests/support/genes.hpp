// Random genes and stacks for tests that hold the outcome tables to the
// interpreter.
#pragma once

#include <random>
#include <span>
#include <string>

#include "blockworld/world.hpp"
#include "evaluation/outcome_table/gene_keys.hpp"

namespace stackgep::testing {

// A random gene with a head of `head` symbols (4 in the classic experiment)
// of the shape the operators keep: any code's symbol in the head, the root
// included (so "A" twice as often as another function), and a terminal in
// the tail of head + 1. The symbols come from the alphabet, so a new symbol
// is drawn as soon as it has a code.
std::string random_gene(std::mt19937& rng, int head = 4);

// A random gene of `head` whose head is rich in loops and equalities ("A" and
// "=" three times as often as "N", "R" or "C", terminals as often as "N"), so
// that nested and finished loops abound.
std::string loop_rich_gene(std::mt19937& rng, int head);

// Genes whose walks change shape once a loop has finished: a finished loop's
// node counts its two arguments on the first walk that meets it, which turns
// it into "V", and is passed by without them on later iterations of a loop
// around it, so that the nodes after it on its level read other cells.
std::span<const char* const> shifting_genes();

// A random stack of the given height whose correct bottom run is exactly
// `correct` blocks long, or false when no such stack exists.
bool random_stack(int height, int correct, std::mt19937& rng, stack_cells& stack);

// The step between keys whose hashes in the outcome cache's index differ by
// one: the inverse of its odd hash multiplier. Keys n steps apart, for small
// n, share their index slot and tag.
gene_key same_slot_key_step() noexcept;

}  // namespace stackgep::testing
