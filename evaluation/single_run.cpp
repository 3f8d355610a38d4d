#include "evaluation/single_run.hpp"

#include "evaluation/interpreter.hpp"

namespace stackgep {

namespace {

// Runs `run` on the program of the gene and fresh case copies of its grids;
// inlined, so that the plain run costs no call more than before the observed
// one existed.
template <typename Run>
[[gnu::always_inline]] inline bool on_case_copies(const expressed_gene& gene, int iteration_limit,
                                                  Run run) {
  // The case copies that the interpreter overwrites. It reads only the
  // entries of the gene's loops, so only they are copied (and only they need
  // to have been written), at the gene's grid size.
  const int cells = gene.shape.cells;
  std::array<char, gene_grid_room> grid;
  copy_cells(grid.data(), gene.grid.data(), cells);
  std::array<char, gene_loops_room> loop_grids;
  std::array<char, gene_loops_room> arg1_grids;
  std::array<char, gene_loops_room> arg2_grids;
  const int used = gene.du_count * cells;
  copy_cells(loop_grids.data(), gene.loop_grids.data(), used);
  copy_cells(arg1_grids.data(), gene.arg1_grids.data(), used);
  copy_cells(arg2_grids.data(), gene.arg2_grids.data(), used);
  const gene_program program{gene.shape,           gene.arg1_grids.data(), gene.arg2_grids.data(),
                             gene.du_level.data(), gene.du_slot.data(),    gene.du_count,
                             iteration_limit};
  const gene_case_grids grids{grid.data(), loop_grids.data(), arg1_grids.data(), arg2_grids.data()};
  return run(program, grids);
}

}  // namespace

bool run_expressed_gene(const expressed_gene& gene, world& w, int iteration_limit,
                        loop_ending ending) noexcept {
  return on_case_copies(
      gene, iteration_limit,
      [&w, ending](const gene_program& program, const gene_case_grids& grids) noexcept {
        return run_gene(program, grids, w, ending);
      });
}

bool run_expressed_gene(const expressed_gene& gene, world& w, int iteration_limit,
                        interpreter_observer& observer) {
  return on_case_copies(gene, iteration_limit,
                        [&w, &observer](const gene_program& program, const gene_case_grids& grids) {
                          return run_gene(program, grids, w, observer);
                        });
}

case_outcome run_chromosome(chromosome_symbols chromosome, const stack_cells& start,
                            const experiment& e) noexcept {
  world w = make_world(start);
  case_outcome outcome;
  for (int j = 0; j < e.genes; ++j) {
    const expressed_gene gene = express_gene(chromosome.subspan(
        static_cast<std::size_t>(j * e.gene_length), static_cast<std::size_t>(e.gene_length)));
    if (!run_expressed_gene(gene, w, e.iteration_limit)) {
      outcome.failed = true;
      outcome.final_stack.fill(failure_marker);
      return outcome;
    }
  }
  outcome.final_stack = w.stack;
  return outcome;
}

}  // namespace stackgep
