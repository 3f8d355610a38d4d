// Scoring through the outcome table must give the values, sums and best
// chromosome of running every chromosome on every case.
#include "evaluation/outcome_table/outcome_scoring.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chromosome/initial_population.hpp"
#include "evaluation/outcome_table/gene_keys.hpp"
#include "evaluation/population_run.hpp"
#include "support/genes.hpp"

namespace stackgep {
namespace {

TEST(outcome_scoring, points_of_a_state_are_the_points_of_its_stacks) {
  std::mt19937 rng(7);
  for (int height = 0; height <= stack_capacity; ++height) {
    for (int correct = 0; correct <= height; ++correct) {
      stack_cells stack;
      for (int sample = 0; sample < 8 && testing::random_stack(height, correct, rng, stack);
           ++sample) {
        EXPECT_EQ(points_of_states()[state_index(height, correct)], score_case(stack))
            << std::string(stack.begin(), stack.end());
      }
    }
  }
  stack_cells failed;
  failed.fill(failure_marker);
  EXPECT_EQ(points_of_states()[failed_state], score_case(failed));
}

// The scores of running the interpreter on every chromosome and case.
fitness_scores interpreted_scores(const experiment& e, const population_store& population,
                                  const case_worlds& cases) {
  auto copies = std::make_unique<case_copies>(e);
  auto expression = std::make_unique<expression_areas>(e);
  auto do_until = std::make_unique<do_until_areas>(e);
  express_population(population, e, *expression);
  decompose_population(*expression, *do_until);
  execute_population(*expression, *do_until, cases, e, *copies);
  fitness_scores scores(e.population);
  score_population(copies->result_stacks, e.case_count, scores);
  return scores;
}

// Scores populations both ways: by running the interpreter on every chromosome
// and case, and through the outcome cache; in the classic experiment and in
// others whose shapes take the vector paths' other sizes (a full register of
// sixteen cases with an odd chromosome left after the pairs, more cases than
// sixteen, than 32, than 48, than 64) and the scalar paths.
TEST(outcome_scoring, population_scores_equal_those_of_running_every_chromosome_on_every_case) {
  struct shape {
    int population;
    int genes;
    int head;
    int cases;
    int iteration_limit;
  };
  const shape shapes[] = {
      {30, 3, 4, 9, 20},  {31, 2, 3, 15, 20}, {12, 1, 2, 20, 20},
      {16, 2, 5, 39, 20}, {40, 5, 8, 63, 5},  {20, 2, 6, 70, 20},
  };
  random_generator random(4242);
  std::mt19937 rng(99);
  for (const shape& sh : shapes) {
    experiment_settings settings;
    settings.population = sh.population;
    settings.genes = sh.genes;
    settings.head = sh.head;
    settings.cases = sh.cases;
    settings.iteration_limit = sh.iteration_limit;
    const experiment e(settings);
    SCOPED_TRACE(differing_settings(e));
    // A scorer for the forms of every path the processor has.
    std::vector<std::unique_ptr<outcome_scorer>> scorers;
    for (const vector_path path : processor_paths()) {
      scorers.push_back(std::make_unique<outcome_scorer>(e, path));
    }
    for (int round = 0; round < 20; ++round) {
      population_store population(e);
      draw_population(random, e, population);
      // Terminal roots and other shapes that only mutation makes.
      population.change_codes([&rng, &e](population_codes codes) {
        for (int n = 0; n < e.population_length / 4; ++n) {
          const int position = std::uniform_int_distribution<int>(0, e.population_length - 1)(rng);
          const bool head = position % e.gene_length < e.head;
          codes[position] = std::uniform_int_distribution<int>(head ? 1 : function_code_count + 1,
                                                               code_count)(rng);
        }
      });

      case_worlds cases(static_cast<std::size_t>(e.case_count));
      draw_fitness_cases(random, cases);
      const fitness_scores expected = interpreted_scores(e, population, cases);

      std::vector<std::uint8_t> states(cases.size());
      states_of_cases(cases, states);
      for (std::size_t p = 0; p < scorers.size(); ++p) {
        SCOPED_TRACE(vector_path_name(processor_paths()[p]));
        fitness_scores tabled(e.population);
        scorers[p]->score(population, states, tabled);
        ASSERT_EQ(tabled.fitness_values, expected.fitness_values) << "round " << round;
        ASSERT_EQ(tabled.best_index, expected.best_index);
        ASSERT_EQ(tabled.best_fitness, expected.best_fitness);
      }
    }
  }
}

// One pass's fitness cases drawn from `random`, and their starting states.
struct drawn_cases {
  case_worlds worlds;
  std::vector<std::uint8_t> states;
};

drawn_cases draw_cases(random_generator& random, const experiment& e) {
  drawn_cases drawn{case_worlds(static_cast<std::size_t>(e.case_count)), {}};
  draw_fitness_cases(random, drawn.worlds);
  drawn.states.resize(drawn.worlds.size());
  states_of_cases(drawn.worlds, drawn.states);
  return drawn;
}

// A scorer finds the rows of genes it met lately without the cache's index;
// once the cache has been emptied those rows hold other genes, and none of
// them may be found again.
TEST(outcome_scoring, genes_met_before_the_cache_was_emptied_are_looked_up_again) {
  const experiment e{experiment_settings{}};
  random_generator random(77);
  population_store first(e);
  population_store second(e);
  draw_population(random, e, first);
  draw_population(random, e, second);
  const drawn_cases drawn = draw_cases(random, e);
  const case_worlds& cases = drawn.worlds;
  const std::vector<std::uint8_t>& states = drawn.states;
  const fitness_scores first_expected = interpreted_scores(e, first, cases);
  const fitness_scores second_expected = interpreted_scores(e, second, cases);
  for (const vector_path path : processor_paths()) {
    SCOPED_TRACE(vector_path_name(path));
    outcome_scorer scorer(e, path);
    const auto expect_scores = [&scorer, &states](const population_store& population,
                                                  const fitness_scores& expected) {
      fitness_scores tabled(static_cast<int>(expected.fitness_values.size()));
      scorer.score(population, states, tabled);
      EXPECT_EQ(tabled.fitness_values, expected.fitness_values);
    };
    expect_scores(first, first_expected);
    expect_scores(first, first_expected);
    // Rows of other keys up to the cache's bound, so that the next pass
    // empties it; the second population's rows then take the first's places.
    gene_outcome_cache& cache = scorer.cache();
    gene_key key = gene_key{1} << 63;
    for (int fill = 0; fill < 2; ++fill) {
      while (cache.size() < cache.fill_limit()) {
        cache.row_for(key++);
      }
      if (fill == 0) {
        cache.make_room(1);
      }
    }
    expect_scores(second, second_expected);
    ASSERT_EQ(cache.clears(), 1);
    expect_scores(first, first_expected);
    expect_scores(second, second_expected);
  }
}

// Genes of one class share one row, made for the first of them met: each
// pass's scores are those of running every chromosome, as the shared rows
// are filled by one gene of a class on the states another met.
TEST(outcome_scoring, genes_of_one_class_share_a_row_and_its_fills) {
  const experiment e{experiment_settings{}};
  // Pairs of genes of one class, the pairs of different classes: a root
  // negation and loop bodies that do not act; a removal of "p", a pass.
  const char* const pairs[][2] = {
      {"NCRtuuuuu", "Rtuuuuuuu"},
      {"NApAtuupp", "AuAuuuuuu"},
      {"ARupuuuuu", "Auuuuuuuu"},
  };
  ASSERT_EQ(e.genes, 3);
  ASSERT_EQ(e.gene_length, 9);
  const auto key_of = [](const char* gene) {
    std::vector<stored_code> codes;
    for (const char* symbol = gene; *symbol != '\0'; ++symbol) {
      int code = 0;
      EXPECT_TRUE(code_of_symbol(*symbol, code)) << *symbol;
      codes.push_back(static_cast<stored_code>(code));
    }
    return expressed_key(codes);
  };
  // The chromosomes alternate between the two genes of each pair, the first
  // chromosome taking the first genes in even passes and the second genes in
  // odd ones: a row filled on some states by one gene of its class is then
  // read, and filled on new states, by the other.
  population_store population(e);
  const auto write_genes = [&e, &pairs, &population](int pass) {
    population.change_codes([&e, &pairs, pass](population_codes codes) {
      for (int k = 0; k < e.population; ++k) {
        for (int j = 0; j < e.genes; ++j) {
          const char* gene = pairs[j][(k + pass) % 2];
          for (int p = 0; p < e.gene_length; ++p) {
            int code = 0;
            code_of_symbol(gene[p], code);
            codes[static_cast<std::size_t>(e.population_index(k, j, p))] =
                static_cast<stored_code>(code);
          }
        }
      }
    });
  };
  random_generator random(17);
  for (const vector_path path : processor_paths()) {
    SCOPED_TRACE(vector_path_name(path));
    outcome_scorer scorer(e, path);
    for (int pass = 0; pass < 6; ++pass) {
      write_genes(pass);
      const drawn_cases drawn = draw_cases(random, e);
      fitness_scores tabled(e.population);
      scorer.score(population, drawn.states, tabled);
      EXPECT_EQ(tabled.fitness_values,
                interpreted_scores(e, population, drawn.worlds).fitness_values)
          << "pass " << pass;
    }
    gene_outcome_cache& cache = scorer.cache();
    EXPECT_EQ(cache.size(), 6);
    EXPECT_EQ(cache.rows(), 3);
    for (const auto& pair : pairs) {
      EXPECT_EQ(&cache.row_for(key_of(pair[0])), &cache.row_for(key_of(pair[1]))) << pair[0];
      EXPECT_EQ(cache.row_for(key_of(pair[0])).key, key_of(pair[0])) << "made for the first met";
    }
  }
}

// Before any gene is met, each gene's slot in the cache's index and its tag
// are taken by a row of another key whose every outcome is a failed case:
// the tag then names that row first, and scoring must see that its key
// differs and find the gene's own row.
TEST(outcome_scoring, a_row_that_shares_a_gene_s_tag_does_not_stand_in_for_its_row) {
  const experiment e{experiment_settings{}};
  random_generator random(91);
  population_store population(e);
  draw_population(random, e, population);
  const drawn_cases drawn = draw_cases(random, e);
  const fitness_scores expected = interpreted_scores(e, population, drawn.worlds);
  ASSERT_GT(expected.best_fitness, 0.0);
  const gene_key step = testing::same_slot_key_step();
  for (const vector_path path : processor_paths()) {
    SCOPED_TRACE(vector_path_name(path));
    outcome_scorer scorer(e, path);
    for (int k = 0; k < e.population; ++k) {
      for (int j = 0; j < e.genes; ++j) {
        const gene_key key = expressed_key(
            population.codes().subspan(static_cast<std::size_t>(e.population_index(k, j, 0)),
                                       static_cast<std::size_t>(e.gene_length)));
        scorer.cache().row_for(key + step).next.fill(failed_state);
      }
    }
    fitness_scores tabled(e.population);
    scorer.score(population, drawn.states, tabled);
    EXPECT_EQ(tabled.fitness_values, expected.fitness_values);
  }
}

}  // namespace
}  // namespace stackgep
