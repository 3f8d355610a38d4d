// A chromosome as one expression tree: every gene read level by level into
// its grid, as a pass expresses it, and the genes joined by "=" as the report
// draws them, =(=(gene 0, gene 1), gene 2). The tree behind the infix text,
// the DOT graph and the SVG picture, and the names of the sub-expressions a
// step-by-step run speaks of.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chromosome/alphabet.hpp"
#include "evolution/run_records.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep::lab {

using gene_grid = std::array<char, grid_cells>;

// One node: a gene's symbol at a cell of its grid, or an "=" that joins genes
// (gene and cell -1).
struct tree_node {
  char symbol = empty_cell;
  int gene = -1;
  int cell = -1;
  std::vector<int> children;  // node numbers, in argument order
};

struct chromosome_tree {
  chromosome_symbols symbols{};
  std::array<gene_grid, gene_count> grids{};
  // In pre-order: node 0 is the root, every node comes before its arguments.
  std::vector<tree_node> nodes;
  std::array<int, gene_count> gene_roots{};
};

[[nodiscard]] chromosome_tree build_tree(const chromosome_symbols& chromosome);

// Nested calls, e.g. "=(=(A(u,A(R(u),t)), A(p,A(R(u),t))), A(t,N(C(p))))":
// no blanks inside a gene, ", " between the genes that "=" joins.
[[nodiscard]] std::string infix_of(const chromosome_tree& tree);

// The sub-expression rooted at a cell of a gene's grid, e.g. "R(u)".
[[nodiscard]] std::string subexpression(const gene_grid& grid, int cell);

// The cell of argument `a` (0 for the first) of the node at `cell`.
[[nodiscard]] int argument_cell(const gene_grid& grid, int cell, int a);

// The 27 symbols written as three genes separated by blanks.
[[nodiscard]] std::string genes_text(const chromosome_symbols& chromosome);

// What a symbol means, in plain words, for help texts and pictures.
struct symbol_gloss {
  char symbol;
  std::string call;   // how it is written with its arguments, e.g. "R(x)"
  std::string name;   // e.g. "remove from stack"
  std::string words;  // what it does
};

// The terminal that reads `reads`, as the alphabet has it.
[[nodiscard]] std::string reader_of(sensor reads);

// Every symbol of the alphabet, in its order (N R C A u t p =).
[[nodiscard]] const std::vector<symbol_gloss>& symbol_glossary();

// The glossary as help text, one symbol a line, indented by two blanks.
[[nodiscard]] std::string glossary_text();

}  // namespace stackgep::lab
