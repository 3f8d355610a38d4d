// What a run keeps of its generations: the best fitness and the best
// chromosome of every generation that bred.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "chromosome/population.hpp"

namespace stackgep {

struct run_records {
  explicit run_records(const experiment& e)
      : chromosome_length(e.chromosome_length),
        best_fitness_history(static_cast<std::size_t>(e.generations)),
        best_chromosome_history(static_cast<std::size_t>(e.generations * e.chromosome_length)) {}

  int chromosome_length;
  // Entry g: best fitness of generation g, written when generation g breeds.
  std::vector<double> best_fitness_history;
  // Row g: the symbols of generation g's best chromosome, read by elitism.
  std::vector<char> best_chromosome_history;

  [[nodiscard]] chromosome_symbols best_chromosome(int generation) const noexcept {
    return chromosome_symbols(best_chromosome_history.data() + generation * chromosome_length,
                              static_cast<std::size_t>(chromosome_length));
  }
  [[nodiscard]] std::span<char> best_chromosome(int generation) noexcept {
    return std::span<char>(best_chromosome_history.data() + generation * chromosome_length,
                           static_cast<std::size_t>(chromosome_length));
  }

  void clear() noexcept {
    std::fill(best_fitness_history.begin(), best_fitness_history.end(), 0.0);
    std::fill(best_chromosome_history.begin(), best_chromosome_history.end(), 0);
  }
};

}  // namespace stackgep
