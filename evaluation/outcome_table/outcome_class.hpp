// Classes of gene keys: genes that run alike on every stack share the
// outcomes of one class, so that a gene new to the outcome table takes them
// from a gene of its class met before instead of being run for them.
#pragma once

#include "evaluation/outcome_table/gene_keys.hpp"

namespace stackgep {

// The class of a gene's key, such that genes of one class run alike on
// every stack and have the same outcomes: the key of a gene that runs as
// this one does, written in fewer symbols or in fewer kinds of them.
// - A gene's own value is read by nothing, and a negation moves no block:
//   "N" and the sub-tree below it, the rest of the gene in reading order,
//   run alike, so root negations go.
// - A loop's body is walked for what it does to the stack, and its value is
//   read by no node (the loop's own value is "V" once it finishes, and then
//   the body is passed over): a body that is a terminal is read as "u".
// Where every node of the gene reads its own arguments, on every walk, the
// values a node can pass on follow from the tree, and the class goes
// further:
// - A removal moves a block only when its argument reads "u" or "t", a
//   placement only when it reads "p"; the value passed up to them is fixed
//   by the tree (a terminal's own, a truth value from a negation, an
//   equality or a finished loop, and what a removal or placement passes on).
//   One that never moves a block is a pass: it passes its argument's value
//   on, as a removal or placement does. A removal that is a pass over a
//   truth value is read as a placement, which passes it on alike.
// - Passes at the root go as root negations do.
// - A loop body that moves no block and holds no loop is read as "u".
// Nodes read other cells than their arguments only in the walks of a loop's
// argument where a loop inside it has finished (evaluation/walk_course.hpp):
// on later iterations that inner loop takes no argument cells, so nodes
// after it on its level read cells further left. A gene has no such node
// when, in every loop's argument, no negation, removal, placement or
// equality follows a loop on the same level. Keys whose symbols do not make
// a whole tree of their length keep the first two rules only.
[[nodiscard]] gene_key outcome_class(gene_key key) noexcept;

// The class by the first two rules alone, which is quicker to work out:
// genes of one such class run alike as well, but genes of one outcome_class
// may fall in several. Each class is the key of a gene that runs as the
// gene of `key` does, so classes by either rule can share one table.
[[nodiscard]] gene_key first_outcome_class(gene_key key) noexcept;

}  // namespace stackgep
