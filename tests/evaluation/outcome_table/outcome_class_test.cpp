// Classes of gene keys: the class of a key is the key of the gene its rules
// write, worked out here on the gene's tree, and genes of one class have the
// same outcomes on every state by the interpreter.
#include "evaluation/outcome_table/outcome_class.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "blockworld/stack_state.hpp"
#include "evaluation/outcome_table/outcome_fill.hpp"
#include "support/genes.hpp"

namespace stackgep {
namespace {

// A gene's tree as it is read: node n is the n-th symbol, its arguments the
// next symbols not yet taken, level by level.
struct gene_tree {
  std::string symbols;
  std::vector<std::vector<int>> arguments;
  std::vector<int> level;
};

gene_tree tree_of(const std::string& gene) {
  gene_tree tree;
  int next = 1;
  for (int n = 0; n < next && n < static_cast<int>(gene.size()); ++n) {
    tree.symbols += gene[static_cast<std::size_t>(n)];
    tree.level.push_back(n == 0 ? 0 : -1);
    tree.arguments.emplace_back();
    for (int a = 0; a < arity_of(gene[static_cast<std::size_t>(n)]); ++a) {
      tree.arguments.back().push_back(next++);
    }
  }
  for (int n = 0; n < static_cast<int>(tree.symbols.size()); ++n) {
    for (const int a : tree.arguments[static_cast<std::size_t>(n)]) {
      tree.level[static_cast<std::size_t>(a)] = tree.level[static_cast<std::size_t>(n)] + 1;
    }
  }
  return tree;
}

std::vector<int> nodes_below(const gene_tree& tree, int root) {
  std::vector<int> nodes{root};
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    for (const int a : tree.arguments[static_cast<std::size_t>(nodes[k])]) {
      nodes.push_back(a);
    }
  }
  return nodes;
}

// Whether some node that reads a value follows a loop on the same level
// within one argument of a loop.
bool some_node_may_read_other_cells(const gene_tree& tree) {
  for (int loop = 0; loop < static_cast<int>(tree.symbols.size()); ++loop) {
    if (tree.symbols[static_cast<std::size_t>(loop)] != 'A') {
      continue;
    }
    for (const int argument : tree.arguments[static_cast<std::size_t>(loop)]) {
      const std::vector<int> nodes = nodes_below(tree, argument);
      for (const int m : nodes) {
        for (const int n : nodes) {
          if (tree.symbols[static_cast<std::size_t>(m)] == 'A' && n > m &&
              tree.level[static_cast<std::size_t>(n)] == tree.level[static_cast<std::size_t>(m)] &&
              std::string("NRC=").find(tree.symbols[static_cast<std::size_t>(n)]) !=
                  std::string::npos) {
            return true;
          }
        }
      }
    }
  }
  return false;
}

// The sensor of the terminal whose value node n passes on; none for a truth
// value.
sensor passed_on(const gene_tree& tree, int n) {
  const char symbol = tree.symbols[static_cast<std::size_t>(n)];
  if (symbol == 'R' || symbol == 'C') {
    return passed_on(tree, tree.arguments[static_cast<std::size_t>(n)][0]);
  }
  return is_terminal_symbol(symbol) ? sensor_read_by(symbol) : sensor::none;
}

bool is_pass(const gene_tree& tree, int n) {
  const char symbol = tree.symbols[static_cast<std::size_t>(n)];
  if (symbol != 'R' && symbol != 'C') {
    return false;
  }
  const sensor read = passed_on(tree, tree.arguments[static_cast<std::size_t>(n)][0]);
  return symbol == 'R' ? read != sensor::current_stack && read != sensor::top_correct_block
                       : read != sensor::next_needed_block;
}

bool acts(const gene_tree& tree, int n) {
  const char symbol = tree.symbols[static_cast<std::size_t>(n)];
  if (symbol == 'A' || ((symbol == 'R' || symbol == 'C') && !is_pass(tree, n))) {
    return true;
  }
  for (const int a : tree.arguments[static_cast<std::size_t>(n)]) {
    if (acts(tree, a)) {
      return true;
    }
  }
  return false;
}

// The gene in reading order from `root`, every node in `as_u` written "u"
// without the nodes below it, padded with "u" to `length`.
std::string written(const gene_tree& tree, int root, const std::vector<bool>& as_u,
                    std::size_t length) {
  std::string gene;
  std::vector<int> nodes{root};
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const auto n = static_cast<std::size_t>(nodes[k]);
    gene += as_u[n] ? 'u' : tree.symbols[n];
    if (!as_u[n]) {
      nodes.insert(nodes.end(), tree.arguments[n].begin(), tree.arguments[n].end());
    }
  }
  return gene + std::string(length - gene.size(), 'u');
}

// The gene of its class: without its root negations, with every loop body
// that is a terminal made "u"; where no node may read other cells than its
// arguments, also with removals that are passes over truth values made
// placements, without root passes, and with every loop body that does not
// act made "u".
std::string of_its_class(const std::string& gene) {
  gene_tree tree = tree_of(gene);
  const bool further = !some_node_may_read_other_cells(tree);
  const auto nodes = static_cast<int>(tree.symbols.size());
  std::vector<bool> as_u(static_cast<std::size_t>(nodes));
  for (int n = 0; n < nodes; ++n) {
    if (tree.symbols[static_cast<std::size_t>(n)] == 'A') {
      const int body = tree.arguments[static_cast<std::size_t>(n)][0];
      as_u[static_cast<std::size_t>(body)] =
          is_terminal_symbol(tree.symbols[static_cast<std::size_t>(body)]) ||
          (further && !acts(tree, body));
    }
  }
  const gene_tree read = tree;
  for (int n = 0; further && n < nodes; ++n) {
    if (tree.symbols[static_cast<std::size_t>(n)] == 'R' && is_pass(read, n) &&
        passed_on(read, n) == sensor::none) {
      tree.symbols[static_cast<std::size_t>(n)] = 'C';
    }
  }
  int root = 0;
  while (tree.symbols[static_cast<std::size_t>(root)] == 'N' || (further && is_pass(read, root))) {
    root = tree.arguments[static_cast<std::size_t>(root)][0];
  }
  return written(tree, root, as_u, gene.size());
}

std::vector<stored_code> codes_of(const std::string& gene) {
  std::vector<stored_code> codes;
  for (const char symbol : gene) {
    codes.push_back(
        static_cast<stored_code>(code_by_character[static_cast<unsigned char>(symbol)]));
  }
  return codes;
}

TEST(outcome_class, a_class_writes_the_gene_by_its_rules) {
  struct row {
    const char* gene;
    const char* unified;
  };
  const row rows[] = {
      {"Atuuuuuuu", "Auuuuuuuu"},
      {"Aptuuuuuu", "Autuuuuuu"},  // the condition stays as it is
      {"ARutuuuuu", "ARutuuuuu"},  // a body that acts stays
      {"ANpptuuuu", "Aupuuuuuu"},  // one that does not is "u"
      {"ARupuuuuu", "Auuuuuuuu"},  // a removal of "p" is a pass
      {"ARuNtuuuu", "Auuuuuuuu"},  // so is a removal of a truth value
      {"ApRNtuuuu", "AuCNtuuuu"},  // which is read as a placement
      {"ACuAtuuuu", "ACuAuuuuu"},  // a pass over a loop acts through it
      {"RCtuuuuuu", "RCtuuuuuu"},  // a pass below the root stays
      {"RApAtuupp", "AuAuuuuuu"},  // a root pass goes, then every body goes
      {"NCRtuuuuu", "Rtuuuuuuu"},  // root negations and passes go
      {"CNtuuuuuu", "tuuuuuuuu"},  // in any order
      {"NApAtuupp", "AuAuuuuuu"},  // a root negation goes
      {"NNRtuuuuu", "Rtuuuuuuu"},  // every root negation; a removal of "t" acts
      {"NNNtuuuuu", "tuuuuuuuu"},  // down to a terminal
      {"tAAuupppp", "tuuuuuuuu"},  // positions not read stay out of the key
      // A removal after a loop on its level, in a loop's argument: the gene
      // keeps the first two rules only.
      {"AAuARuuNtuuuuuuuuuu", "AAuARuuNtuuuuuuuuuu"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.gene);
    EXPECT_EQ(of_its_class(r.gene), r.unified);
    EXPECT_EQ(outcome_class(expressed_key(codes_of(r.gene))), expressed_key(codes_of(r.unified)));
  }
  // Any 64-bit value is read only as far as the longest gene: this one's
  // length field says 31, and its symbol numbers (7) name no "A" and no "N".
  EXPECT_EQ(outcome_class(~gene_key{0}), ~gene_key{0});
  // Keys whose tree ends before their last position keep the first two
  // rules, also where the arities add up to the length as a whole tree's do
  // (such a key once sent the walk of levels round for ever). Each is given
  // its own length: expressed_key would stop at the tree's end.
  const auto key_of_symbols = [](const std::string& symbols) {
    auto key = static_cast<gene_key>(symbols.size());
    for (std::size_t p = 0; p < symbols.size(); ++p) {
      key |= static_cast<gene_key>(distinct_symbol_number(symbols[p]))
             << (key_length_bits + key_symbol_bits * static_cast<int>(p));
    }
    return key;
  };
  EXPECT_EQ(outcome_class(key_of_symbols("tNN")), key_of_symbols("tNN"));
  EXPECT_EQ(outcome_class(key_of_symbols("NtN")), key_of_symbols("tN"));
  for (const char* symbols : {"tA", "AtuNN", "ApuuAuRu", "NRtNNN"}) {
    SCOPED_TRACE(symbols);
    EXPECT_EQ(outcome_class(key_of_symbols(symbols)), first_outcome_class(key_of_symbols(symbols)));
  }
  // Random genes of every head, many of them with loops nested in loops.
  std::mt19937 rng(31);
  const std::string head_symbols = "NRCAAAAutp";
  for (int head = 1; head <= most_head_length; ++head) {
    for (int n = 0; n < 3000; ++n) {
      std::string gene;
      for (int p = 0; p < 2 * head + 1; ++p) {
        gene += p < head ? head_symbols[rng() % head_symbols.size()] : "utp"[rng() % 3];
      }
      ASSERT_EQ(outcome_class(expressed_key(codes_of(gene))),
                expressed_key(codes_of(of_its_class(gene))))
          << gene;
    }
  }
}

TEST(outcome_class, genes_of_one_class_have_the_same_outcome_on_every_state) {
  int unified_genes = 0;
  const auto expect_same_outcomes = [&unified_genes](const std::string& gene) {
    const std::string unified = of_its_class(gene);
    unified_genes += unified != gene ? 1 : 0;
    for (const int iteration_limit : {20, 3}) {
      for (int state = 0; state < stack_state_count; ++state) {
        ASSERT_EQ(
            gene_outcome(gene_symbols(gene.data(), gene.size()), state, iteration_limit),
            gene_outcome(gene_symbols(unified.data(), unified.size()), state, iteration_limit))
            << gene << " and " << unified << ", state " << state << ", limit " << iteration_limit;
      }
    }
  };
  // Genes whose walks change shape once a loop has finished, so that nodes
  // read cells of other sub-trees: those cells hold markers by then.
  for (const char* gene : testing::shifting_genes()) {
    expect_same_outcomes(gene);
  }
  std::mt19937 rng(5);
  for (int head = 2; head <= most_head_length; ++head) {
    for (int n = 0; n < 400; ++n) {
      const std::string gene = testing::loop_rich_gene(rng, head);
      expect_same_outcomes(gene);
      // The same gene below one or two root negations, a gene of a longer
      // head.
      if (head + 2 <= most_head_length) {
        expect_same_outcomes((n % 2 == 0 ? "N" : "NN") + gene + (n % 2 == 0 ? "u" : "uu"));
      }
    }
  }
  // Genes as the operators make them, with removals and placements as often
  // as negations.
  for (int head = 2; head <= most_head_length; ++head) {
    for (int n = 0; n < 400; ++n) {
      expect_same_outcomes(testing::random_gene(rng, head));
    }
  }
  // Many of these genes have a loop whose body is a terminal other than "u",
  // or a root negation.
  EXPECT_GT(unified_genes, 500);
}

}  // namespace
}  // namespace stackgep
