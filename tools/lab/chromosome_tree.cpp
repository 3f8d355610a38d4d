/*
 * Turns a chromosome into a tree of numbered nodes and writes it, or a part of it, as nested
 * calls; it also words the meaning of the symbols. build_tree translates every gene into a
 * level-by-level grid, works out where the arguments of its cells start, and then walks the grids
 * to append nodes, so the grids must be complete before the nodes. infix_of reads those nodes,
 * while subexpression and argument_cell work from a single grid and need no tree. The glossary
 * functions stand apart and work from the alphabet table.
 */
#include "tools/lab/chromosome_tree.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "evaluation/interpreter.hpp"

namespace stackgep::lab {

namespace {

// The cell of the first argument of every cell: on the next level, after the
// arguments of the cells before it on its own level.
std::vector<int> first_arguments(const gene_grid& grid) {
  const grid_shape shape = grid.shape;
  std::vector<int> first(static_cast<std::size_t>(shape.cells));
  // If level 0 holds a two-argument symbol, its arguments are slots 0 and 1 of level 1. If slot 0
  // there takes one argument and slot 1 takes two, their arguments start at slots 0 and 1 of level
  // 2. Cells of the last level have no level below and keep 0.
  for (int level = 0; level + 1 < shape.levels; ++level) {
    int slot = 0;
    for (int s = 0; s < shape.slots; ++s) {
      first[static_cast<std::size_t>(shape.cell(level, s))] = shape.cell(level + 1, slot);
      slot += arity_of(grid[shape.cell(level, s)]);
    }
  }
  return first;
}

// Appends the node for a cell and then, depth first, those of its arguments, which lie side by
// side from first[cell]. Returns the node's number, which the caller stores as a child or gene
// root.
int add_gene_node(chromosome_tree& tree, int gene, int cell, const std::vector<int>& first) {
  const int number = static_cast<int>(tree.nodes.size());
  const char symbol = tree.grids[static_cast<std::size_t>(gene)][cell];
  tree.nodes.push_back(tree_node{symbol, gene, cell, {}});
  for (int a = 0; a < arity_of(symbol); ++a) {
    const int child = add_gene_node(tree, gene, first[static_cast<std::size_t>(cell)] + a, first);
    // Indexed afresh because the recursive call appends to nodes and may move them; a reference
    // taken before it could dangle.
    tree.nodes[number].children.push_back(child);
  }
  return number;
}

// The "=" nodes that join genes 0..last, left-nested: =(=(g0, g1), g2).
int add_joined_genes(chromosome_tree& tree, int last, const std::vector<std::vector<int>>& first) {
  const auto at = static_cast<std::size_t>(last);
  if (last == 0) {
    return tree.gene_roots[0] = add_gene_node(tree, 0, 0, first[0]);
  }
  // The join takes its number before either side is added, which keeps the root at node 0. Three
  // genes give "=" as nodes 0 and 1, then gene 0 from node 2, gene 1 and gene 2. A single gene
  // ends in the branch above and has no "=".
  const int number = static_cast<int>(tree.nodes.size());
  tree.nodes.push_back(tree_node{equal_symbol, -1, -1, {}});
  const int left = add_joined_genes(tree, last - 1, first);
  tree.gene_roots[at] = add_gene_node(tree, last, 0, first[at]);
  tree.nodes[static_cast<std::size_t>(number)].children = {left, tree.gene_roots[at]};
  return number;
}

// Writes a node and its arguments recursively. Joins carry gene -1 and get ", " between their
// sides; nodes within a gene get a bare comma.
std::string infix_from(const chromosome_tree& tree, int number) {
  const tree_node& node = tree.nodes[number];
  std::string text(1, node.symbol);
  if (node.children.empty()) {
    return text;
  }
  const char* separator = node.gene < 0 ? ", " : ",";
  text += '(';
  for (std::size_t c = 0; c < node.children.size(); ++c) {
    text += (c == 0 ? "" : separator) + infix_from(tree, node.children[c]);
  }
  return text + ')';
}

// Gives the same text as infix_from does inside a gene, but follows the grid through first, so a
// cell can serve as the root without a node for it.
std::string grid_infix(const gene_grid& grid, const std::vector<int>& first, int cell) {
  const char symbol = grid[cell];
  std::string text(1, symbol);
  const int arity = arity_of(symbol);
  if (arity == 0) {
    return text;
  }
  text += '(';
  for (int a = 0; a < arity; ++a) {
    text +=
        (a == 0 ? "" : ",") + grid_infix(grid, first, first[static_cast<std::size_t>(cell)] + a);
  }
  return text + ')';
}

}  // namespace

chromosome_tree build_tree(chromosome_symbols chromosome, const experiment& e) {
  chromosome_tree tree;
  tree.symbols.assign(chromosome.begin(), chromosome.end());
  tree.genes = e.genes;
  tree.gene_length = e.gene_length;
  tree.iteration_limit = e.iteration_limit;
  tree.gene_roots.resize(static_cast<std::size_t>(e.genes));
  const grid_shape shape(e.head);
  std::vector<std::vector<int>> first;
  for (int j = 0; j < e.genes; ++j) {
    gene_grid grid{shape, std::vector<char>(static_cast<std::size_t>(shape.cells))};
    translate_gene(chromosome.subspan(static_cast<std::size_t>(j * e.gene_length),
                                      static_cast<std::size_t>(e.gene_length)),
                   shape, grid.cells);
    // The argument table is made before the grid is moved into the tree, since the move takes the
    // cells out of the local one.
    first.push_back(first_arguments(grid));
    tree.grids.push_back(std::move(grid));
  }
  // Recurses from the last gene down to gene 0, so the experiment must have at least one gene.
  add_joined_genes(tree, e.genes - 1, first);
  return tree;
}

std::string infix_of(const chromosome_tree& tree) {
  return infix_from(tree, 0);
}

std::string subexpression(const gene_grid& grid, int cell) {
  return grid_infix(grid, first_arguments(grid), cell);
}

int argument_cell(const gene_grid& grid, int cell, int a) {
  // The caller keeps a below the arity of the symbol at the cell; a larger one would give a cell
  // that belongs to a later symbol or to none.
  return first_arguments(grid)[static_cast<std::size_t>(cell)] + a;
}

std::string genes_text(std::string_view chromosome, int gene_length) {
  std::string text;
  const auto length = static_cast<std::size_t>(gene_length);
  // gene_length must be above 0 for the loop to advance. substr stops at the end of the text, so
  // "uuutt" in genes of 2 gives "uu ut t".
  for (std::size_t first = 0; first < chromosome.size(); first += length) {
    if (first > 0) {
      text += ' ';
    }
    text += chromosome.substr(first, length);
  }
  return text;
}

std::string reader_of(sensor reads) {
  for (const alphabet_row& row : alphabet) {
    if (row.reads == reads) {
      return std::string(1, row.symbol);
    }
  }
  return "?";
}

namespace {

// The gloss of an alphabet row: by what its symbol does, and for a terminal by
// the sensor it reads. Every role and sensor has a case, so a new one is
// glossed before it compiles without warnings.
symbol_gloss gloss_of(const alphabet_row& row, int iteration_limit) {
  const std::string symbol(1, row.symbol);
  switch (row.role) {
    case symbol_role::negation:
      return {row.symbol, symbol + "(x)", "not",
              "true when x is false, false when x is true; moves nothing"};
    case symbol_role::removal:
      return {row.symbol, symbol + "(x)", "remove from stack",
              "takes the top block away when x is " + reader_of(sensor::current_stack) +
                  " and the stack holds a block, or x is " + reader_of(sensor::top_correct_block) +
                  " and the stack is correct; its value is x"};
    case symbol_role::placement:
      return {row.symbol, symbol + "(x)", "move to stack",
              "puts the next needed letter on when x is " + reader_of(sensor::next_needed_block) +
                  " and a letter is needed; its value is x"};
    case symbol_role::do_until:
      return {row.symbol, symbol + "(body,condition)", "do until true",
              "runs the body, then the condition, and again until the condition is true; a "
              "condition still false after " +
                  std::to_string(iteration_limit) +
                  " runs fails the case. A loop inside another runs first, once; a finished "
                  "loop counts as true"};
    case symbol_role::equality:
      return {row.symbol, symbol + "(x,y)", "equal",
              "true when x and y are the same, or " + reader_of(sensor::current_stack) +
                  " against " + reader_of(sensor::top_correct_block) +
                  " on a correct or empty stack; the report joins the genes by it, and the "
                  "genes run one after another"};
    case symbol_role::terminal:
    case symbol_role::none:
      break;
  }
  switch (row.reads) {
    case sensor::current_stack:
      return {row.symbol, symbol, "current stack",
              "names the top block (* when the stack is empty); true when the stack holds a "
              "block"};
    case sensor::top_correct_block:
      return {row.symbol, symbol, "top correct block",
              "names the top block of a correct stack (@ otherwise); true unless a block is out "
              "of place (the empty stack too)"};
    case sensor::next_needed_block:
      return {row.symbol, symbol, "next needed block",
              "names the letter the stack needs next ($ when none: a block is out of place, or "
              "the word is complete); true when a letter is needed"};
    case sensor::none:
      break;
  }
  return {row.symbol, symbol, "", ""};
}

}  // namespace

std::vector<symbol_gloss> symbol_glossary(int iteration_limit) {
  std::vector<symbol_gloss> rows;
  for (const alphabet_row& row : alphabet) {
    rows.push_back(gloss_of(row, iteration_limit));
  }
  return rows;
}

std::string glossary_text(int iteration_limit) {
  std::string text;
  for (const symbol_gloss& gloss : symbol_glossary(iteration_limit)) {
    std::string call = gloss.call;
    // Pads the call to 18 characters so that the names line up: a do-until call has 17 and gets
    // one blank. The max keeps a longer call from being cut.
    call.resize(std::max<std::size_t>(call.size(), 18), ' ');
    text += "  " + call + " " + std::string(gloss.name) + ": " + std::string(gloss.words) + "\n";
  }
  return text;
}

}  // namespace stackgep::lab
