#include "evaluation/population_run.hpp"

#include <algorithm>

namespace stackgep {

void copy_for_cases(const expression_areas& expression, const do_until_areas& do_until,
                    const case_worlds& cases, case_copies& copies) noexcept {
  copies.du_loop_grids.fill(0);
  copies.du_arg1_grids.fill(0);
  copies.du_arg2_grids.fill(0);
  for (int c = 0; c < case_count; ++c) {
    std::copy(expression.expression_grid.begin(), expression.expression_grid.end(),
              copies.expression_grids.begin() + c * population_grid_length);
    for (int g = 0; g < gene_total; ++g) {
      const int used = expression.du_count[g] * grid_cells;
      const int from = du_entry_offset(g, 0);
      const int to = c * du_population_length + from;
      std::copy_n(do_until.du_loop_grids.begin() + from, used, copies.du_loop_grids.begin() + to);
      std::copy_n(do_until.du_arg1_grids.begin() + from, used, copies.du_arg1_grids.begin() + to);
      std::copy_n(do_until.du_arg2_grids.begin() + from, used, copies.du_arg2_grids.begin() + to);
    }
    for (int k = 0; k < population_size; ++k) {
      copies.work[work_index(c, k)] = cases[c];
    }
  }
  for (stack_cells& result : copies.result_stacks) {
    result.fill(0);
  }
}

gene_program program_of(const expression_areas& expression, const do_until_areas& do_until,
                        int gene) noexcept {
  const int offset = du_entry_offset(gene, 0);
  return gene_program{
      do_until.du_arg1_grids.data() + offset,
      do_until.du_arg2_grids.data() + offset,
      do_until.du_level.data() + gene * du_entries_per_gene,
      do_until.du_slot.data() + gene * du_entries_per_gene,
      expression.du_count[gene],
  };
}

gene_case_grids case_grids_of(case_copies& copies, int fitness_case, int gene) noexcept {
  const int offset = fitness_case * du_population_length + du_entry_offset(gene, 0);
  return gene_case_grids{
      copies.grid_of(fitness_case, gene).data(),
      copies.du_loop_grids.data() + offset,
      copies.du_arg1_grids.data() + offset,
      copies.du_arg2_grids.data() + offset,
  };
}

void execute_population(const expression_areas& expression, const do_until_areas& do_until,
                        case_copies& copies) noexcept {
  for (int c = 0; c < case_count; ++c) {
    for (int k = 0; k < population_size; ++k) {
      world& w = copies.work[work_index(c, k)];
      char* first_gene_root = copies.grid_of(c, gene_index(k, 0)).data();
      for (int j = 0; j < gene_count; ++j) {
        const int g = gene_index(k, j);
        if (!run_gene(program_of(expression, do_until, g), case_grids_of(copies, c, g), w)) {
          *first_gene_root = failure_marker;
          break;
        }
      }
      stack_cells& result = copies.result_stacks[work_index(c, k)];
      if (*first_gene_root == failure_marker) {
        result.fill(failure_marker);
      } else {
        result = w.stack;
      }
    }
  }
}

}  // namespace stackgep
