// A fresh population: head and tail rules and the fixed order of its draws.
#include "chromosome/initial_population.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

namespace stackgep {
namespace {

// The classic experiment, and others of other shapes.
std::vector<experiment> experiments() {
  std::vector<experiment> all{classic_experiment()};
  for (const auto& [population, genes, head] : {std::tuple{7, 1, 2}, std::tuple{45, 5, 8}}) {
    experiment_settings settings;
    settings.population = population;
    settings.genes = genes;
    settings.head = head;
    all.emplace_back(settings);
  }
  return all;
}

// A store whose every code is something no draw can give, so a code that is
// left unwritten shows.
population_store spoiled_store(const experiment& e) {
  population_store population(e);
  population.change_codes(
      [](population_codes codes) { std::fill(codes.begin(), codes.end(), 99); });
  return population;
}

population_store drawn_population(std::uint32_t seed, int earlier_draws,
                                  const experiment& e = classic_experiment()) {
  random_generator random(seed);
  for (int k = 0; k < earlier_draws; ++k) {
    random.draw_rand();
  }
  population_store population = spoiled_store(e);
  draw_population(random, e, population);
  return population;
}

// Roots take a function, the rest of the head anything, the tail a terminal;
// every symbol is the table entry of its code.
void expect_head_and_tail_rules(const population_store& population, const experiment& e) {
  for (int i = 0; i < e.population; ++i) {
    for (int j = 0; j < e.genes; ++j) {
      for (int p = 0; p < e.gene_length; ++p) {
        const int n = e.population_index(i, j, p);
        const int code = population.codes()[n];
        const int lowest = p < e.head ? 1 : function_code_count + 1;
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
  for (const experiment& e : experiments()) {
    for (const std::uint32_t seed : {0u, 1u, 3u, 12345u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << differing_settings(e));
      expect_head_and_tail_rules(drawn_population(seed, 0, e), e);
    }
  }
  for (const std::uint32_t seed : {0u, 1u, 3u, 12345u, 0xFFFFFFFFu}) {
    const population_store population = drawn_population(seed, 0);
    // The doubled "A" keeps the code it was drawn with.
    bool a_as_4 = false;
    bool a_as_5 = false;
    for (int n = 0; n < classic_experiment().population_length; ++n) {
      a_as_4 = a_as_4 || population.codes()[n] == 4;
      a_as_5 = a_as_5 || population.codes()[n] == 5;
    }
    EXPECT_TRUE(a_as_4);
    EXPECT_TRUE(a_as_5);
  }
}

TEST(initial_population, the_same_draws_give_the_same_population_and_other_draws_another) {
  const population_store reference = drawn_population(7, 0);
  EXPECT_EQ(drawn_population(7, 0), reference);
  for (const int earlier_draws : {1, 2, 5}) {
    EXPECT_NE(drawn_population(7, earlier_draws), reference) << earlier_draws << " earlier draws";
  }
}

// Per block of as many genes as chromosomes (ten chromosomes of the classic
// thirty): the roots, then the other head positions of the same genes, then
// their tails, genes taken chromosome by chromosome. The replay runs on a
// copy of the generator and must end in the same state.
TEST(initial_population, draws_fill_each_block_roots_first_then_heads_then_tails) {
  for (const experiment& e : experiments()) {
    for (const std::uint32_t seed : {2u, 99u}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << differing_settings(e));
      random_generator random(seed);
      random_generator replay = random;
      population_store population = spoiled_store(e);
      draw_population(random, e, population);

      const int genes_per_block = e.population;
      int previous = 0;
      auto expect_drawn = [&](int lo, int hi, int gene_slot, int position) {
        previous = random_between(replay, lo, hi, previous);
        const int chromosome = gene_slot / e.genes;
        const int gene = gene_slot % e.genes;
        ASSERT_EQ(population.codes()[e.population_index(chromosome, gene, position)], previous)
            << "chromosome " << chromosome << " gene " << gene << " position " << position;
      };
      for (int block = 0; block < e.genes; ++block) {
        const int first_slot = block * genes_per_block;
        for (int r = 0; r < genes_per_block; ++r) {
          expect_drawn(1, function_code_count, first_slot + r, 0);
        }
        for (int r = 0; r < genes_per_block; ++r) {
          for (int p = 1; p < e.head; ++p) {
            expect_drawn(1, code_count, first_slot + r, p);
          }
        }
        for (int r = 0; r < genes_per_block; ++r) {
          for (int p = e.head; p < e.gene_length; ++p) {
            expect_drawn(function_code_count + 1, code_count, first_slot + r, p);
          }
        }
      }
      EXPECT_EQ(random.state(), replay.state()) << "the population drew more or fewer values";
    }
  }
}

}  // namespace
}  // namespace stackgep
