// A chromosome as one expression tree: every gene read level by level into
// its grid, as a pass expresses it, and the genes joined by "=" from the left
// as the report draws them, =(=(gene 0, gene 1), gene 2) for three genes. The
// tree behind the infix text, the DOT graph and the SVG picture, and the names
// of the sub-expressions a step-by-step run speaks of.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "chromosome/alphabet.hpp"
#include "evolution/run_records.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep::lab {

// A gene's expression grid with its shape.
struct gene_grid {
  grid_shape shape{0};
  std::vector<char> cells;

  [[nodiscard]] char operator[](int cell) const noexcept {
    return cells[static_cast<std::size_t>(cell)];
  }
};

// One node: a gene's symbol at a cell of its grid, or an "=" that joins genes
// (gene and cell -1).
struct tree_node {
  char symbol = empty_cell;
  int gene = -1;
  int cell = -1;
  std::vector<int> children;  // node numbers, in argument order
};

struct chromosome_tree {
  std::string symbols;
  int genes = 0;
  int gene_length = 0;
  // The experiment's limit on a loop's iterations, which runs of the tree
  // keep.
  int iteration_limit = 0;
  std::vector<gene_grid> grids;
  // In pre-order: node 0 is the root, every node comes before its arguments.
  std::vector<tree_node> nodes;
  std::vector<int> gene_roots;
};

// The tree of a chromosome of the experiment.
[[nodiscard]] chromosome_tree build_tree(chromosome_symbols chromosome, const experiment& e);

// Nested calls, e.g. "=(=(A(u,A(R(u),t)), A(p,A(R(u),t))), A(t,N(C(p))))":
// no blanks inside a gene, ", " between the genes that "=" joins.
[[nodiscard]] std::string infix_of(const chromosome_tree& tree);

// The sub-expression rooted at a cell of a gene's grid, e.g. "R(u)".
[[nodiscard]] std::string subexpression(const gene_grid& grid, int cell);

// The cell of argument `a` (0 for the first) of the node at `cell`.
[[nodiscard]] int argument_cell(const gene_grid& grid, int cell, int a);

// The symbols written as genes of `gene_length` separated by blanks.
[[nodiscard]] std::string genes_text(std::string_view chromosome, int gene_length);

// What a symbol means, in plain words, for help texts and pictures.
struct symbol_gloss {
  char symbol;
  std::string call;   // how it is written with its arguments, e.g. "R(x)"
  std::string name;   // e.g. "remove from stack"
  std::string words;  // what it does
};

// The terminal that reads `reads`, as the alphabet has it.
[[nodiscard]] std::string reader_of(sensor reads);

// Every symbol of the alphabet, in its order (N R C A u t p =), a loop
// failing after `iteration_limit` iterations.
[[nodiscard]] std::vector<symbol_gloss> symbol_glossary(int iteration_limit);

// The glossary as help text, one symbol a line, indented by two blanks.
[[nodiscard]] std::string glossary_text(int iteration_limit);

}  // namespace stackgep::lab
