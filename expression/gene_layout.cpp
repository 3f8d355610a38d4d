#include "expression/gene_layout.hpp"

#include <algorithm>

namespace stackgep {

gene_layout::gene_layout(gene_symbols gene) noexcept {
  // Reads levels while the level before demands arguments: a level of
  // leaves ends the gene. Every gene's tree fits its length: the tail holds
  // terminals only, enough for any head.
  const int length = static_cast<int>(gene.size());
  int position = 0;
  int next = 1;
  while (position < next && position < length && levels_ < most_grid_levels) {
    level_start_[levels_++] = static_cast<std::uint8_t>(position);
    const int level_end = next;
    for (; position < level_end && position < length; ++position) {
      arguments_[position] = static_cast<std::uint8_t>(std::min(next, length));
      next += arity_of(gene[position]);
    }
  }
  level_start_[levels_] = static_cast<std::uint8_t>(position);
  arguments_[position] = static_cast<std::uint8_t>(std::min(next, length));
  length_ = position;
}

position_runs gene_layout::subtree(int root) const noexcept {
  position_runs runs;
  int first = root;
  int end = root + 1;
  int k = 0;
  for (; first < end; ++k) {
    runs.first[k] = static_cast<std::uint8_t>(first);
    runs.end[k] = static_cast<std::uint8_t>(end);
    first = arguments_[first];
    end = arguments_[end];
  }
  runs.levels = k;
  runs.first[k] = static_cast<std::uint8_t>(first);
  return runs;
}

}  // namespace stackgep
