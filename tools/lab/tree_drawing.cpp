/*
 * Draws the expression tree of a chromosome, as Graphviz text or as a finished SVG picture. The
 * Graphviz form lists nodes and edges and leaves their placing to the reader of the file. The SVG
 * form first gives each node a column and a depth, then works out the size of the picture from the
 * tree and its texts, and only then writes the shapes. Both forms share the colours and the rule
 * for labelling a loop's arguments, so they show the same distinctions.
 */
#include "tools/lab/tree_drawing.hpp"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <vector>

namespace stackgep::lab {

namespace {

// Fill colours by what a node is.
constexpr const char* joining_colour = "#e6e6e6";
constexpr const char* loop_colour = "#f8d5a8";
constexpr const char* function_colour = "#cfe0f3";
constexpr const char* terminal_colour = "#fbf0bf";

// The order of the tests matters. A negative gene marks a node that joins genes, and it must be
// recognised before its symbol is looked at; a loop is picked out before the arity test, which has
// only the two remaining colours to give.
const char* colour_of(const tree_node& node) {
  if (node.gene < 0) {
    return joining_colour;
  }
  if (role_of(node.symbol) == symbol_role::do_until) {
    return loop_colour;
  }
  return arity_of(node.symbol) > 0 ? function_colour : terminal_colour;
}

// The label of the edge from a node to its argument a: the two arguments of
// "A" are its body and its condition.
const char* argument_label(const tree_node& node, std::size_t a) {
  // Null means that the edge has no label. Both drawings also use it to tell a loop's edges from
  // others.
  if (node.gene < 0 || role_of(node.symbol) != symbol_role::do_until) {
    return nullptr;
  }
  return a == 0 ? "body" : "condition";
}

// Node lines and edges must use the same name, which is built from the index in tree.nodes.
std::string node_name(int number) {
  return "n" + std::to_string(number);
}

// Picture geometry, in pixels.
constexpr double radius = 15;
// Neighbouring leaves are 46 pixels apart from centre to centre, which leaves 46 - 30 = 16 between
// their circles.
constexpr double column_step = 46;
// Rows leave 64 - 30 = 34 pixels of height for the edges between them.
constexpr double row_step = 64;
constexpr double margin = 24;
constexpr double title_height = 52;
constexpr double character_width = 7.2;  // of the 12-pixel text, generously
constexpr double legend_line = 16;

// One decimal is enough for pixels and keeps the coordinates short.
std::string number(double value) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(1) << value;
  return text.str();
}

// Positions in units of columns and rows, indexed by node number like tree.nodes; they become
// pixels only in the SVG code. columns counts the leaves placed so far and depth_count is the
// greatest depth plus one.
struct layout {
  std::vector<double> x;  // in columns
  std::vector<int> depth;
  int columns = 0;
  int depth_count = 0;
  std::vector<std::pair<double, double>> gene_spans;  // first and last column of each gene
};

// Leaves take the columns from left to right; a node stands over the middle
// of its first and last argument, so the sub-trees never overlap.
double place(const chromosome_tree& tree, int number, int depth, layout& out) {
  const tree_node& node = tree.nodes[number];
  out.depth[number] = depth;
  out.depth_count = std::max(out.depth_count, depth + 1);
  if (node.children.empty()) {
    // A leaf takes the next free column, so the order in which the recursion visits leaves is
    // their order from left to right.
    out.x[number] = out.columns++;
  } else {
    double first = 0;
    double last = 0;
    for (std::size_t c = 0; c < node.children.size(); ++c) {
      // The arguments must be placed before the node, whose own position depends on theirs.
      const double child = place(tree, node.children[c], depth + 1, out);
      first = c == 0 ? child : first;
      last = child;
    }
    // Arguments in columns 0 and 1 put the node at 0.5; a single argument puts it straight above.
    out.x[number] = (first + last) / 2;
  }
  return out.x[number];
}

layout lay_out(const chromosome_tree& tree) {
  layout out;
  out.x.resize(tree.nodes.size());
  out.depth.resize(tree.nodes.size());
  // Node 0 is the root, so the tree must have at least one node.
  place(tree, 0, 0, out);
  // Each span starts reversed, with limits beyond any real column, so that the first node of the
  // gene replaces both ends.
  out.gene_spans.assign(static_cast<std::size_t>(tree.genes), {1e9, -1e9});
  for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
    const int gene = tree.nodes[n].gene;
    // Joining nodes belong to no gene and would index the spans with a negative number.
    if (gene >= 0) {
      auto& span = out.gene_spans[static_cast<std::size_t>(gene)];
      span = {std::min(span.first, out.x[n]), std::max(span.second, out.x[n])};
    }
  }
  return out;
}

}  // namespace

// Writes all nodes before the edges, so their style is given before an edge mentions them. The
// ordering=out attribute makes Graphviz keep the arguments from left to right in the order of the
// edges, without which body and condition could change places.
std::string tree_dot(const chromosome_tree& tree) {
  std::ostringstream dot;
  dot << "digraph chromosome {\n"
      << "  label=\"" << genes_text(tree.symbols, tree.gene_length) << "\";\n"
      << "  labelloc=t;\n"
      << "  ordering=out;\n"
      << "  node [shape=circle, style=filled, fontname=\"Helvetica\"];\n"
      << "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  auto node_line = [&](int n) {
    const tree_node& node = tree.nodes[n];
    dot << "  " << node_name(n) << " [label=\"" << node.symbol << "\", fillcolor=\""
        << colour_of(node) << "\"" << (node.gene < 0 ? ", shape=box" : "") << "];\n";
  };
  for (int n = 0; n < static_cast<int>(tree.nodes.size()); ++n) {
    node_line(n);
  }
  for (int n = 0; n < static_cast<int>(tree.nodes.size()); ++n) {
    const tree_node& node = tree.nodes[n];
    for (std::size_t a = 0; a < node.children.size(); ++a) {
      const tree_node& child = tree.nodes[node.children[a]];
      dot << "  " << node_name(n) << " -> " << node_name(node.children[a]);
      // A loop's edge is named after its argument, with the condition dashed. An edge from a
      // joining node gets a gene number only where it enters a gene; one to another joining node
      // stays bare.
      if (const char* label = argument_label(node, a)) {
        dot << " [label=\"" << label << "\"" << (a == 1 ? ", style=dashed" : "") << "]";
      } else if (node.gene < 0 && child.gene >= 0) {
        dot << " [label=\"gene " << child.gene << "\"]";
      }
      dot << ";\n";
    }
  }
  dot << "}\n";
  return dot.str();
}

// Everything is measured first, because the size stands in the opening tag. Vertically the picture
// stacks the two title lines, the tree, the gene bars and the legend, each placed from the one
// above.
std::string tree_svg(const chromosome_tree& tree) {
  const layout shape = lay_out(tree);
  const std::string title = genes_text(tree.symbols, tree.gene_length);
  const std::string infix = infix_of(tree);
  std::vector<std::string> legend;
  for (const symbol_gloss& gloss : symbol_glossary(tree.iteration_limit)) {
    legend.push_back(gloss.call + "  " + gloss.name +
                     (gloss.symbol == equal_symbol ? ": joins the genes" : ""));
  }
  legend.push_back(std::string(1, do_until_symbol) +
                   ": solid edge to the body, dashed edge to the condition");

  // The distance between the outer centres plus a radius on both sides: 3 leaves need 2 x 46 + 30
  // = 122 pixels.
  const double tree_width = (shape.columns - 1) * column_step + 2 * radius;
  // Long text can be wider than a small tree. The width is estimated from the number of
  // characters, so 30 of them count as 216 pixels.
  std::size_t widest_text = std::max(title.size(), infix.size());
  for (const std::string& line : legend) {
    widest_text = std::max(widest_text, line.size());
  }
  const double width =
      2 * margin + std::max(tree_width, static_cast<double>(widest_text) * character_width);
  // The centre of column 0, chosen so that the tree stands in the middle. When the tree is the
  // widest part this is 24 + 15 = 39.
  const double left = (width - tree_width) / 2 + radius;
  const double top = margin + title_height + radius;
  // The gene bars lie 14 pixels below the lowest circles. With 3 rows top is 91, so the bars are
  // at 91 + 128 + 15 + 14 = 248 and the legend starts at 288.
  const double genes_y = top + (shape.depth_count - 1) * row_step + radius + 14;
  const double legend_top = genes_y + 40;
  const double height = legend_top + static_cast<double>(legend.size()) * legend_line + margin;
  auto x_of = [&](std::size_t n) { return left + shape.x[n] * column_step; };
  auto y_of = [&](std::size_t n) { return top + shape.depth[n] * row_step; };

  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(width) << "\" height=\""
      << number(height) << "\" viewBox=\"0 0 " << number(width) << ' ' << number(height)
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "  <rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "  <text x=\"" << number(width / 2) << "\" y=\"" << number(margin + 12)
      << "\" text-anchor=\"middle\" font-size=\"15\" font-family=\"monospace\">" << title
      << "</text>\n"
      << "  <text x=\"" << number(width / 2) << "\" y=\"" << number(margin + 34)
      << "\" text-anchor=\"middle\" font-family=\"monospace\">" << infix << "</text>\n";
  // SVG paints in document order, so the edges come first and the nodes lie over their ends. A
  // line runs from the bottom of a node to the top of its argument.
  for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
    const tree_node& node = tree.nodes[n];
    for (std::size_t a = 0; a < node.children.size(); ++a) {
      const auto child = static_cast<std::size_t>(node.children[a]);
      const char* label = argument_label(node, a);
      svg << "  <line class=\"edge\" x1=\"" << number(x_of(n)) << "\" y1=\""
          << number(y_of(n) + radius) << "\" x2=\"" << number(x_of(child)) << "\" y2=\""
          << number(y_of(child) - radius) << "\" stroke=\"#555555\" stroke-width=\"1.5\""
          << (label != nullptr && a == 1 ? " stroke-dasharray=\"5 3\"" : "") << "/>\n";
    }
  }
  for (std::size_t n = 0; n < tree.nodes.size(); ++n) {
    const tree_node& node = tree.nodes[n];
    svg << "  <g class=\"node\">";
    // A joining node is a square with sides of twice the radius, so edges meet its border at the
    // same height as a circle's.
    if (node.gene < 0) {
      svg << "<rect x=\"" << number(x_of(n) - radius) << "\" y=\"" << number(y_of(n) - radius)
          << "\" width=\"" << number(2 * radius) << "\" height=\"" << number(2 * radius)
          << "\" rx=\"4\"";
    } else {
      svg << "<circle cx=\"" << number(x_of(n)) << "\" cy=\"" << number(y_of(n)) << "\" r=\""
          << number(radius) << "\"";
    }
    // The y of a text is its baseline, so 5 pixels are added to make the symbol look centred.
    svg << " fill=\"" << colour_of(node) << "\" stroke=\"#333333\"/><text x=\"" << number(x_of(n))
        << "\" y=\"" << number(y_of(n) + 5) << "\" text-anchor=\"middle\" font-size=\"14\">"
        << node.symbol << "</text></g>\n";
  }
  // A bar reaches a radius beyond the outer centres of its gene, so a gene with a single leaf
  // still gets one 30 pixels wide. Each gene needs at least one node, or its span would keep the
  // reversed starting limits.
  for (int j = 0; j < tree.genes; ++j) {
    const auto& [first, last] = shape.gene_spans[static_cast<std::size_t>(j)];
    const double from = left + first * column_step - radius;
    const double to = left + last * column_step + radius;
    svg << "  <line x1=\"" << number(from) << "\" y1=\"" << number(genes_y) << "\" x2=\""
        << number(to) << "\" y2=\"" << number(genes_y) << "\" stroke=\"#999999\"/>\n"
        << "  <text x=\"" << number((from + to) / 2) << "\" y=\"" << number(genes_y + 16)
        << "\" text-anchor=\"middle\" fill=\"#555555\">gene " << j << "</text>\n";
  }
  // The legend is aligned with the left margin, not with the centred tree, and its number of lines
  // was already counted in the height.
  for (std::size_t l = 0; l < legend.size(); ++l) {
    svg << "  <text x=\"" << number(margin) << "\" y=\""
        << number(legend_top + static_cast<double>(l) * legend_line) << "\" fill=\"#333333\">"
        << legend[l] << "</text>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace stackgep::lab
