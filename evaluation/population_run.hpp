// Every chromosome run on every fitness case by the interpreter, the exact
// way of evaluating a population. The interpreter overwrites the grids it
// runs and the world it runs on, so every case has its own copy of every
// gene's grids and every chromosome its own world on every case.
#pragma once

#include <array>

#include "blockworld/fitness_cases.hpp"
#include "blockworld/world.hpp"
#include "evaluation/interpreter.hpp"
#include "evaluation/scoring.hpp"
#include "expression/do_until.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

// The case copies of one pass: grid copy c of gene G at
// c x population_grid_length + G x grid_cells, do-until entry copy c at
// c x du_population_length + du_entry_offset(G, n), and the working world and
// final stack of chromosome k on case c at work_index(c, k).
struct case_copies {
  std::array<char, case_count * population_grid_length> expression_grids{};
  std::array<char, case_count * du_population_length> du_loop_grids{};
  std::array<char, case_count * du_population_length> du_arg1_grids{};
  std::array<char, case_count * du_population_length> du_arg2_grids{};
  std::array<world, case_count * population_size> work{};
  final_stacks result_stacks{};

  [[nodiscard]] grid_view grid_of(int fitness_case, int gene) noexcept {
    return grid_view(
        expression_grids.data() + fitness_case * population_grid_length + gene * grid_cells,
        grid_cells);
  }
};

// Makes the copies of a pass: every expression grid for every case, the
// do-until entries in use for every case (the others 0), every case's world
// for every chromosome, and final stacks all 0.
void copy_for_cases(const expression_areas& expression, const do_until_areas& do_until,
                    const case_worlds& cases, case_copies& copies) noexcept;

// The read-only grids of gene G, shared by every case, and its grids in the
// copies of case c.
[[nodiscard]] gene_program program_of(const expression_areas& expression,
                                      const do_until_areas& do_until, int gene) noexcept;
[[nodiscard]] gene_case_grids case_grids_of(case_copies& copies, int fitness_case,
                                            int gene) noexcept;

// Runs every chromosome on every case, case by case, its genes one after
// another on its working world, and writes the final stacks (nine "-" for a
// failed case).
void execute_population(const expression_areas& expression, const do_until_areas& do_until,
                        case_copies& copies) noexcept;

}  // namespace stackgep
