// The chromosome that owns each slot of a roulette wheel, as a table that a
// spin reads directly. Filling it costs a store or two per chromosome, less
// than counting the bounds below every spin, or bisecting for each, once the
// population is more than a few dozen, and a lookup waits on no comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/wide_vectors.hpp"

namespace stackgep {

// The entries of an owner table for wheels of `population` chromosomes and
// `wheel_size` nominal slots: every slot up to a little past the nominal
// last, and the pieces stored past a chromosome's last slot. None (0) where
// the wheel has so few chromosomes, or so many slots per chromosome, that
// filling the table would cost more than counting.
[[nodiscard]] std::size_t slot_owner_entries(int population, double wheel_size) noexcept;

// Writes into owners[s], for every slot s in 1..wheel.back(), the chromosome
// that chromosome_at(wheel, s) finds: one slot at a time without vectors,
// sixteen at a time with the 256-bit vectors on either vector path (`path`,
// one the processor has). Returns false, the table then of no use, when the
// last bound is below 1, when some bound lies below the one before it, or
// when the table is too short for the last bound. Every chromosome's number
// must fit in 16 bits.
[[nodiscard]] bool fill_slot_owners(std::span<const int> wheel, std::span<std::uint16_t> owners,
                                    vector_path path = vectors_in_use()) noexcept;

}  // namespace stackgep
