#include "expression/expressed_gene.hpp"

#include <algorithm>

namespace stackgep {

expressed_gene express_gene(gene_symbols gene) noexcept {
  expressed_gene expressed{};
  express_gene_into(gene, expressed);
  return expressed;
}

void express_gene_into(gene_symbols gene, expressed_gene& expressed) noexcept {
  translate_gene(gene, expressed.grid);
  expressed.du_count = std::min(count_do_until(expressed.grid), max_do_until_nodes);
  decompose_gene(expressed.grid, expressed.du_count,
                 gene_do_until_view{expressed.loop_grids, expressed.arg1_grids,
                                    expressed.arg2_grids, expressed.du_level, expressed.du_slot});
}

}  // namespace stackgep
