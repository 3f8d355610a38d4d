#include "support/genes.hpp"

#include <algorithm>
#include <string_view>

#include "chromosome/alphabet.hpp"
#include "evaluation/outcome_table/outcome_cache.hpp"

namespace stackgep::testing {

std::string random_gene(std::mt19937& rng, int head) {
  std::uniform_int_distribution<int> any_code(1, code_count);
  std::uniform_int_distribution<int> terminal_code(function_code_count + 1, code_count);
  std::string gene;
  for (int p = 0; p < 2 * head + 1; ++p) {
    gene += symbol_by_code[static_cast<std::size_t>(p < head ? any_code(rng) : terminal_code(rng))];
  }
  return gene;
}

std::string loop_rich_gene(std::mt19937& rng, int head) {
  const std::string head_symbols = "NRCAAA===utp";
  const std::string terminals = "utp";
  std::string gene;
  for (int p = 0; p < 2 * head + 1; ++p) {
    const std::string& symbols = p < head ? head_symbols : terminals;
    gene += symbols[rng() % symbols.size()];
  }
  return gene;
}

std::span<const char* const> shifting_genes() {
  static const char* const genes[] = {
      // The finished node stands before other nodes of its level.
      "=ARpAuuptpt",
      "=ARCAuupuup",
      "Au=AN=tptuptt",
      "=uAu=ANpputppup",
      "NAtR=ANNAptuutpputu",
      "=ACRARR=Attpuutuptp",
      // A loop around it iterates again after it finished.
      "At=A=tpputt",
      "ApN=ANutpptpp",
      "AC==A=pptuupt",
      "AA=ARA=uptptupt",
      "Ap=A=AApttpuuuuup",
      "A====A=CAtpuuputttp",
  };
  return genes;
}

bool random_stack(int height, int correct, std::mt19937& rng, stack_cells& stack) {
  std::string rest(target_word.substr(correct));
  if (correct < height && rest.size() < 2) {
    return false;
  }
  do {
    std::shuffle(rest.begin(), rest.end(), rng);
  } while (correct < height && rest[0] == target_word[correct]);
  const std::string letters = std::string(target_word.substr(0, correct)) + rest;
  stack = stack_of(std::string_view(letters).substr(0, height));
  return true;
}

gene_key same_slot_key_step() noexcept {
  // Newton's iteration for an inverse modulo 2^64: each step doubles the
  // number of correct low bits, from the 3 that any odd number's own
  // inverse has.
  constexpr gene_key multiplier = gene_outcome_cache::hash_multiplier;
  gene_key inverse = multiplier;
  for (int step = 0; step < 6; ++step) {
    inverse *= 2 - multiplier * inverse;
  }
  return inverse;
}

}  // namespace stackgep::testing
