// The working areas of breeding, sized by the experiment and allocated once
// per program start: a breeding fills them anew and allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "chromosome/population.hpp"
#include "settings/experiment.hpp"

namespace stackgep {

struct breeding_areas {
  explicit breeding_areas(const experiment& e);

  // Roulette selection: each chromosome's share, the wheel's bounds, the
  // owner of each slot (empty where the wheel has too few chromosomes or too
  // many slots for a table to pay) and a spin per row.
  std::vector<double> shares;
  std::vector<int> wheel;
  std::vector<std::uint16_t> slot_owners;
  std::vector<int> spins;
  // While a generation is bred, the population it becomes, which selection
  // writes from the population as it was (population_store::rewrite_codes)
  // and no operator may use for anything else; and the population under
  // construction when a first generation is refilled.
  std::vector<stored_code> population_copy;
  // The distinct chromosomes of a transposition or recombination, and one
  // chromosome's old row.
  std::vector<int> chosen;
  std::vector<stored_code> old_row;
  // Mutation: the points, their positions and allowed codes, each
  // position's mark of the stretch that last took it, and the codes each
  // position may take (one bit each).
  std::vector<int> points;
  std::vector<int> places;
  std::vector<unsigned> allowed;
  std::vector<std::uint8_t> taken_in;
  std::uint8_t last_stretch = 0;
  std::vector<std::uint16_t> codes_of_position;
};

}  // namespace stackgep
