// A fresh population: head and tail rules and the fixed order of its draws.
#include "chromosome/initial_population.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace stackgep {
namespace {

// A store whose every code is something no draw can give, so a code that is
// left unwritten shows.
population_store spoiled_store() {
  population_store population;
  population.change_codes([](population_codes& codes) { codes.fill(99); });
  return population;
}

population_store drawn_population(std::uint32_t seed, int earlier_draws) {
  random_generator random(seed);
  for (int k = 0; k < earlier_draws; ++k) {
    random.draw_rand();
  }
  population_store population = spoiled_store();
  draw_population(random, population);
  return population;
}

bool same_population(const population_store& a, const population_store& b) {
  return a.codes() == b.codes() && a.symbols() == b.symbols();
}

// Roots take a function, the rest of the head anything, the tail a terminal;
// every symbol is the table entry of its code.
void expect_head_and_tail_rules(const population_store& population) {
  for (int i = 0; i < population_size; ++i) {
    for (int j = 0; j < gene_count; ++j) {
      for (int p = 0; p < gene_length; ++p) {
        const int n = population_index(i, j, p);
        const int code = population.codes()[n];
        const int lowest = p < head_length ? 1 : function_code_count + 1;
        const int highest = p == 0 ? function_code_count : code_count;
        ASSERT_GE(code, lowest) << "chromosome " << i << " gene " << j << " position " << p;
        ASSERT_LE(code, highest) << "chromosome " << i << " gene " << j << " position " << p;
        ASSERT_EQ(population.symbols()[n], symbol_by_code[code])
            << "chromosome " << i << " gene " << j << " position " << p;
      }
    }
  }
}

TEST(initial_population, every_gene_has_a_function_root_and_a_terminal_tail) {
  for (const std::uint32_t seed : {0u, 1u, 3u, 12345u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    const population_store population = drawn_population(seed, 0);
    expect_head_and_tail_rules(population);

    // The doubled "A" keeps the code it was drawn with.
    bool a_as_4 = false;
    bool a_as_5 = false;
    for (int n = 0; n < population_length; ++n) {
      a_as_4 = a_as_4 || population.codes()[n] == 4;
      a_as_5 = a_as_5 || population.codes()[n] == 5;
    }
    EXPECT_TRUE(a_as_4);
    EXPECT_TRUE(a_as_5);
  }
}

TEST(initial_population, the_same_draws_give_the_same_population_and_other_draws_another) {
  const population_store reference = drawn_population(7, 0);
  EXPECT_TRUE(same_population(drawn_population(7, 0), reference));
  for (const int earlier_draws : {1, 2, 5}) {
    EXPECT_FALSE(same_population(drawn_population(7, earlier_draws), reference))
        << earlier_draws << " earlier draws";
  }
}

// Per block of ten chromosomes: the 30 roots, then head positions 1..3 of the
// same 30 genes, then their tails, genes taken chromosome by chromosome. The
// replay runs on a copy of the generator and must end in the same state.
TEST(initial_population, draws_fill_each_block_roots_first_then_heads_then_tails) {
  for (const std::uint32_t seed : {2u, 99u}) {
    SCOPED_TRACE(seed);
    random_generator random(seed);
    random_generator replay = random;
    population_store population = spoiled_store();
    draw_population(random, population);

    constexpr int genes_per_block = population_size;
    int previous = 0;
    auto expect_drawn = [&](int lo, int hi, int gene_slot, int position) {
      previous = random_between(replay, lo, hi, previous);
      const int chromosome = gene_slot / gene_count;
      const int gene = gene_slot % gene_count;
      ASSERT_EQ(population.codes()[population_index(chromosome, gene, position)], previous)
          << "chromosome " << chromosome << " gene " << gene << " position " << position;
    };
    for (int block = 0; block < gene_count; ++block) {
      const int first_slot = block * genes_per_block;
      for (int r = 0; r < genes_per_block; ++r) {
        expect_drawn(1, function_code_count, first_slot + r, 0);
      }
      for (int r = 0; r < genes_per_block; ++r) {
        for (int p = 1; p < head_length; ++p) {
          expect_drawn(1, code_count, first_slot + r, p);
        }
      }
      for (int r = 0; r < genes_per_block; ++r) {
        for (int p = head_length; p < gene_length; ++p) {
          expect_drawn(function_code_count + 1, code_count, first_slot + r, p);
        }
      }
    }
    EXPECT_EQ(random.state(), replay.state()) << "the population drew more or fewer values";
  }
}

}  // namespace
}  // namespace stackgep
