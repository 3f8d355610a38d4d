#include "evolution/generation.hpp"

#include <algorithm>

#include "chromosome/initial_population.hpp"
#include "evolution/mutation.hpp"
#include "evolution/recombination.hpp"
#include "evolution/selection.hpp"
#include "evolution/transposition.hpp"
#include "random/draw_stream.hpp"

namespace stackgep {

namespace {

int viable_count(const fitness_scores& scores) noexcept {
  return static_cast<int>(std::count_if(scores.fitness_values.begin(), scores.fitness_values.end(),
                                        [](double fitness) { return fitness > 0.0; }));
}

void record_generation(const generation_context& context) noexcept {
  const int g = context.generation_index;
  context.records.best_fitness_history[g] = context.scores.best_fitness;
  std::copy_n(
      context.population.symbols().begin() + population_index(context.scores.best_index, 0, 0),
      chromosome_length, context.records.best_chromosome_history[g].begin());
}

}  // namespace

generation_outcome decide_outcome(const fitness_scores& scores, double average_fitness,
                                  int generation_index) noexcept {
  if (average_fitness > 0.0) {
    if (generation_index > 0 || viable_count(scores) >= viable_minimum) {
      return generation_outcome::bred;
    }
    return generation_outcome::refilled;
  }
  return generation_index > 0 ? generation_outcome::extinct : generation_outcome::regenerated;
}

void refill_first_generation(const generation_context& context) {
  const fitness_scores& scores = context.scores;
  random_generator& random = context.random;
  context.population.change_codes([&scores, &random](population_codes& codes) {
    population_codes refill{};
    int viable = 0;
    for (int i = 0; i < population_size; ++i) {
      if (scores.fitness_values[i] > 0.0) {
        std::copy_n(codes.begin() + population_index(i, 0, 0), chromosome_length,
                    refill.begin() + population_index(viable, 0, 0));
        ++viable;
      }
    }
    draw_population_codes(random, codes);
    std::copy(codes.begin() + population_index(viable, 0, 0), codes.end(),
              refill.begin() + population_index(viable, 0, 0));
    codes = refill;
  });
}

void breed_next_population(const generation_context& context,
                           const generation_statistics& statistics) {
  const fitness_scores& scores = context.scores;
  random_generator& random = context.random;
  context.population.change_codes([&scores, &statistics, &random](population_codes& codes) {
    select_by_roulette(scores, statistics, random, codes);
    // The operators that make single draws share a stream of draws between
    // the runs of selection and mutation.
    with_draw_stream(random, [&codes](draw_stream& draws) {
      transpose_root_insertion(draws, codes);
      transpose_insertion(draws, codes);
    });
    mutate_points(random, codes);
    with_draw_stream(random, [&codes](draw_stream& draws) {
      transpose_gene(draws, codes);
      recombine_one_point(draws, codes);
      recombine_genes(draws, codes);
    });
  });
  ++context.generation_index;
}

generation_outcome finish_generation(const generation_context& context,
                                     generation_statistics& statistics) {
  statistics = compute_statistics(context.scores);
  const generation_outcome outcome =
      decide_outcome(context.scores, statistics.average_fitness, context.generation_index);
  switch (outcome) {
    case generation_outcome::bred:
      record_generation(context);
      breed_next_population(context, statistics);
      break;
    case generation_outcome::refilled:
      refill_first_generation(context);
      break;
    case generation_outcome::regenerated:
      draw_population(context.random, context.population);
      break;
    case generation_outcome::extinct:
      context.generation_index = generation_count;
      break;
  }
  return outcome;
}

}  // namespace stackgep
