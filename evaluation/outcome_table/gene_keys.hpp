// Gene keys: the expressed part of a gene (the symbols its tree reads, "A"
// whatever its code) packed with its length, so that genes that differ only
// in unread positions share a key and one outcome row.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "chromosome/population.hpp"
#include "platform/wide_vectors.hpp"

namespace stackgep {

using gene_key = std::uint64_t;

// Each expressed symbol takes key_symbol_bits, numbered by its place among
// the alphabet's distinct symbols, above key_length_bits of length.
inline constexpr int key_length_bits = 5;
inline constexpr int key_symbol_bits = 3;
static_assert(distinct_symbol_count <= 1 << key_symbol_bits,
              "every distinct symbol has a number of key_symbol_bits");
static_assert(most_gene_length < 1 << key_length_bits, "a gene's length fits key_length_bits");
static_assert(most_gene_length * key_symbol_bits + key_length_bits <= 64,
              "the longest gene of any experiment fits one 64-bit key");

// The key of one gene's codes (all of them: the gene is codes.size() long).
[[nodiscard]] gene_key expressed_key(const_population_codes codes) noexcept;

// The keys of all the genes of a population, in gene order; with vectors
// several genes at a time (short genes a gene to each 128-bit lane), equal to
// expressed_key gene by gene.
class gene_key_maker {
 public:
  // The vector forms of `path` (one the processor has) make the keys.
  explicit gene_key_maker(const experiment& e, vector_path path = vectors_in_use());

  // `codes` holds the population's genes, `keys` one key per gene.
  void make(const_population_codes codes, std::span<gene_key> keys) noexcept;

 private:
  vector_path path_;
  int gene_length_;
  int gene_total_;
  // The codes as bytes, and zeroed room after them for the last gathers.
  std::vector<std::uint8_t> bytes_;
};

}  // namespace stackgep
