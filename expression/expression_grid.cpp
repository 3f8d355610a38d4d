/*
 * Lays genes out as grids of symbols, level by level, and counts the do-until nodes in each.
 * express_population does so for the whole population, one grid per gene in a shared area, which
 * the loop decomposition reads afterwards.
 */
#include "expression/expression_grid.hpp"

#include <algorithm>

namespace stackgep {

int translate_gene(gene_symbols gene, grid_shape shape, grid_view grid) noexcept {
  std::fill(grid.begin(), grid.begin() + shape.cells, empty_cell);
  const int length = static_cast<int>(gene.size());
  int position = 0;
  // The cells the coming level has to hold: 1 for the root, then the arguments of the level above,
  // so symbols taking 2, 0 and 1 make it 3. At 0 the expression is complete and the gene's
  // remaining symbols stay out of the grid.
  int demand = 1;
  for (int level = 0; level < shape.levels && demand > 0; ++level) {
    int next_demand = 0;
    for (int slot = 0; slot < demand && slot < shape.slots && position < length; ++slot) {
      const char symbol = gene[position++];
      grid[shape.cell(level, slot)] = symbol;
      next_demand += arity_of(symbol);
    }
    demand = next_demand;
  }
  return position;
}

int count_do_until(const_grid_view grid) noexcept {
  return static_cast<int>(std::count(grid.begin(), grid.end(), do_until_symbol));
}

expression_areas::expression_areas(const experiment& e)
    : shape(e.head),
      expression_grid(static_cast<std::size_t>(e.gene_total * shape.cells), empty_cell),
      du_count(static_cast<std::size_t>(e.gene_total)) {}

void express_population(const population_store& population, const experiment& e,
                        expression_areas& areas) noexcept {
  std::fill(areas.expression_grid.begin(), areas.expression_grid.end(), empty_cell);
  const int cells = areas.shape.cells;
  for (int chromosome = 0; chromosome < e.population; ++chromosome) {
    for (int gene = 0; gene < e.genes; ++gene) {
      const int g = e.gene_index(chromosome, gene);
      translate_gene(
          population.gene(chromosome, gene), areas.shape,
          grid_view(areas.expression_grid.data() + g * cells, static_cast<std::size_t>(cells)));
    }
  }
  // Counting in the grids rather than in the genes leaves out an "A" that lies past the expressed
  // part.
  for (int g = 0; g < e.gene_total; ++g) {
    areas.du_count[g] = count_do_until(areas.grid_of(g));
  }
}

}  // namespace stackgep
