#include "expression/expression_grid.hpp"

#include <algorithm>

namespace stackgep {

int translate_gene(gene_symbols gene, grid_view grid) noexcept {
  std::fill(grid.begin(), grid.end(), empty_cell);
  int position = 0;
  int demand = 1;
  for (int level = 0; level < grid_levels && demand > 0; ++level) {
    int next_demand = 0;
    for (int slot = 0; slot < demand && slot < grid_slots && position < gene_length; ++slot) {
      const char symbol = gene[position++];
      grid[grid_cell(level, slot)] = symbol;
      next_demand += arity_of(symbol);
    }
    demand = next_demand;
  }
  return position;
}

int count_do_until(const_grid_view grid) noexcept {
  return static_cast<int>(std::count(grid.begin(), grid.end(), do_until_symbol));
}

void express_population(const population_store& population, expression_areas& areas) noexcept {
  std::fill(areas.expression_grid.begin(), areas.expression_grid.end(), empty_cell);
  for (int chromosome = 0; chromosome < population_size; ++chromosome) {
    for (int gene = 0; gene < gene_count; ++gene) {
      const int g = gene_index(chromosome, gene);
      translate_gene(population.gene(chromosome, gene),
                     grid_view(areas.expression_grid.data() + g * grid_cells, grid_cells));
    }
  }
  for (int g = 0; g < gene_total; ++g) {
    areas.du_count[g] = count_do_until(areas.grid_of(g));
  }
}

}  // namespace stackgep
