// A chromosome's expression tree as a picture: Graphviz DOT for those who
// lay it out themselves, and an SVG drawn here, nodes and edges, each gene's
// sub-tree named below it. Both are the same bytes for the same chromosome.
#pragma once

#include <string>

#include "tools/lab/chromosome_tree.hpp"

namespace stackgep::lab {

// A "digraph" with one node per symbol (numbered n0, n1, ... in pre-order),
// arguments in order from left to right, the edge from an "=" to a gene's
// root labelled "gene j" and those of every "A" labelled body and condition.
// (Clusters per gene would name the genes too, but Graphviz then no longer
// keeps the arguments in order.) Ends with a line feed.
[[nodiscard]] std::string tree_dot(const chromosome_tree& tree);

// A standalone SVG document; the condition edge of every "A" is dashed, and a
// legend glosses the symbols.
[[nodiscard]] std::string tree_svg(const chromosome_tree& tree);

}  // namespace stackgep::lab
