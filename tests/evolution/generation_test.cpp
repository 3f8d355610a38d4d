// Closing a pass of the generation loop: exactly one outcome, and what each
// does to the population, the records and the generator.
#include "evolution/generation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "chromosome/initial_population.hpp"
#include "evolution/mutation.hpp"
#include "evolution/recombination.hpp"
#include "evolution/selection.hpp"
#include "evolution/transposition.hpp"
#include "support/populations.hpp"

namespace stackgep {
namespace {

using testing::scores_of;

const experiment& classic = classic_experiment();
// Must equal the population of the classic experiment: fitness lists of this length are scored and
// bred as one of its generations.
constexpr int population_size = 30;
using fitness_list = std::vector<double>;

fitness_list all_equal(double fitness) {
  return fitness_list(population_size, fitness);
}

// The generator is local, so one seed gives one population and no test's own generator moves.
population_store drawn_population(std::uint32_t seed, const experiment& e = classic) {
  random_generator random(seed);
  population_store population(e);
  draw_population(random, e, population);
  return population;
}

// Checks the store's two views against each other, since a change of codes that left the symbols
// behind would otherwise go unseen. A code without a symbol ends this helper only; the calling
// test goes on.
void expect_symbols_follow_codes(const population_store& population) {
  for (std::size_t n = 0; n < population.codes().size(); ++n) {
    char symbol = '?';
    ASSERT_TRUE(symbol_of_code(population.codes()[n], symbol)) << n;
    EXPECT_EQ(population.symbols()[n], symbol) << n;
  }
}

// The run state that closing a generation works on.
class closing_generation : public ::testing::Test {
 protected:
  // Sets up the scores, the generation and a freshly seeded generator, then closes one pass. The
  // population and the records are not reset, so a second call in one test works on what the first
  // one left.
  generation_outcome finish(const fitness_list& fitness_values, int generation,
                            std::uint32_t seed) {
    scores_ = scores_of(fitness_values);
    generation_index_ = generation;
    random_ = random_generator(seed);
    // The tests read the results from the fixture's members after the call, so the context has to
    // be built on those members and not on local copies.
    const generation_context context{classic,           scores_, population_, records_,
                                     generation_index_, random_, areas_};
    generation_statistics statistics;
    return finish_generation(context, statistics);
  }

  fitness_scores scores_;
  population_store population_ = drawn_population(3);
  run_records records_{classic};
  breeding_areas areas_{classic};
  int generation_index_ = 0;
  random_generator random_;
};

// The rows stand on both sides of each boundary. In generation 0, 15 viable chromosomes breed and
// 14 are refilled, while in a later generation a single viable one is enough. Without any,
// generation 0 is drawn again and a later one jumps to index 100, from 5 as well as from 99.
TEST_F(closing_generation, each_pass_takes_exactly_one_outcome) {
  struct row {
    const char* what;
    int viable;  // chromosomes with fitness 2, the last ones; the rest score 0
    int generation;
    generation_outcome outcome;
    int generation_after;
  };
  const row rows[] = {
      {"generation 0 with 15 viable breeds", 15, 0, generation_outcome::bred, 1},
      {"generation 0 with 30 viable breeds", 30, 0, generation_outcome::bred, 1},
      {"generation 0 with 14 viable is refilled", 14, 0, generation_outcome::refilled, 0},
      {"generation 0 with 1 viable is refilled", 1, 0, generation_outcome::refilled, 0},
      {"a dead generation 0 is replaced", 0, 0, generation_outcome::regenerated, 0},
      {"a later generation with one viable breeds", 1, 5, generation_outcome::bred, 6},
      {"a later generation with 14 viable breeds", 14, 1, generation_outcome::bred, 2},
      {"generation 99 breeds into 100", 30, 99, generation_outcome::bred, 100},
      {"a dead later generation dies out", 0, 5, generation_outcome::extinct, 100},
      {"a dead generation 99 dies out", 0, 99, generation_outcome::extinct, 100},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fitness_list values(population_size);
    // With 14 viable, chromosomes 16..29 score 2 and 0..15 keep the 0 the list was made with.
    for (int k = population_size - r.viable; k < population_size; ++k) {
      values[k] = 2.0;
    }
    const fitness_scores scores = scores_of(values);
    // The decision is checked alone first, then through the whole closing of the pass, so a
    // failure shows whether the choice or the handling of it went wrong.
    EXPECT_EQ(decide_outcome(scores, compute_statistics(scores, classic).average_fitness,
                             r.generation, classic),
              r.outcome);
    EXPECT_EQ(finish(values, r.generation, 5), r.outcome);
    EXPECT_EQ(generation_index_, r.generation_after);
  }
}

// Another experiment's viable minimum decides generation 0, and its number of
// generations ends an extinct run.
TEST(generation, another_experiment_takes_its_viable_minimum_and_its_generations) {
  // Both limits differ from the classic ones: three viable of ten breed and two are refilled, and
  // a run that dies in generation 150 ends at index 200 instead of 100.
  experiment_settings settings;
  settings.population = 10;
  settings.viable_minimum = 3;
  settings.generations = 200;
  const experiment e(settings);
  struct row {
    int viable;
    int generation;
    generation_outcome outcome;
    int generation_after;
  };
  for (const row r :
       {row{3, 0, generation_outcome::bred, 1}, row{2, 0, generation_outcome::refilled, 0},
        row{0, 150, generation_outcome::extinct, 200}}) {
    fitness_list values(10);
    for (int k = 0; k < r.viable; ++k) {
      values[k] = 1.0;
    }
    const fitness_scores scores = scores_of(values);
    // Everything the pass changes is made anew for each row, so no row depends on the one before
    // it.
    population_store population = drawn_population(9, e);
    run_records records(e);
    breeding_areas areas(e);
    int generation_index = r.generation;
    random_generator random(4);
    const generation_context context{e,      scores, population, records, generation_index,
                                     random, areas};
    generation_statistics statistics;
    EXPECT_EQ(finish_generation(context, statistics), r.outcome) << r.viable;
    EXPECT_EQ(generation_index, r.generation_after) << r.viable;
  }
}

// Four viable chromosomes are below the minimum, so generation 0 is refilled. Rows 0..3 must
// become the old chromosomes 1, 7, 20 and 29, in that order, and rows 4..29 the same rows of a
// newly drawn population.
TEST_F(closing_generation,
       a_refill_packs_the_viable_rows_and_takes_the_rest_from_a_fresh_population) {
  const population_store before = population_;
  fitness_list values(population_size);
  const std::vector<int> viable = {1, 7, 20, 29};
  for (const int k : viable) {
    values[k] = 3.0;
  }
  // Seeded like the generator given to finish below, so this draw yields the very population the
  // refill takes its rows from.
  random_generator replay(11);
  population_store fresh(classic);
  draw_population(replay, classic, fresh);

  ASSERT_EQ(finish(values, 0, 11), generation_outcome::refilled);
  for (int row = 0; row < population_size; ++row) {
    SCOPED_TRACE(row);
    const int n = static_cast<int>(viable.size());
    const const_population_codes source = row < n ? before.codes() : fresh.codes();
    // A viable row comes from its old place, row 2 from chromosome 20 for example; a fresh one
    // keeps its row number, so the first four fresh rows go unused.
    const int source_row = row < n ? viable[row] : row;
    for (int p = 0; p < classic.chromosome_length; ++p) {
      EXPECT_EQ(population_.codes()[classic.population_index(row, 0, p)],
                source[classic.population_index(source_row, 0, p)])
          << "position " << p;
    }
  }
  expect_symbols_follow_codes(population_);
  // Equal states show that the refill drew one whole population, unused rows included, and nothing
  // more.
  EXPECT_EQ(random_.state(), replay.state());
  EXPECT_EQ(generation_index_, 0);
  // Generation 0 will be evaluated again, so its best must not be recorded yet.
  EXPECT_EQ(records_.best_fitness_history, run_records(classic).best_fitness_history);
}

// With no viable chromosome nothing is kept: the population must equal, in codes and symbols, the
// one the same seed draws.
TEST_F(closing_generation, a_dead_first_generation_is_wholly_replaced) {
  random_generator replay(17);
  population_store fresh(classic);
  draw_population(replay, classic, fresh);
  ASSERT_EQ(finish(all_equal(0.0), 0, 17), generation_outcome::regenerated);
  EXPECT_EQ(population_, fresh);
  EXPECT_EQ(random_.state(), replay.state());
  EXPECT_EQ(records_.best_fitness_history, run_records(classic).best_fitness_history);
}

TEST_F(closing_generation, extinction_ends_the_run_and_changes_nothing_else) {
  // Generations 0..4 get values unlike an empty record, so that an overwritten or cleared entry
  // would show; entry 5 stays empty.
  for (int g = 0; g < 5; ++g) {
    records_.best_fitness_history[g] = 10.0 + g;
    const std::span<char> best = records_.best_chromosome(g);
    std::fill(best.begin(), best.end(), 'u');
  }
  const run_records records_before = records_;
  const population_store population_before = population_;
  ASSERT_EQ(finish(all_equal(0.0), 5, 23), generation_outcome::extinct);
  // The index jumps from 5 to the number of generations.
  EXPECT_EQ(generation_index_, 100);
  EXPECT_EQ(records_.best_fitness_history, records_before.best_fitness_history);
  EXPECT_EQ(records_.best_chromosome_history, records_before.best_chromosome_history);
  // The dead generation itself is not recorded.
  EXPECT_EQ(records_.best_fitness_history[5], 0.0);
  EXPECT_EQ(population_, population_before);
  EXPECT_EQ(random_.state(), random_generator(23).state()) << "nothing is drawn";
}

// Replays the whole breeding sequence from the same seed and compares codes, records and
// generator. The operators share one generator, so a step moved, added or left out shifts the
// draws of those after it.
TEST_F(closing_generation, breeding_records_the_evaluated_best_then_runs_every_operator_in_order) {
  fitness_list values(population_size);
  for (int k = 0; k < population_size; ++k) {
    values[k] = 1.0 + k % 5;
  }
  // Replaces the 3 that chromosome 12 had from the cycle 1..5, making it the one best.
  values[12] = 20.0;
  const population_store before = population_;

  // The breeding sequence replayed on copies, each operator that makes single
  // draws on a stream of its own.
  std::vector<stored_code> bred(before.codes().begin(), before.codes().end());
  random_generator replay(31);
  const fitness_scores scores = scores_of(values);
  breeding_areas areas(classic);
  const experiment& e = classic;
  // Selection reads the untouched codes and writes to the copy; the later operators change that
  // copy in place.
  select_by_roulette(scores, compute_statistics(scores, e), replay, e, before.codes(), bred, areas);
  with_draw_stream(replay,
                   [&](draw_stream& draws) { transpose_root_insertion(draws, e, bred, areas); });
  with_draw_stream(replay, [&](draw_stream& draws) { transpose_insertion(draws, e, bred, areas); });
  // Like selection, mutation takes the generator itself, between operators that each work on a
  // draw stream.
  mutate_points(replay, e, bred, areas);
  with_draw_stream(replay, [&](draw_stream& draws) { transpose_gene(draws, e, bred, areas); });
  with_draw_stream(replay, [&](draw_stream& draws) { recombine_one_point(draws, e, bred, areas); });
  with_draw_stream(replay, [&](draw_stream& draws) { recombine_genes(draws, e, bred, areas); });

  ASSERT_EQ(finish(values, 3, 31), generation_outcome::bred);
  EXPECT_EQ(records_.best_fitness_history[3], 20.0);
  // The record must hold row 12 as it was evaluated, so it is compared with the symbols from
  // before breeding.
  for (int p = 0; p < classic.chromosome_length; ++p) {
    EXPECT_EQ(std::as_const(records_).best_chromosome(3)[p],
              before.symbols()[classic.population_index(12, 0, p)])
        << "position " << p;
  }
  // The neighbouring entries stay empty: only the generation just evaluated is written.
  EXPECT_EQ(records_.best_fitness_history[2], 0.0);
  EXPECT_EQ(records_.best_fitness_history[4], 0.0);
  // Nothing beyond the seven replayed steps may have changed the codes.
  EXPECT_TRUE(std::equal(bred.begin(), bred.end(), population_.codes().begin()));
  expect_symbols_follow_codes(population_);
  EXPECT_EQ(random_.state(), replay.state());
  EXPECT_EQ(generation_index_, 4);
}

}  // namespace
}  // namespace stackgep
