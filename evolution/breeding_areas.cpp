/*
 * Sizes the areas that breeding reuses and works out once, for each position of the population,
 * which codes mutation may put there.
 */
#include "evolution/breeding_areas.hpp"

#include <algorithm>

#include "chromosome/alphabet.hpp"
#include "evolution/slot_owners.hpp"

namespace stackgep {

// `places` and `allowed` take their size from `points`, which must therefore stay declared before
// them. `chosen` serves several operators, so it fits the largest, at two entries per pair.
breeding_areas::breeding_areas(const experiment& e)
    : shares(static_cast<std::size_t>(e.population)),
      wheel(static_cast<std::size_t>(e.population)),
      slot_owners(slot_owner_entries(e.population, e.wheel_size)),
      spins(static_cast<std::size_t>(e.population)),
      population_copy(static_cast<std::size_t>(e.population_length)),
      chosen(static_cast<std::size_t>(
          std::max({e.ris_chromosomes, e.is_chromosomes, e.gene_transposition_chromosomes,
                    2 * e.one_point_pairs, 2 * e.gene_recombination_pairs}))),
      old_row(static_cast<std::size_t>(e.chromosome_length)),
      points(static_cast<std::size_t>(e.mutation_points)),
      places(points.size()),
      allowed(points.size()),
      taken_in(static_cast<std::size_t>(e.population_length)),
      codes_of_position(static_cast<std::size_t>(e.population_length)) {
  // Any code in a head, a terminal in a tail.
  for (int x = 0; x < e.population_length; ++x) {
    // With a head of 4, offset 3 in a gene is still head and offset 4 is tail.
    const int lowest =
        (x % e.chromosome_length) % e.gene_length < e.head ? 1 : function_code_count + 1;
    // Sets bits 0 to code_count, then clears those below `lowest`: a `lowest` of 3 drops bits 0 to
    // 2.
    codes_of_position[static_cast<std::size_t>(x)] =
        static_cast<std::uint16_t>(((1u << (code_count + 1)) - 1) & ~((1u << lowest) - 1));
  }
}

}  // namespace stackgep
