#include "evaluation/single_run.hpp"

#include <cstring>

#include "evaluation/interpreter.hpp"

namespace stackgep {

namespace {

// Runs `run` on the program of the gene and fresh case copies of its grids;
// inlined, so that the plain run costs no call more than before the observed
// one existed.
template <typename Run>
[[gnu::always_inline]] inline bool on_case_copies(const expressed_gene& gene, Run run) {
  // The case copies that the interpreter overwrites. It reads only the
  // entries of the gene's loops, so only they are copied (and only they need
  // to have been written), grid by grid at the fixed grid size.
  std::array<char, grid_cells> grid = gene.grid;
  std::array<char, max_do_until_nodes * grid_cells> loop_grids;
  std::array<char, max_do_until_nodes * grid_cells> arg1_grids;
  std::array<char, max_do_until_nodes * grid_cells> arg2_grids;
  for (int n = 0; n < gene.du_count; ++n) {
    const int first = n * grid_cells;
    std::memcpy(loop_grids.data() + first, gene.loop_grids.data() + first, grid_cells);
    std::memcpy(arg1_grids.data() + first, gene.arg1_grids.data() + first, grid_cells);
    std::memcpy(arg2_grids.data() + first, gene.arg2_grids.data() + first, grid_cells);
  }
  const gene_program program{gene.arg1_grids.data(), gene.arg2_grids.data(), gene.du_level.data(),
                             gene.du_slot.data(), gene.du_count};
  const gene_case_grids grids{grid.data(), loop_grids.data(), arg1_grids.data(), arg2_grids.data()};
  return run(program, grids);
}

}  // namespace

bool run_expressed_gene(const expressed_gene& gene, world& w, loop_ending ending) noexcept {
  return on_case_copies(
      gene, [&w, ending](const gene_program& program, const gene_case_grids& grids) noexcept {
        return run_gene(program, grids, w, ending);
      });
}

bool run_expressed_gene(const expressed_gene& gene, world& w, interpreter_observer& observer) {
  return on_case_copies(gene,
                        [&w, &observer](const gene_program& program, const gene_case_grids& grids) {
                          return run_gene(program, grids, w, observer);
                        });
}

case_outcome run_chromosome(std::span<const char, chromosome_length> chromosome,
                            const stack_cells& start) noexcept {
  world w = make_world(start);
  case_outcome outcome;
  for (int j = 0; j < gene_count; ++j) {
    const expressed_gene gene =
        express_gene(gene_symbols(chromosome.data() + j * gene_length, gene_length));
    if (!run_expressed_gene(gene, w)) {
      outcome.failed = true;
      outcome.final_stack.fill(failure_marker);
      return outcome;
    }
  }
  outcome.final_stack = w.stack;
  return outcome;
}

}  // namespace stackgep
