#include "evaluation/outcome_table/outcome_class.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace stackgep {

namespace {

static_assert(most_gene_length < 31, "a bit per position, and a position for none");

// Of each symbol number of a key, what the class's rules ask of it, as
// small unsigned numbers, so that the passes below combine them without a
// branch: the symbols differ from gene to gene, and a branch on them would
// be mispredicted.
constexpr gene_key number_mask = (gene_key{1} << key_symbol_bits) - 1;
constexpr int number_count = 1 << key_symbol_bits;
// Which sensors' values a node moves a block on, a bit per sensor: a
// removal on "u" and "t", a placement on "p".
constexpr unsigned sensor_bit(sensor s) {
  return 1u << static_cast<unsigned>(s);
}
struct number_row {
  unsigned arity = 0;
  // The sensor a terminal reads, as a number (none is 0).
  unsigned reads = 0;
  // A terminal; a loop; a node that reads its arguments' values; a removal
  // or placement, which passes its argument's value on (0 or 1 each).
  unsigned terminal = 0;
  unsigned loop = 0;
  unsigned reader = 0;
  unsigned passes_on = 0;
  unsigned moves_on = 0;
  // The bits of its argument places in a word of bits by position, from the
  // first: none, one or two.
  unsigned argument_bits = 0;
};
constexpr std::array<number_row, number_count> by_number = [] {
  std::array<number_row, number_count> table{};
  for (const char symbol : distinct_symbols) {
    const symbol_role role = role_of(symbol);
    const bool passes_on = role == symbol_role::removal || role == symbol_role::placement;
    table[static_cast<std::size_t>(distinct_symbol_number(symbol))] =
        number_row{static_cast<unsigned>(arity_of(symbol)),
                   static_cast<unsigned>(sensor_read_by(symbol)),
                   role == symbol_role::terminal,
                   role == symbol_role::do_until,
                   role == symbol_role::negation || passes_on || role == symbol_role::equality,
                   passes_on,
                   role == symbol_role::removal
                       ? sensor_bit(sensor::current_stack) | sensor_bit(sensor::top_correct_block)
                   : role == symbol_role::placement ? sensor_bit(sensor::next_needed_block)
                                                    : 0u,
                   (1u << arity_of(symbol)) - 1u};
  }
  return table;
}();
static_assert(static_cast<int>(sensor::none) == 0, "no sensor reads as 0");
// The rules know what each role reads, passes on and moves, with the
// meanings of blockworld/operations.hpp; a new role needs its own rule.
static_assert(
    [] {
      for (const alphabet_row& row : alphabet) {
        switch (row.role) {
          case symbol_role::terminal:
          case symbol_role::negation:
          case symbol_role::removal:
          case symbol_role::placement:
          case symbol_role::do_until:
          case symbol_role::equality:
            break;
          case symbol_role::none:
            return false;
        }
      }
      return true;
    }(),
    "every symbol has a role the class rules know");
constexpr auto negation_number =
    static_cast<gene_key>(distinct_symbol_number(symbol_of_role(symbol_role::negation)));
constexpr auto placement_number =
    static_cast<gene_key>(distinct_symbol_number(symbol_of_role(symbol_role::placement)));
constexpr auto body_terminal_number = static_cast<gene_key>(distinct_symbol_number('u'));
constexpr auto do_until_number = static_cast<gene_key>(distinct_symbol_number(do_until_symbol));
static_assert(by_number[negation_number].arity == 1 && by_number[placement_number].arity == 1);
static_assert(by_number[body_terminal_number].terminal != 0);

[[nodiscard]] gene_key number_at(gene_key key, int p) noexcept {
  return key >> (key_length_bits + key_symbol_bits * p) & number_mask;
}

// The first two rules, which hold for every gene: root negations go, and
// every loop body that is a terminal is read as "u".
gene_key without_root_negations_and_terminal_bodies(gene_key key, int length) noexcept {
  // A root negation has one argument, whose sub-tree is every position after
  // the root: the key of that sub-tree is this key's symbols after the first.
  // A negation always has its argument, so a gene that reads one position
  // has none at its root.
  while (length > 1 && number_at(key, 0) == negation_number) {
    --length;
    key = key >> (key_length_bits + key_symbol_bits) << key_length_bits |
          static_cast<gene_key>(length);
  }
  gene_key unified = key;
  // Where the arguments of the node at p start: the positions are in
  // reading order, so each node's follow those of the nodes before it.
  int arguments = 1;
  for (int p = 0; p < length; ++p) {
    const gene_key number = number_at(key, p);
    if (number == do_until_number && arguments < length) {
      const int body = key_length_bits + key_symbol_bits * arguments;
      if (by_number[key >> body & number_mask].terminal != 0) {
        unified = (unified & ~(number_mask << body)) | body_terminal_number << body;
      }
    }
    arguments += static_cast<int>(by_number[number].arity);
  }
  return unified;
}

}  // namespace

gene_key first_outcome_class(gene_key key) noexcept {
  return without_root_negations_and_terminal_bodies(
      key,
      std::min(static_cast<int>(key & ((gene_key{1} << key_length_bits) - 1)), most_gene_length));
}

gene_key outcome_class(gene_key key) noexcept {
  // A key's length is at most most_gene_length; reading no further keeps
  // every shift within the key for any 64-bit value.
  const int length =
      std::min(static_cast<int>(key & ((gene_key{1} << key_length_bits) - 1)), most_gene_length);
  // Arrays by position: the roots up to two past the gene, where a leaf's
  // argument places would be.
  constexpr std::size_t room = most_gene_length + 2;
  std::array<std::uint8_t, room> numbers;
  std::array<std::uint8_t, room> arguments;
  // Each position has the outermost root of a loop's argument above or at
  // it, or no_root: two nodes with the same such root lie in one argument of
  // that loop. Every place starts as no_root, so that a key that is no whole
  // tree reads only places written.
  constexpr unsigned no_root = 31;
  std::array<std::uint8_t, room> argument_root;
  argument_root.fill(no_root);
  // One pass in reading order works out where each node's arguments start,
  // whether the key is a whole tree, and whether, in some loop's argument, a
  // node that reads a value follows a loop on the same level. The positions
  // the tree reads so far are those below `next`; a key whose tree ends
  // before its last position is no whole tree either, though its arities may
  // add up to its length (as "tNN" does). A level starts where the first
  // node of the level before has its arguments. Each level keeps a bit for
  // each root whose argument holds a loop so far on that level.
  int next = 1;
  bool within = true;
  int level_start = 1;
  std::uint32_t roots_with_loops = 0;
  std::uint32_t reads_other_cells = 0;
  for (int p = 0; p < length; ++p) {
    // Choices by masks of all ones or zeros: written as conditional
    // expressions, they became branches on the symbols.
    within = within & (p < next);
    numbers[p] = static_cast<std::uint8_t>(number_at(key, p));
    const number_row& row = by_number[numbers[p]];
    const auto first = static_cast<unsigned>(std::min(next, length));
    arguments[p] = static_cast<std::uint8_t>(first);
    next += static_cast<int>(row.arity);
    const unsigned starts_level = 0u - static_cast<unsigned>(p == level_start);
    level_start = static_cast<int>((first & starts_level) |
                                   (static_cast<unsigned>(level_start) & ~starts_level));
    roots_with_loops &= ~starts_level;
    const unsigned root = argument_root[p];
    const std::uint32_t root_bit = std::uint32_t{root != no_root} << root;
    reads_other_cells |= row.reader & (roots_with_loops >> root);
    roots_with_loops |= row.loop * root_bit;
    // A loop's arguments are roots themselves unless a root lies above.
    // Both argument places are written whatever the arity: a place that is
    // no argument of this node is the argument of a later one, written again
    // then.
    const unsigned new_roots = 0u - (static_cast<unsigned>(root == no_root) & row.loop);
    argument_root[first] = static_cast<std::uint8_t>((first & new_roots) | (root & ~new_roots));
    argument_root[first + 1] =
        static_cast<std::uint8_t>(((first + 1) & new_roots) | (root & ~new_roots));
  }
  if (!within || next != length || length == 0 || (reads_other_cells & 1u) != 0) {
    return without_root_negations_and_terminal_bodies(key, length);
  }
  // From the leaves up (a node's arguments come after it in reading order):
  // the sensor of the value each node passes on (0 for a truth value, two
  // bits by position in one word), whether it is a removal or placement that
  // never moves a block (a pass), and whether its sub-tree may move a block
  // or holds a loop (acts). Words of bits keep every argument's facts in
  // registers, and each node's sensor waits on its first argument's through
  // one shift and mask.
  static_assert(2 * most_gene_length < 64, "two bits per position");
  std::uint64_t passed_by_position = 0;
  std::uint32_t acts = 0;
  std::uint32_t passes = 0;
  for (int p = length - 1; p >= 0; --p) {
    const number_row& row = by_number[numbers[p]];
    const unsigned first = arguments[p];
    const auto from_first = static_cast<unsigned>(passed_by_position >> (2 * first) & 3u);
    const unsigned moves = row.moves_on >> from_first & 1u;
    const unsigned pass = row.passes_on & (moves ^ 1u);
    const unsigned passed = row.reads | (from_first & (0u - row.passes_on));
    passed_by_position |= std::uint64_t{passed} << (2 * p);
    passes |= pass << p;
    const unsigned arguments_act = (acts >> first & row.argument_bits) != 0;
    acts |= (row.loop | moves | arguments_act) << p;
    // A pass over a truth value, read as a placement.
    const unsigned as_placement = pass & (from_first == 0);
    numbers[p] = static_cast<std::uint8_t>(numbers[p] ^
                                           ((numbers[p] ^ placement_number) & (0u - as_placement)));
  }
  // Root negations and passes go; each has one argument, the rest of the
  // gene in reading order.
  int root = 0;
  while (numbers[root] == negation_number || (passes >> root & 1u) != 0) {
    ++root;
  }
  // Loop bodies that do not act are read as "u", and the positions below
  // them go: reading order without them is the order of the tree without
  // them. Each node marks its arguments.
  std::uint32_t as_u = 0;
  std::uint32_t gone = 0;
  gene_key unified = 0;
  int shift = key_length_bits;
  int kept = 0;
  for (int p = root; p < length; ++p) {
    const number_row& row = by_number[numbers[p]];
    const unsigned first = arguments[p];
    const unsigned here_gone = gone >> p & 1u;
    const unsigned here_as_u = as_u >> p & 1u;
    gone |= (row.argument_bits << first) & (0u - (here_gone | here_as_u));
    as_u |= (row.loop & ((acts >> first & 1u) ^ 1u)) << first;
    const gene_key number =
        numbers[p] ^ ((numbers[p] ^ body_terminal_number) & (gene_key{0} - here_as_u));
    const gene_key keep = here_gone ^ 1u;
    unified |= (number * keep) << shift;
    shift += static_cast<int>(key_symbol_bits * keep);
    kept += static_cast<int>(keep);
  }
  return unified | static_cast<gene_key>(kept);
}

}  // namespace stackgep
