/*
 * Turns command-line text into checked values: a clock seed, a chromosome for a given experiment,
 * or a starting stack. The throwing readers stop at the first fault and report it as a
 * usage_error. read_clock_seed does the digit work for parse_seed but answers with a bool, for
 * callers that want no exception. No state is shared; the chromosome checks take gene length and
 * head size from the experiment passed in.
 */
#include "tools/lab/arguments.hpp"

#include <array>
#include <cctype>
#include <limits>

#include "chromosome/alphabet.hpp"
#include "tools/lab/quoting.hpp"

namespace stackgep::lab {

namespace {

// The symbols a chromosome is written in.
constexpr std::string_view chromosome_alphabet = distinct_symbols;

// One character of the user's text between single quotes, escaped.
std::string quoted_symbol(char symbol) {
  return quoted_text(std::string_view(&symbol, 1), '\'');
}

bool is_blank(char c) noexcept {
  // std::isspace is undefined for most negative values, which a plain char may hold for bytes
  // above 127, hence the cast.
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool read_clock_seed(std::string_view text, std::uint32_t& seed) noexcept {
  // digits10 is 9 here, so up to ten characters pass, the length of 4294967295. That bounds the
  // value below at 9999999999, which 64 bits hold, and refuses eleven characters even when they
  // start with zeros.
  if (text.empty() || text.size() > std::numeric_limits<std::uint32_t>::digits10 + 1) {
    return false;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Ten digits can still be too large: 4294967296 gets this far and is refused. seed is written
  // after this test, so a failed read leaves the caller's value as it was.
  if (value > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  seed = static_cast<std::uint32_t>(value);
  return true;
}

namespace {

// "gene 1, position 6" for chromosome position 15 of genes of 9.
std::string place_of(int position, int gene_length) {
  return "gene " + std::to_string(position / gene_length) + ", position " +
         std::to_string(position % gene_length);
}

// "three genes of 9", "one gene of 5", "12 genes of 19".
std::string genes_text(int genes, int gene_length) {
  constexpr std::array<const char*, 10> names = {"no",   "one", "two",   "three", "four",
                                                 "five", "six", "seven", "eight", "nine"};
  const std::string count = genes < static_cast<int>(names.size())
                                ? names[static_cast<std::size_t>(genes)]
                                : std::to_string(genes);
  return count + (genes == 1 ? " gene of " : " genes of ") + std::to_string(gene_length);
}

}  // namespace

std::uint32_t parse_seed(std::string_view text, std::string_view option) {
  std::uint32_t seed = 0;
  if (!read_clock_seed(text, seed)) {
    throw usage_error(std::string(option) + ": expected a clock seed 0..4294967295, got " +
                      quoted_text(text));
  }
  return seed;
}

std::string parse_chromosome(std::string_view text, const experiment& e) {
  const auto gene_length = static_cast<std::size_t>(e.gene_length);
  std::string symbols;
  bool blank_inside_gene = false;
  for (const char c : text) {
    if (is_blank(c)) {
      // A blank is fine when the symbols so far fill whole genes: with genes of 9, one after 0, 9
      // or 18 symbols passes and one after 4 sets the flag. The flag is acted on after the length
      // check, so a wrong count is reported first.
      blank_inside_gene = blank_inside_gene || symbols.size() % gene_length != 0;
    } else {
      symbols += c;
    }
  }
  if (symbols.size() != static_cast<std::size_t>(e.chromosome_length)) {
    throw usage_error("chromosome: expected " + std::to_string(e.chromosome_length) + " symbols (" +
                      genes_text(e.genes, e.gene_length) + "), got " +
                      std::to_string(symbols.size()));
  }
  if (blank_inside_gene) {
    throw usage_error("chromosome: a blank inside a gene; blanks may only separate the genes");
  }
  for (int p = 0; p < e.chromosome_length; ++p) {
    const char symbol = symbols[static_cast<std::size_t>(p)];
    if (chromosome_alphabet.find(symbol) == std::string_view::npos) {
      throw usage_error("chromosome: " + quoted_symbol(symbol) + " at " +
                        place_of(p, e.gene_length) + " is not a symbol; expected one of " +
                        std::string(chromosome_alphabet));
    }
    // With head 4 and genes of 9, p = 13 is position 4 of gene 1, the first of its tail, and must
    // hold a terminal.
    if (p % e.gene_length >= e.head && !is_terminal_symbol(symbol)) {
      throw usage_error("chromosome: function " + quoted_symbol(symbol) + " at " +
                        place_of(p, e.gene_length) + " stands in the tail; positions " +
                        std::to_string(e.head) + ".." + std::to_string(e.gene_length - 1) +
                        " take only u, t, p");
    }
  }
  return symbols;
}

stack_cells parse_stack(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char letter = text[i];
    if (target_word.find(letter) == std::string_view::npos) {
      throw usage_error("--stack: " + quoted_symbol(letter) + " in " + quoted_text(text) +
                        " is not a letter of \"universal\"");
    }
    // find gives the first occurrence, so in "unu" the last u, at 2, is found at 0 and refused as
    // a repeat.
    if (text.find(letter) != i) {
      throw usage_error("--stack: " + quoted_symbol(letter) + " appears twice in " +
                        quoted_text(text) + "; each letter of \"universal\" may stand once");
    }
  }
  return stack_of(text);
}

}  // namespace stackgep::lab
