// The gene alphabet: one row per symbol, and everything about symbols derived
// from it. The rows give the integer codes that the genetic operators change,
// each symbol's arity and kind, the role that the interpreter dispatches on,
// whether it moves blocks and which sensor of the block world a terminal
// reads. A new symbol is a new row here, plus its meaning in
// blockworld/operations.hpp and its case in evaluation/interpreter.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace stackgep {

// The empty cell of grids and stacks, which no symbol is.
inline constexpr char empty_cell = '#';

enum class symbol_kind : std::uint8_t { none, function, terminal };

// What the interpreter does with a symbol, one case each.
enum class symbol_role : std::uint8_t {
  none,       // not a symbol: "#", the interpreter's markers, any other character
  terminal,   // its value is its own symbol, whose truth reads a sensor
  negation,   // the opposite truth of its argument
  removal,    // takes the top block away
  placement,  // puts the next needed letter on
  do_until,   // runs its body until its condition holds
  equality,   // whether its two arguments are equal
};

// The sensor of the block world that a terminal's truth reads.
enum class sensor : std::uint8_t {
  none,
  current_stack,      // whether there is a block on the stack
  top_correct_block,  // whether no block is out of place
  next_needed_block,  // whether a letter is needed
};

struct alphabet_row {
  char symbol;
  int codes;  // integer codes that stand for it; 0: it never occurs in a chromosome
  int arity;
  symbol_kind kind;
  symbol_role role;
  bool moves_blocks;
  sensor reads;
};

// Codes are numbered from 1 in row order. "A" has two codes, 4 and 5, so a
// draw over the function codes gives it twice as often as "N", "R" or "C",
// and it converts back to its first code, 4, only. The two-argument "equal"
// has no code, so it never occurs in a chromosome, but every stage that
// examines symbols handles it (the reports join a chromosome's genes by it).
inline constexpr std::array<alphabet_row, 8> alphabet = {{
    {'N', 1, 1, symbol_kind::function, symbol_role::negation, false, sensor::none},
    {'R', 1, 1, symbol_kind::function, symbol_role::removal, true, sensor::none},
    {'C', 1, 1, symbol_kind::function, symbol_role::placement, true, sensor::none},
    {'A', 2, 2, symbol_kind::function, symbol_role::do_until, false, sensor::none},
    {'u', 1, 0, symbol_kind::terminal, symbol_role::terminal, false, sensor::current_stack},
    {'t', 1, 0, symbol_kind::terminal, symbol_role::terminal, false, sensor::top_correct_block},
    {'p', 1, 0, symbol_kind::terminal, symbol_role::terminal, false, sensor::next_needed_block},
    {'=', 0, 2, symbol_kind::function, symbol_role::equality, false, sensor::none},
}};

namespace alphabet_tables {

constexpr int codes_of_kind(symbol_kind kind) {
  int count = 0;
  for (const alphabet_row& row : alphabet) {
    count += row.kind == kind ? row.codes : 0;
  }
  return count;
}

constexpr int rows_with_codes() {
  int count = 0;
  for (const alphabet_row& row : alphabet) {
    count += row.codes > 0 ? 1 : 0;
  }
  return count;
}

// The row of a symbol, -1 for a character that is none.
constexpr int row_of(char symbol) {
  for (int r = 0; r < static_cast<int>(alphabet.size()); ++r) {
    if (alphabet[static_cast<std::size_t>(r)].symbol == symbol) {
      return r;
    }
  }
  return -1;
}

template <typename Value, typename Field>
constexpr std::array<Value, 256> by_character(Value none, Field field) {
  std::array<Value, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const int r = row_of(static_cast<char>(c));
    table[static_cast<std::size_t>(c)] =
        r < 0 ? none : field(alphabet[static_cast<std::size_t>(r)]);
  }
  return table;
}

}  // namespace alphabet_tables

inline constexpr int function_code_count = alphabet_tables::codes_of_kind(symbol_kind::function);
inline constexpr int terminal_code_count = alphabet_tables::codes_of_kind(symbol_kind::terminal);
// Codes run 1..code_count: the functions' first, then the terminals'.
inline constexpr int code_count = function_code_count + terminal_code_count;
// The symbols that occur in chromosomes, each once, in row order.
inline constexpr int distinct_symbol_count = alphabet_tables::rows_with_codes();

inline constexpr int max_arity = [] {
  int most = 0;
  for (const alphabet_row& row : alphabet) {
    most = row.codes > 0 && row.arity > most ? row.arity : most;
  }
  return most;
}();

// The symbol of every code 0..code_count, 0 for code 0.
inline constexpr std::array<char, code_count + 1> symbol_by_code = [] {
  std::array<char, code_count + 1> table{};
  int code = 1;
  for (const alphabet_row& row : alphabet) {
    for (int k = 0; k < row.codes; ++k) {
      table[static_cast<std::size_t>(code++)] = row.symbol;
    }
  }
  return table;
}();

inline constexpr std::array<char, distinct_symbol_count> distinct_symbol_table = [] {
  std::array<char, distinct_symbol_count> table{};
  std::size_t n = 0;
  for (const alphabet_row& row : alphabet) {
    if (row.codes > 0) {
      table[n++] = row.symbol;
    }
  }
  return table;
}();
// "NRCAutp": what a chromosome is written in.
inline constexpr std::string_view distinct_symbols(distinct_symbol_table.data(),
                                                   distinct_symbol_table.size());

// The place of a symbol among the distinct symbols, -1 for a character that
// is none of them.
[[nodiscard]] constexpr int distinct_symbol_number(char symbol) noexcept {
  int number = 0;
  for (const alphabet_row& row : alphabet) {
    if (row.codes > 0) {
      if (row.symbol == symbol) {
        return number;
      }
      ++number;
    }
  }
  return -1;
}

// The first code of every character, 0 for a character without code.
inline constexpr std::array<int, 256> code_by_character = [] {
  std::array<int, 256> table{};
  for (int code = code_count; code >= 1; --code) {
    table[static_cast<unsigned char>(symbol_by_code[static_cast<std::size_t>(code)])] = code;
  }
  return table;
}();

inline constexpr std::array<signed char, 256> arity_by_character =
    alphabet_tables::by_character<signed char>(
        0, [](const alphabet_row& row) { return static_cast<signed char>(row.arity); });
inline constexpr std::array<symbol_role, 256> role_by_character =
    alphabet_tables::by_character<symbol_role>(symbol_role::none,
                                               [](const alphabet_row& row) { return row.role; });
inline constexpr std::array<symbol_kind, 256> kind_by_character =
    alphabet_tables::by_character<symbol_kind>(symbol_kind::none,
                                               [](const alphabet_row& row) { return row.kind; });
inline constexpr std::array<sensor, 256> sensor_by_character =
    alphabet_tables::by_character<sensor>(sensor::none,
                                          [](const alphabet_row& row) { return row.reads; });
inline constexpr std::array<bool, 256> moving_by_character = alphabet_tables::by_character<bool>(
    false, [](const alphabet_row& row) { return row.moves_blocks; });

// Number of arguments a node takes: 0 for terminals and for anything that is
// not a function.
[[nodiscard]] constexpr int arity_of(char symbol) noexcept {
  return arity_by_character[static_cast<unsigned char>(symbol)];
}

[[nodiscard]] constexpr symbol_role role_of(char symbol) noexcept {
  return role_by_character[static_cast<unsigned char>(symbol)];
}

[[nodiscard]] constexpr bool is_terminal_symbol(char symbol) noexcept {
  return kind_by_character[static_cast<unsigned char>(symbol)] == symbol_kind::terminal;
}

// The sensor a value's truth reads; none for anything but a terminal.
[[nodiscard]] constexpr sensor sensor_read_by(char value) noexcept {
  return sensor_by_character[static_cast<unsigned char>(value)];
}

[[nodiscard]] constexpr bool moves_blocks(char symbol) noexcept {
  return moving_by_character[static_cast<unsigned char>(symbol)];
}

// The one symbol of a role that only one symbol has.
[[nodiscard]] constexpr char symbol_of_role(symbol_role role) {
  char found = 0;
  for (const alphabet_row& row : alphabet) {
    found = row.role == role ? row.symbol : found;
  }
  return found;
}

inline constexpr char do_until_symbol = symbol_of_role(symbol_role::do_until);
inline constexpr char equal_symbol = symbol_of_role(symbol_role::equality);

// The symbol of `code`, written to `symbol`; a code without a symbol leaves
// `symbol` as it was. Returns whether a symbol was found.
inline bool symbol_of_code(int code, char& symbol) noexcept {
  if (code < 1 || code > code_count) {
    return false;
  }
  symbol = symbol_by_code[static_cast<std::size_t>(code)];
  return true;
}

// The first code of `symbol`, written to `code`, so "A" is always 4. A symbol
// without a code ("=", "#", any other character) leaves `code` as it was.
// Returns whether a code was found.
inline bool code_of_symbol(char symbol, int& code) noexcept {
  const int found = code_by_character[static_cast<unsigned char>(symbol)];
  code = found != 0 ? found : code;
  return found != 0;
}

// What the rows must keep true for the rest of the engine.
namespace alphabet_tables {

constexpr bool rows_are_consistent() {
  bool terminals_started = false;
  for (std::size_t r = 0; r < alphabet.size(); ++r) {
    const alphabet_row& row = alphabet[r];
    // Symbols are distinct and none of them is the empty cell.
    if (row.symbol == empty_cell || row_of(row.symbol) != static_cast<int>(r)) {
      return false;
    }
    // A terminal takes no argument and is its own role; a function takes one
    // or more.
    const bool terminal = row.kind == symbol_kind::terminal;
    if (terminal != (row.arity == 0) || terminal != (row.role == symbol_role::terminal) ||
        row.kind == symbol_kind::none) {
      return false;
    }
    // Exactly the terminals read a sensor.
    if (terminal != (row.reads != sensor::none)) {
      return false;
    }
    // Blocks are moved only by taking the top block away and by putting the
    // next needed letter on.
    const bool moving = row.role == symbol_role::removal || row.role == symbol_role::placement;
    if (row.moves_blocks != moving) {
      return false;
    }
    // The codes of functions come before those of terminals.
    if (row.codes > 0) {
      if (!terminal && terminals_started) {
        return false;
      }
      terminals_started = terminals_started || terminal;
    }
  }
  return true;
}

}  // namespace alphabet_tables

static_assert(alphabet_tables::rows_are_consistent(),
              "distinct symbols; terminals read a sensor and take no argument; only removal "
              "and placement move blocks; function codes before terminal codes");
static_assert(function_code_count > 0 && terminal_code_count > 0);
static_assert(do_until_symbol != 0 && equal_symbol != 0);
static_assert(max_arity == 2,
              "a tail of head + 1 terminals (settings/experiment.hpp) holds every terminal that a "
              "head of functions of at most two arguments can ask for");

}  // namespace stackgep
