// What a run keeps of its generations: the best fitness and the best
// chromosome of every generation that bred.
#pragma once

#include <array>

#include "chromosome/population.hpp"
#include "settings/classic.hpp"

namespace stackgep {

struct run_records {
  // Entry g: best fitness of generation g, written when generation g breeds.
  std::array<double, generation_count> best_fitness_history{};
  // Row g: the symbols of generation g's best chromosome, read by elitism.
  std::array<chromosome_symbols, generation_count> best_chromosome_history{};

  void clear() noexcept {
    best_fitness_history.fill(0.0);
    for (chromosome_symbols& row : best_chromosome_history) {
      row.fill(0);
    }
  }
};

}  // namespace stackgep
