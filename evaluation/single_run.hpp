// One gene or one chromosome run on one stack by the same expression, do-until
// decomposition and interpreter that evaluate the population: for reports,
// tools, tests and the gene outcome tables.
#pragma once

#include <array>
#include <span>

#include "blockworld/world.hpp"
#include "evaluation/interpreter.hpp"
#include "expression/do_until.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

// Only head positions can hold "A", so a gene has at most four loops.
inline constexpr int max_do_until_nodes = head_length;

// A gene's expression grid and its do-until grids, as a pass builds them, with
// room for the loops a gene can have. Only the entries of its loops are
// written and read.
struct expressed_gene {
  std::array<char, grid_cells> grid;
  int du_count;
  std::array<char, max_do_until_nodes * grid_cells> loop_grids;
  std::array<char, max_do_until_nodes * grid_cells> arg1_grids;
  std::array<char, max_do_until_nodes * grid_cells> arg2_grids;
  std::array<int, max_do_until_nodes> du_level;
  std::array<int, max_do_until_nodes> du_slot;
};

[[nodiscard]] expressed_gene express_gene(gene_symbols gene) noexcept;
void express_gene_into(gene_symbols gene, expressed_gene& expressed) noexcept;

// Runs the gene on `w` from fresh copies of its grids. Returns false when one
// of its loops failed.
bool run_expressed_gene(const expressed_gene& gene, world& w,
                        loop_ending ending = loop_ending::at_limit) noexcept;

// The same run told step by step to `observer`.
bool run_expressed_gene(const expressed_gene& gene, world& w, interpreter_observer& observer);

struct case_outcome {
  stack_cells final_stack{};  // nine "-" when the case failed
  bool failed = false;
};

// Runs the three genes of a chromosome, one after another, on a starting
// stack, exactly as a pass of the generation loop would.
[[nodiscard]] case_outcome run_chromosome(std::span<const char, chromosome_length> chromosome,
                                          const stack_cells& start) noexcept;

}  // namespace stackgep
