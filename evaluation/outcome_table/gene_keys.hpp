// Gene keys: the expressed part of a gene (the symbols its tree reads, "A"
// whatever its code) packed with its length, so that genes that differ only
// in unread positions share a key and one outcome row.
#pragma once

#include <cstdint>
#include <span>

#include "chromosome/population.hpp"

namespace stackgep {

// Each expressed symbol takes key_symbol_bits, numbered by its place among
// the alphabet's distinct symbols, above key_length_bits of length.
inline constexpr int key_length_bits = 4;
inline constexpr int key_symbol_bits = 3;
static_assert(distinct_symbol_count <= 1 << key_symbol_bits,
              "every distinct symbol has a number of key_symbol_bits");
static_assert(gene_length < 1 << key_length_bits, "a gene's length fits key_length_bits");
static_assert(gene_length * key_symbol_bits + key_length_bits <= 32,
              "a whole gene fits one 32-bit key");

// The key of one gene's codes.
[[nodiscard]] std::uint32_t expressed_key(std::span<const int, gene_length> codes) noexcept;

// The keys of all the genes of a population, in gene order.
void expressed_keys(std::span<const int, population_length> codes,
                    std::span<std::uint32_t, gene_total> keys) noexcept;

}  // namespace stackgep
