#include "chromosome/initial_population.hpp"

#include <array>

#include "program/report_file.hpp"
#include "random/draw_runs.hpp"

namespace stackgep {

namespace {

// One block is 30 gene rows of the population: gene slot 30b + r, that is
// gene (30b + r) mod 3 of chromosome (30b + r) div 3.
constexpr int block_rows = population_size;
constexpr int block_length = block_rows * gene_length;

}  // namespace

void draw_population(random_generator& random, population_store& population) noexcept {
  std::array<int, block_length> codes{};
  std::array<char, block_length> symbols{};
  for (int block = 0; block < gene_count; ++block) {
    // Each stretch of same-range draws taken as one run: the roots, then the
    // rest of the heads row by row, then the tails row by row. Every range
    // draws, so the previous value of a draw never matters.
    std::array<int, block_rows> roots{};
    std::array<int, block_rows*(head_length - 1)> heads{};
    std::array<int, block_rows * tail_length> tails{};
    random_run_between(random, 1, function_code_count, 0, roots);
    random_run_between(random, 1, symbol_count, 0, heads);
    random_run_between(random, function_code_count + 1, symbol_count, 0, tails);
    for (int row = 0; row < block_rows; ++row) {
      codes[row * gene_length] = roots[row];
      for (int p = 1; p < head_length; ++p) {
        codes[row * gene_length + p] = heads[row * (head_length - 1) + p - 1];
      }
      for (int p = head_length; p < gene_length; ++p) {
        codes[row * gene_length + p] = tails[row * tail_length + p - head_length];
      }
    }
    for (int n = 0; n < block_length; ++n) {
      symbol_of_code(codes[n], symbols[n]);
    }
    for (int n = 0; n < block_length; ++n) {
      population.codes[block * block_length + n] = codes[n];
      population.symbols[block * block_length + n] = symbols[n];
    }
  }
}

void generate_population(const report_channel& channel, random_generator& random,
                         population_store& population) {
  // Opened only for its side effects: the file is created when absent and a
  // failure shows on the console. Nothing is written through this stream.
  const std::ofstream report = open_report_file(channel.file_name, channel.console);
  draw_population(random, population);
}

}  // namespace stackgep
