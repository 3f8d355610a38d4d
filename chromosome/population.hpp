// The population store: every chromosome as the integer codes that the
// genetic operators change and as the symbols that expression, evaluation
// and the reports read. The symbols are made from the codes in one place,
// whenever the codes change, so they never lag behind them.
#pragma once

#include <array>
#include <span>

#include "chromosome/alphabet.hpp"
#include "settings/classic.hpp"

namespace stackgep {

using population_codes = std::array<int, population_length>;
using population_symbols = std::array<char, population_length>;
using chromosome_symbols = std::array<char, chromosome_length>;
using gene_symbols = std::span<const char, gene_length>;

// Position p of gene j of chromosome i in the population store.
[[nodiscard]] constexpr int population_index(int chromosome, int gene, int position) noexcept {
  return chromosome * chromosome_length + gene * gene_length + position;
}

class population_store {
 public:
  [[nodiscard]] const population_codes& codes() const noexcept { return codes_; }
  [[nodiscard]] const population_symbols& symbols() const noexcept { return symbols_; }

  // The symbols of gene j of chromosome i.
  [[nodiscard]] gene_symbols gene(int chromosome, int gene) const noexcept {
    return gene_symbols(symbols_.data() + population_index(chromosome, gene, 0), gene_length);
  }

  // Lets `change` rewrite the codes (it is handed them as a
  // population_codes&), then makes every symbol from its code.
  template <typename Change>
  void change_codes(Change&& change) {
    change(codes_);
    rebuild_symbols();
  }

  // Row `row` becomes the chromosome written as `symbols`: each code is the
  // first code of its symbol ("A" becomes 4), and the row's symbols are made
  // from those codes. A symbol without a code leaves the code there.
  void place_chromosome(int row, const chromosome_symbols& symbols) noexcept;

  // Every code and symbol 0.
  void clear() noexcept {
    codes_.fill(0);
    symbols_.fill(0);
  }

 private:
  // Makes all the symbols from the codes, in index order; a code without a
  // symbol leaves the symbol at its position as it was.
  void rebuild_symbols() noexcept;

  population_codes codes_{};
  population_symbols symbols_{};
};

}  // namespace stackgep
