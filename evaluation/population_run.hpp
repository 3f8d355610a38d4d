// Every chromosome run on every fitness case by the interpreter, the exact
// way of evaluating a population. The interpreter overwrites the grids it
// runs and the world it runs on, so each case runs on its own copy of every
// gene's grids and every chromosome on its own world; the cases run one after
// another on one set of copies.
#pragma once

#include <vector>

#include "blockworld/fitness_cases.hpp"
#include "blockworld/world.hpp"
#include "evaluation/interpreter.hpp"
#include "evaluation/scoring.hpp"
#include "expression/do_until.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

// The copies of one case: grid copy of gene G at G x cells, do-until entries
// at do_until_areas::entry_offset(G, n), and chromosome k's working world;
// and the final stack of chromosome k on case c at work_index(c, k).
struct case_copies {
  explicit case_copies(const experiment& e);

  std::vector<char> expression_grids;
  std::vector<char> du_loop_grids;
  std::vector<char> du_arg1_grids;
  std::vector<char> du_arg2_grids;
  std::vector<world> work;
  final_stacks result_stacks;

  [[nodiscard]] grid_view grid_of(int gene, grid_shape shape) noexcept {
    return grid_view(expression_grids.data() + gene * shape.cells,
                     static_cast<std::size_t>(shape.cells));
  }
};

// Makes the copies of one case: every expression grid, the do-until entries
// in use (the others 0), and the case's world for every chromosome.
void copy_for_case(const expression_areas& expression, const do_until_areas& do_until,
                   const world& start, case_copies& copies) noexcept;

// The read-only grids of gene G, shared by every case, and its grids in the
// copies of the case.
[[nodiscard]] gene_program program_of(const expression_areas& expression,
                                      const do_until_areas& do_until, int gene,
                                      int iteration_limit) noexcept;
[[nodiscard]] gene_case_grids case_grids_of(case_copies& copies, const do_until_areas& do_until,
                                            int gene) noexcept;

// Runs every chromosome on the case whose copies have been made, its genes
// one after another on its working world, and writes its final stacks of
// case c (nine "-" for a failed case).
void execute_case(const expression_areas& expression, const do_until_areas& do_until,
                  const experiment& e, int fitness_case, case_copies& copies) noexcept;

// Every case in turn: its copies, then every chromosome run on it.
void execute_population(const expression_areas& expression, const do_until_areas& do_until,
                        const case_worlds& cases, const experiment& e,
                        case_copies& copies) noexcept;

}  // namespace stackgep
