#include "evolution/statistics.hpp"

#include <algorithm>

#include "evolution/mutation.hpp"
#include "evolution/recombination.hpp"
#include "evolution/selection.hpp"
#include "evolution/transposition.hpp"

namespace stackgep {

namespace {

// The average multiplies by this stored constant instead of dividing by 30;
// the two can differ in the last bit, and the wheel reads those bits.
constexpr double one_thirtieth = 1.0 / 30.0;

// The extinction notice, as Windows-1252 bytes whatever this file's encoding.
constexpr const char* extinction_notice =
    "Popula\xE7\xE3o exclu\xED"
    "da!";

int viable_count(const fitness_scores& scores) noexcept {
  return static_cast<int>(std::count_if(scores.fitness_values.begin(), scores.fitness_values.end(),
                                        [](double fitness) { return fitness > 0.0; }));
}

void record_generation(const generation_context& context) noexcept {
  const int g = context.generation_index;
  context.records.best_fitness_history[g] = context.scores.best_fitness;
  std::copy_n(
      context.population.symbols.begin() + population_index(context.scores.best_index, 0, 0),
      chromosome_length, context.records.best_chromosome_history[g].begin());
}

}  // namespace

generation_statistics compute_statistics(const fitness_scores& scores) noexcept {
  generation_statistics statistics;
  double sum = 0.0;
  for (const double fitness : scores.fitness_values) {
    sum += fitness;
  }
  statistics.average_fitness = sum * one_thirtieth;
  double relative_sum = 0.0;
  for (int i = 0; i < population_size; ++i) {
    statistics.relative_fitness[i] = scores.fitness_values[i] / statistics.average_fitness;
    relative_sum += statistics.relative_fitness[i];
  }
  statistics.relative_fitness_sum = relative_sum;
  return statistics;
}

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
  std::array<int, population_length> refill{};
  int viable = 0;
  for (int i = 0; i < population_size; ++i) {
    if (context.scores.fitness_values[i] > 0.0) {
      std::copy_n(context.population.codes.begin() + population_index(i, 0, 0), chromosome_length,
                  refill.begin() + population_index(viable, 0, 0));
      ++viable;
    }
  }
  generate_population(context.channel, context.random, context.population);
  std::copy(context.population.codes.begin() + population_index(viable, 0, 0),
            context.population.codes.end(), refill.begin() + population_index(viable, 0, 0));
  context.population.codes = refill;
  rebuild_symbols(context.population);
}

void breed_next_population(const generation_context& context,
                           const generation_statistics& statistics) {
  random_generator& random = context.random;
  population_store& population = context.population;
  select_by_roulette(context.scores, statistics, random, population);
  // The operators that make single draws share a stream of draws between
  // the runs of selection and mutation.
  {
    draw_stream draws(random);
    transpose_root_insertion(draws, population);
    transpose_insertion(draws, population);
  }
  mutate_points(random, population);
  {
    draw_stream draws(random);
    transpose_gene(draws, population);
    recombine_one_point(draws, population);
    recombine_genes(draws, population);
  }
  rebuild_symbols(population);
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
      generate_population(context.channel, context.random, context.population);
      break;
    case generation_outcome::extinct:
      context.report << extinction_notice << '\n' << '\n' << std::flush;
      context.generation_index = generation_count;
      break;
  }
  return outcome;
}

}  // namespace stackgep
