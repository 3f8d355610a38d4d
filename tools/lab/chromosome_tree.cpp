#include "tools/lab/chromosome_tree.hpp"

#include <algorithm>
#include <string>

#include "evaluation/interpreter.hpp"

namespace stackgep::lab {

namespace {

// The cell of the first argument of every cell: on the next level, after the
// arguments of the cells before it on its own level.
std::array<int, grid_cells> first_arguments(const gene_grid& grid) {
  std::array<int, grid_cells> first{};
  for (int level = 0; level + 1 < grid_levels; ++level) {
    int slot = 0;
    for (int s = 0; s < grid_slots; ++s) {
      first[grid_cell(level, s)] = grid_cell(level + 1, slot);
      slot += arity_of(grid[grid_cell(level, s)]);
    }
  }
  return first;
}

int add_gene_node(chromosome_tree& tree, int gene, int cell,
                  const std::array<int, grid_cells>& first) {
  const int number = static_cast<int>(tree.nodes.size());
  const char symbol = tree.grids[gene][cell];
  tree.nodes.push_back(tree_node{symbol, gene, cell, {}});
  for (int a = 0; a < arity_of(symbol); ++a) {
    const int child = add_gene_node(tree, gene, first[cell] + a, first);
    tree.nodes[number].children.push_back(child);
  }
  return number;
}

// The "=" nodes that join genes 0..last, left-nested: =(=(g0, g1), g2).
int add_joined_genes(chromosome_tree& tree, int last,
                     const std::array<std::array<int, grid_cells>, gene_count>& first) {
  if (last == 0) {
    return tree.gene_roots[0] = add_gene_node(tree, 0, 0, first[0]);
  }
  const int number = static_cast<int>(tree.nodes.size());
  tree.nodes.push_back(tree_node{equal_symbol, -1, -1, {}});
  const int left = add_joined_genes(tree, last - 1, first);
  tree.gene_roots[last] = add_gene_node(tree, last, 0, first[last]);
  tree.nodes[number].children = {left, tree.gene_roots[last]};
  return number;
}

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

std::string grid_infix(const gene_grid& grid, const std::array<int, grid_cells>& first, int cell) {
  const char symbol = grid[cell];
  std::string text(1, symbol);
  const int arity = arity_of(symbol);
  if (arity == 0) {
    return text;
  }
  text += '(';
  for (int a = 0; a < arity; ++a) {
    text += (a == 0 ? "" : ",") + grid_infix(grid, first, first[cell] + a);
  }
  return text + ')';
}

}  // namespace

chromosome_tree build_tree(const chromosome_symbols& chromosome) {
  chromosome_tree tree;
  tree.symbols = chromosome;
  std::array<std::array<int, grid_cells>, gene_count> first{};
  for (int j = 0; j < gene_count; ++j) {
    translate_gene(gene_symbols(chromosome.data() + j * gene_length, gene_length), tree.grids[j]);
    first[j] = first_arguments(tree.grids[j]);
  }
  add_joined_genes(tree, gene_count - 1, first);
  return tree;
}

std::string infix_of(const chromosome_tree& tree) {
  return infix_from(tree, 0);
}

std::string subexpression(const gene_grid& grid, int cell) {
  return grid_infix(grid, first_arguments(grid), cell);
}

int argument_cell(const gene_grid& grid, int cell, int a) {
  return first_arguments(grid)[cell] + a;
}

std::string genes_text(const chromosome_symbols& chromosome) {
  std::string text;
  for (int j = 0; j < gene_count; ++j) {
    text += (j == 0 ? "" : " ") + std::string(chromosome.begin() + j * gene_length,
                                              chromosome.begin() + (j + 1) * gene_length);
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
symbol_gloss gloss_of(const alphabet_row& row) {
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
                  std::to_string(du_iteration_limit) +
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

const std::vector<symbol_gloss>& symbol_glossary() {
  static const std::vector<symbol_gloss> glossary = [] {
    std::vector<symbol_gloss> rows;
    for (const alphabet_row& row : alphabet) {
      rows.push_back(gloss_of(row));
    }
    return rows;
  }();
  return glossary;
}

std::string glossary_text() {
  std::string text;
  for (const symbol_gloss& gloss : symbol_glossary()) {
    std::string call = gloss.call;
    call.resize(std::max<std::size_t>(call.size(), 18), ' ');
    text += "  " + call + " " + std::string(gloss.name) + ": " + std::string(gloss.words) + "\n";
  }
  return text;
}

}  // namespace stackgep::lab
