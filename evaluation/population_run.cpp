/*
 * Runs a population through the interpreter case by case, leaving one final stack per case and
 * chromosome for scoring. For each case, copy_for_case resets the shared copies from the read-only
 * areas, then execute_case walks the chromosomes and hands run_gene the pointers built by
 * program_of and case_grids_of. A world carries its changes from one gene to the next, so gene
 * order matters. Only result_stacks keeps its contents across cases.
 */
#include "evaluation/population_run.hpp"

#include <algorithm>

namespace stackgep {

// The argument grids take their size from du_loop_grids, which works because that member is
// declared, and so initialized, before them.
case_copies::case_copies(const experiment& e)
    : expression_grids(static_cast<std::size_t>(e.gene_total * grid_shape(e.head).cells)),
      du_loop_grids(static_cast<std::size_t>(e.gene_total * e.head * grid_shape(e.head).cells)),
      du_arg1_grids(du_loop_grids.size()),
      du_arg2_grids(du_loop_grids.size()),
      work(static_cast<std::size_t>(e.population)),
      result_stacks(static_cast<std::size_t>(e.case_count * e.population)) {}

void copy_for_case(const expression_areas& expression, const do_until_areas& do_until,
                   const world& start, case_copies& copies) noexcept {
  std::copy(expression.expression_grid.begin(), expression.expression_grid.end(),
            copies.expression_grids.begin());
  // Clears what the previous case left, since the loop below rewrites only the entries in use.
  std::fill(copies.du_loop_grids.begin(), copies.du_loop_grids.end(), 0);
  std::fill(copies.du_arg1_grids.begin(), copies.du_arg1_grids.end(), 0);
  std::fill(copies.du_arg2_grids.begin(), copies.du_arg2_grids.end(), 0);
  const int gene_total = static_cast<int>(expression.du_count.size());
  for (int g = 0; g < gene_total; ++g) {
    // One run from the gene's entry 0 covers its entries in use: with 2 entries of 40 cells, 80
    // chars are copied.
    const int used = expression.du_count[g] * do_until.shape.cells;
    const int at = do_until.entry_offset(g, 0);
    std::copy_n(do_until.du_loop_grids.begin() + at, used, copies.du_loop_grids.begin() + at);
    std::copy_n(do_until.du_arg1_grids.begin() + at, used, copies.du_arg1_grids.begin() + at);
    std::copy_n(do_until.du_arg2_grids.begin() + at, used, copies.du_arg2_grids.begin() + at);
  }
  std::fill(copies.work.begin(), copies.work.end(), start);
}

gene_program program_of(const expression_areas& expression, const do_until_areas& do_until,
                        int gene, int iteration_limit) noexcept {
  const int offset = do_until.entry_offset(gene, 0);
  // Levels and slots hold one value per entry, not per cell, so they need this index instead of
  // the cell offset.
  const int place = gene * do_until.entries_per_gene;
  return gene_program{
      do_until.shape,
      do_until.du_arg1_grids.data() + offset,
      do_until.du_arg2_grids.data() + offset,
      do_until.du_level.data() + place,
      do_until.du_slot.data() + place,
      expression.du_count[gene],
      iteration_limit,
  };
}

gene_case_grids case_grids_of(case_copies& copies, const do_until_areas& do_until,
                              int gene) noexcept {
  const int offset = do_until.entry_offset(gene, 0);
  return gene_case_grids{
      copies.grid_of(gene, do_until.shape).data(),
      copies.du_loop_grids.data() + offset,
      copies.du_arg1_grids.data() + offset,
      copies.du_arg2_grids.data() + offset,
  };
}

void execute_case(const expression_areas& expression, const do_until_areas& do_until,
                  const experiment& e, int fitness_case, case_copies& copies) noexcept {
  for (int k = 0; k < e.population; ++k) {
    world& w = copies.work[static_cast<std::size_t>(k)];
    char* first_gene_root = copies.grid_of(e.gene_index(k, 0), expression.shape).data();
    for (int j = 0; j < e.genes; ++j) {
      const int g = e.gene_index(k, j);
      // A failed gene ends its chromosome's run on this case; the genes after it are not run.
      if (!run_gene(program_of(expression, do_until, g, e.iteration_limit),
                    case_grids_of(copies, do_until, g), w)) {
        *first_gene_root = failure_marker;
        break;
      }
    }
    stack_cells& result =
        copies.result_stacks[static_cast<std::size_t>(work_index(fitness_case, k, e.population))];
    // The root cell is tested rather than a flag, so a marker standing there fails the case even
    // if every run_gene call returned true.
    if (*first_gene_root == failure_marker) {
      result.fill(failure_marker);
    } else {
      result = w.stack;
    }
  }
}

void execute_population(const expression_areas& expression, const do_until_areas& do_until,
                        const case_worlds& cases, const experiment& e,
                        case_copies& copies) noexcept {
  for (int c = 0; c < e.case_count; ++c) {
    copy_for_case(expression, do_until, cases[static_cast<std::size_t>(c)], copies);
    execute_case(expression, do_until, e, c, copies);
  }
}

}  // namespace stackgep
