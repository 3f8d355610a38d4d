#include "evaluation/outcome_table/outcome_cache.hpp"

#include <algorithm>
#include <new>

namespace stackgep {

namespace {

constexpr int least_index_bits = 14;
constexpr int most_first_index_bits = 16;
constexpr int most_index_bits = 18;
// Index slots per gene of a population: the classic 16384 for 90 genes.
constexpr int slots_per_gene = 182;

int index_bits_for(int gene_total) noexcept {
  return table_bits(gene_total, slots_per_gene, least_index_bits, most_first_index_bits);
}

}  // namespace

gene_outcome_cache::gene_outcome_cache(int gene_total)
    : index_bits_(index_bits_for(gene_total)),
      capacity_(1 << index_bits_),
      fill_limit_(capacity_ / 4 * 3),
      index_(static_cast<std::size_t>(capacity_)) {
  // The keys of one pass fit an emptied table (at most 32768 / 5 genes,
  // settings/experiment.hpp).
  static_assert(most_drawn_values / 5 <= (1 << least_index_bits) / 4 * 3);
  // Reserved, not filled, as far as the table may grow: the pages of
  // entries and rows are touched only as genes arrive, and growing never
  // moves them, which would touch every page again at a new place.
  entries_.reserve(static_cast<std::size_t>((1 << most_index_bits) / 4 * 3));
  rows_.reserve(static_cast<std::size_t>((1 << most_index_bits) / 4 * 3));
}

std::uint64_t gene_outcome_cache::hash_of(gene_key key) const noexcept {
  return key * hash_multiplier;
}

std::uint32_t gene_outcome_cache::slot_of(std::uint64_t hash) const noexcept {
  // Fibonacci hashing onto the table's index bits, the hash's highest.
  return static_cast<std::uint32_t>(hash >> (64 - index_bits_));
}

namespace {

// A slot's low bits hold its entry's number plus one, below the largest
// capacity; the bits above hold the hash's bits from bit 32 on, as many as
// fit, all below every slot's bits.
constexpr std::uint32_t entry_bits = most_index_bits;
constexpr std::uint32_t entry_mask = (1u << entry_bits) - 1;
static_assert((1 << most_index_bits) / 4 * 3 < (1 << entry_bits),
              "entry numbers fit below the tag");
static_assert(32 + (32 - entry_bits) <= 64 - most_index_bits,
              "the tag's bits lie below every slot's");

std::uint32_t tag_of(std::uint64_t hash) noexcept {
  return static_cast<std::uint32_t>(hash >> 32) << entry_bits;
}

}  // namespace

bool gene_outcome_cache::grow() noexcept {
  if (index_bits_ == most_index_bits) {
    return false;
  }
  const int bits = most_index_bits;
  const int capacity = 1 << bits;
  const int fill_limit = capacity / 4 * 3;
  std::vector<index_slot, large_page_allocator<index_slot>> index;
  try {
    index.assign(static_cast<std::size_t>(capacity), index_slot{0});
  } catch (const std::bad_alloc&) {
    return false;
  }
  index_bits_ = bits;
  capacity_ = capacity;
  fill_limit_ = fill_limit;
  index_ = std::move(index);
  // Every key is new to the new index: each takes the first free slot from
  // its own.
  const auto mask = static_cast<std::uint32_t>(capacity_ - 1);
  for (std::size_t n = 0; n < entries_.size(); ++n) {
    const std::uint64_t hash = hash_of(entries_[n].key);
    std::uint32_t slot = slot_of(hash);
    while (index_[slot] != 0) {
      slot = (slot + 1) & mask;
    }
    index_[slot] = tag_of(hash) | static_cast<index_slot>(n + 1);
  }
  return true;
}

void gene_outcome_cache::make_room(int keys) noexcept {
  // Growing at least doubles the room, and the keys of one pass fit any
  // table's room. A key has at most one row made for it.
  if (size() + keys > fill_limit_ && !grow()) {
    std::fill(index_.begin(), index_.end(), index_slot{0});
    entries_.clear();
    rows_.clear();
    ++clears_;
  }
}

void gene_outcome_cache::prefetch(gene_key key) const noexcept {
  __builtin_prefetch(&index_[slot_of(hash_of(key))]);
}

gene_key_entry* gene_outcome_cache::tagged_entry(gene_key key) noexcept {
  const auto mask = static_cast<std::uint32_t>(capacity_ - 1);
  const std::uint64_t hash = hash_of(key);
  const std::uint32_t tag = tag_of(hash);
  for (std::uint32_t slot = slot_of(hash);; slot = (slot + 1) & mask) {
    const index_slot entry = index_[slot];
    if (entry == 0) {
      return nullptr;
    }
    if ((entry & ~entry_mask) == tag) {
      return &entries_[(entry & entry_mask) - 1u];
    }
  }
}

gene_key_entry& gene_outcome_cache::entry_for(gene_key key) noexcept {
  const auto mask = static_cast<std::uint32_t>(capacity_ - 1);
  const std::uint64_t hash = hash_of(key);
  const std::uint32_t tag = tag_of(hash);
  std::uint32_t slot = slot_of(hash);
  for (;;) {
    index_slot& entry = index_[slot];
    if (entry == 0) {
      entries_.push_back(gene_key_entry{key, nullptr});
      entry = tag | static_cast<index_slot>(entries_.size());
      return entries_.back();
    }
    if ((entry & ~entry_mask) == tag) {
      gene_key_entry& found = entries_[(entry & entry_mask) - 1u];
      if (found.key == key) {
        return found;
      }
    }
    slot = (slot + 1) & mask;
  }
}

gene_outcome_row& gene_outcome_cache::new_row(gene_key key) noexcept {
  gene_outcome_row& row = rows_.emplace_back();
  row.next.fill(unknown_state);
  row.next[failed_state] = failed_state;
  row.key = key;
  return row;
}

gene_outcome_row& gene_outcome_cache::row_for(gene_key key) noexcept {
  gene_key_entry& entry = entry_for(key);
  if (entry.row == nullptr) {
    entry.row = &new_row(key);
  }
  return *entry.row;
}

}  // namespace stackgep
