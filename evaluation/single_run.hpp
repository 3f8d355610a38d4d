// One gene or one chromosome run on one stack by the same expression, do-until
// decomposition and interpreter that evaluate the population: for reports,
// tools, tests and the gene outcome tables.
#pragma once

#include <span>

#include "blockworld/world.hpp"
#include "evaluation/interpreter.hpp"
#include "expression/expressed_gene.hpp"
#include "expression/expression_grid.hpp"

namespace stackgep {

// Runs the gene on `w` from fresh copies of its grids, its loops failing
// after `iteration_limit` iterations. Returns false when one of its loops
// failed.
bool run_expressed_gene(const expressed_gene& gene, world& w, int iteration_limit,
                        loop_ending ending = loop_ending::at_limit) noexcept;

// The same run told step by step to `observer`.
bool run_expressed_gene(const expressed_gene& gene, world& w, int iteration_limit,
                        interpreter_observer& observer);

struct case_outcome {
  stack_cells final_stack{};  // nine "-" when the case failed
  bool failed = false;
};

// Runs the genes of a chromosome of the experiment, one after another, on a
// starting stack, exactly as a pass of the generation loop would.
[[nodiscard]] case_outcome run_chromosome(chromosome_symbols chromosome, const stack_cells& start,
                                          const experiment& e) noexcept;

}  // namespace stackgep
