#include "evaluation/outcome_table/recent_rows.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/wide_vector_code.hpp"

namespace stackgep {

namespace {

// The bits of a key's hash that index the table: about 32 entries per gene,
// 2^8 to 2^13.
int index_bits_for(int gene_total) noexcept {
  return table_bits(gene_total, 32, 8, 13);
}

using entry = recent_rows::entry;

const entry& entry_of(const entry* entries, int shift, gene_key key) noexcept {
  return entries[hash_slot(key, shift)];
}

// One gene at a time, without a branch per gene: every gene's index is
// written at the end of the list, which moves on past it only when the gene
// is missed. Every row is fetched ahead of the lookups of the chromosomes'
// points: a row met in the pass before may have left the first-level cache
// while breeding.
int find_one_at_a_time(const entry* entries, int shift, const gene_key* keys, int from, int count,
                       gene_outcome_row** rows, int* missed, int missed_before) noexcept {
  int found_missed = missed_before;
  for (int g = from; g < count; ++g) {
    const entry& recent = entry_of(entries, shift, keys[g]);
    rows[g] = recent.row;
    __builtin_prefetch(recent.row);
    missed[found_missed] = g;
    found_missed += recent.key == keys[g] ? 0 : 1;
  }
  return found_missed;
}

static_assert(sizeof(entry) == 16 && offsetof(entry, key) == 0 && offsetof(entry, row) == 8,
              "an entry is its key, then its row, in 16 bytes");

// For each four-bit mask of missed genes, the byte shuffle that moves their
// four-byte indexes to the front, in lane order.
struct missed_shuffles {
  alignas(16) std::array<std::array<std::uint8_t, 16>, 16> of_mask{};
};

constexpr missed_shuffles make_missed_shuffles() {
  missed_shuffles shuffles;
  for (unsigned mask = 0; mask < 16; ++mask) {
    std::array<std::uint8_t, 16>& shuffle = shuffles.of_mask[mask];
    shuffle.fill(0x80);
    int to = 0;
    for (int lane = 0; lane < 4; ++lane) {
      if ((mask >> lane & 1u) != 0) {
        for (int b = 0; b < 4; ++b) {
          shuffle[static_cast<std::size_t>(4 * to + b)] = static_cast<std::uint8_t>(4 * lane + b);
        }
        ++to;
      }
    }
  }
  return shuffles;
}

constexpr missed_shuffles missed_shuffle_table = make_missed_shuffles();

STACKGEP_AVX2_VECTORS_BEGIN

// Four genes at a time: their entries are read as two halves of 256 bits,
// the keys compared at once and the rows stored at once, and the missed
// genes' indexes moved to the end of the list by one byte shuffle. The list
// is written four indexes at a time, within its room: it never holds more
// genes than have been looked at. The rows are not fetched ahead: four at a
// time, that costs more than it saves.
int find_avx2(const entry* entries, int shift, const gene_key* keys, int count,
              gene_outcome_row** rows, int* missed) noexcept {
  int found_missed = 0;
  int g = 0;
  const __m128i lane_numbers = _mm_setr_epi32(0, 1, 2, 3);
  const auto load = [entries, shift, keys](int at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&entry_of(entries, shift, keys[at])));
  };
  for (; g + 4 <= count; g += 4) {
    // Genes g and g + 2 in the first, g + 1 and g + 3 in the second: the
    // keys of g..g + 3 are then the low halves of the 128-bit lanes, in
    // order, and the rows the high halves.
    const __m256i first = _mm256_inserti128_si256(_mm256_castsi128_si256(load(g)), load(g + 2), 1);
    const __m256i second =
        _mm256_inserti128_si256(_mm256_castsi128_si256(load(g + 1)), load(g + 3), 1);
    const __m256i wanted = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + g));
    const __m256i equal = _mm256_cmpeq_epi64(_mm256_unpacklo_epi64(first, second), wanted);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows + g), _mm256_unpackhi_epi64(first, second));
    const auto misses =
        static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(equal))) ^ 0xFu;
    const __m128i genes = _mm_add_epi32(_mm_set1_epi32(g), lane_numbers);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(missed + found_missed),
                     _mm_shuffle_epi8(genes, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                 missed_shuffle_table.of_mask[misses].data()))));
    found_missed += static_cast<int>(_mm_popcnt_u32(misses));
  }
  return find_one_at_a_time(entries, shift, keys, g, count, rows, missed, found_missed);
}

STACKGEP_AVX2_VECTORS_END

}  // namespace

recent_rows::recent_rows(int gene_total, vector_path path)
    : path_(path),
      shift_(64 - index_bits_for(gene_total)),
      entries_(std::size_t{1} << index_bits_for(gene_total)) {}

void recent_rows::clear() noexcept {
  std::fill(entries_.begin(), entries_.end(), entry{});
}

int recent_rows::find(std::span<const gene_key> keys, gene_outcome_row** rows,
                      int* missed) const noexcept {
  const auto count = static_cast<int>(keys.size());
  // Both vector paths take the 256-bit form: the 512-bit processors have it.
  if (path_ != vector_path::none) {
    return find_avx2(entries_.data(), shift_, keys.data(), count, rows, missed);
  }
  return find_one_at_a_time(entries_.data(), shift_, keys.data(), 0, count, rows, missed, 0);
}

}  // namespace stackgep
