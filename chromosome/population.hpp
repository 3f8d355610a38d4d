// The population store: every chromosome as the integer codes that the
// genetic operators change (a byte each) and as the symbols that expression,
// evaluation and the reports read. The symbols are made from the codes in
// one place, so they never lag behind them: whenever the codes change, or,
// without vectors and where every code has its symbol, a chromosome at a
// time when its symbols are first read (a pass through the outcome table
// reads those of few chromosomes). Reading may thus write the store, which
// one thread at a time reads. Its size is the experiment's, allocated once.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "chromosome/alphabet.hpp"
#include "platform/wide_vectors.hpp"
#include "settings/experiment.hpp"

namespace stackgep {

// A code as the population stores it: codes run 0..code_count, so a byte
// holds every one, and the operators copy and exchange a quarter of the
// memory that ints would take.
using stored_code = std::uint8_t;
static_assert(code_count <= 255);

// The codes of the whole population, position p of gene j of chromosome i
// at experiment::population_index(i, j, p), as the operators change them.
using population_codes = std::span<stored_code>;
using const_population_codes = std::span<const stored_code>;
// The symbols of a chromosome, of a gene, of the population.
using chromosome_symbols = std::span<const char>;
using gene_symbols = std::span<const char>;

// The symbols of codes that all lie in 1..code_count, by the vector form of
// `path` (avx2 or avx512, one the processor has); false, having written
// nothing, when some code lies outside. The population store makes its
// symbols here on a vector path.
[[nodiscard]] bool vector_symbols_of_valid_codes(vector_path path, const_population_codes codes,
                                                 std::span<char> symbols) noexcept;

// The first code of each of `symbols` into `codes` (of the same length), by
// a vector form the processor has, when `path` is not none and every symbol
// has a code; false, having written nothing, otherwise (the population store
// then places a chromosome symbol by symbol).
[[nodiscard]] bool vector_first_codes_of_symbols(vector_path path, chromosome_symbols symbols,
                                                 std::span<stored_code> codes) noexcept;

class population_store {
 public:
  explicit population_store(const experiment& e);

  [[nodiscard]] const_population_codes codes() const noexcept { return codes_; }
  [[nodiscard]] std::span<const char> symbols() const noexcept {
    make_every_chromosome();
    return symbols_;
  }

  // The symbols of gene j of chromosome i.
  [[nodiscard]] gene_symbols gene(int chromosome, int gene) const noexcept {
    make_chromosome(chromosome);
    return gene_symbols(symbols_.data() + chromosome * chromosome_length_ + gene * gene_length_,
                        static_cast<std::size_t>(gene_length_));
  }

  // The symbols of chromosome i.
  [[nodiscard]] chromosome_symbols chromosome(int chromosome) const noexcept {
    make_chromosome(chromosome);
    return chromosome_symbols(symbols_.data() + chromosome * chromosome_length_,
                              static_cast<std::size_t>(chromosome_length_));
  }

  // Lets `change` rewrite the codes (it is handed them as a
  // population_codes), then makes every symbol from its code.
  template <typename Change>
  void change_codes(Change&& change) {
    // A code without a symbol keeps the symbol its place had before the
    // change, which the codes changed in place no longer tell.
    make_every_chromosome();
    population_codes codes(codes_);
    change(codes);
    rebuild_symbols({});
  }

  // As change_codes, with the codes written anew into `spare` (of the
  // population's size): `rewrite` is handed the codes as they are, then
  // `spare` as a population_codes, which becomes the population's codes
  // afterwards. `spare` then holds the codes as they were. Nothing is
  // copied to keep the old codes while the new ones are written.
  template <typename Rewrite>
  void rewrite_codes(std::vector<stored_code>& spare, Rewrite&& rewrite) {
    rewrite(const_population_codes(codes_), population_codes(spare));
    codes_.swap(spare);
    rebuild_symbols(spare);
  }

  // Row `row` becomes the chromosome written as `symbols`: each code is the
  // first code of its symbol ("A" becomes 4), and the row's symbols are made
  // from those codes. A symbol without a code leaves the code there.
  void place_chromosome(int row, chromosome_symbols symbols) noexcept;

  // Every code and symbol 0.
  void clear() noexcept;

  // The same codes and symbols, whichever chromosomes' symbols are made.
  friend bool operator==(const population_store& a, const population_store& b) noexcept;

 private:
  // Makes all the symbols from the codes, in index order; a code without a
  // symbol leaves the symbol at its position as it was. Without vectors,
  // where every code has its symbol, it leaves each chromosome's symbols to
  // its first read instead. `before` holds the codes before the change:
  // where some code has no symbol, the chromosomes whose symbols were left
  // are made from those first, so that such a code keeps the symbol of the
  // code before it.
  void rebuild_symbols(const_population_codes before) noexcept;

  // Makes the symbols of chromosome i where they were left for its first
  // read.
  void make_chromosome(int chromosome) const noexcept {
    if (unmade_ != 0 && made_[static_cast<std::size_t>(chromosome)] == 0) {
      make_chromosome_from(chromosome, codes_);
    }
  }
  void make_every_chromosome() const noexcept { make_every_chromosome_from(codes_); }
  // From `codes`, which hold a symbol for every code of the chromosomes made.
  void make_every_chromosome_from(const_population_codes codes) const noexcept;
  void make_chromosome_from(int chromosome, const_population_codes codes) const noexcept;

  int gene_length_;
  int chromosome_length_;
  std::vector<stored_code> codes_;
  // Written by reads, as the chromosomes' symbols are made: each
  // chromosome's mark is 1 where its symbols are made, and unmade_ counts
  // those whose symbols are not. Symbols are left unmade only while every
  // code has its symbol.
  mutable std::vector<char> symbols_;
  mutable std::vector<std::uint8_t> made_;
  mutable int unmade_ = 0;
};

}  // namespace stackgep
