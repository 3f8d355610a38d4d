#include "evolution/generation.hpp"

#include <algorithm>

#include "chromosome/initial_population.hpp"
#include "evolution/mutation.hpp"
#include "evolution/recombination.hpp"
#include "evolution/selection.hpp"
#include "evolution/transposition.hpp"
#include "platform/short_copies.hpp"
#include "random/draw_stream.hpp"

namespace stackgep {

namespace {

int viable_count(const fitness_scores& scores) noexcept {
  return static_cast<int>(std::count_if(scores.fitness_values.begin(), scores.fitness_values.end(),
                                        [](double fitness) { return fitness > 0.0; }));
}

// The generation index must be below the experiment's generations, since the records hold one
// entry and one row for each.
void record_generation(const generation_context& context) noexcept {
  const int g = context.generation_index;
  context.records.best_fitness_history[static_cast<std::size_t>(g)] = context.scores.best_fitness;
  const chromosome_symbols best = context.population.chromosome(context.scores.best_index);
  copy_short_run(best.data(), context.records.best_chromosome(g).data(),
                 static_cast<int>(best.size()));
}

}  // namespace

generation_outcome decide_outcome(const fitness_scores& scores, double average_fitness,
                                  int generation_index, const experiment& e) noexcept {
  if (average_fitness > 0.0) {
    // The viable minimum binds generation 0 alone; later generations skip the count. With a
    // minimum of 5 and 3 viable chromosomes, generation 0 is refilled but generation 1 breeds.
    if (generation_index > 0 || viable_count(scores) >= e.viable_minimum) {
      return generation_outcome::bred;
    }
    return generation_outcome::refilled;
  }
  // Without a positive average there is no roulette wheel to build, because its shares are divided
  // by a product holding that average.
  return generation_index > 0 ? generation_outcome::extinct : generation_outcome::regenerated;
}

void refill_first_generation(const generation_context& context) {
  const experiment& e = context.e;
  const fitness_scores& scores = context.scores;
  random_generator& random = context.random;
  std::vector<stored_code>& kept = context.areas.population_copy;
  context.population.change_codes([&e, &scores, &random, &kept](population_codes codes) {
    int viable = 0;
    for (int i = 0; i < e.population; ++i) {
      if (scores.fitness_values[static_cast<std::size_t>(i)] > 0.0) {
        // Viable rows are packed in their old order, so rows 0, 2 and 5 become 0, 1 and 2. They
        // wait in the spare area because the draw below overwrites the codes.
        copy_short_run(codes.data() + e.population_index(i, 0, 0),
                       kept.data() + e.population_index(viable, 0, 0), e.chromosome_length);
        ++viable;
      }
    }
    // The fresh population with all its draws; its first rows give way to
    // the viable ones.
    draw_population_codes(random, e, codes);
    // The index of row viable's first code is also the number of codes in the rows before it; with
    // no viable row nothing is copied.
    std::copy_n(kept.begin(), e.population_index(viable, 0, 0), codes.begin());
  });
}

// Kept out of line. Where the compiler inlined it into the loop of a run (as
// it did once selection grew), it stopped inlining the runs of draws and the
// transpositions into breeding, which made a classic start about 1.5% slower.
[[gnu::noinline]] void breed_next_population(const generation_context& context,
                                             const generation_statistics& statistics) {
  const experiment& e = context.e;
  const fitness_scores& scores = context.scores;
  random_generator& random = context.random;
  breeding_areas& areas = context.areas;
  // Selection writes every row of the new population from the old one, so
  // the new one is written into a spare area rather than over a copy of the
  // old.
  context.population.rewrite_codes(
      areas.population_copy, [&e, &scores, &statistics, &random, &areas](const_population_codes old,
                                                                         population_codes codes) {
        select_by_roulette(scores, statistics, random, e, old, codes, areas);
        // The operators that make single draws share a stream of draws
        // between the runs of selection and mutation.
        with_draw_stream(random, [&e, codes, &areas](draw_stream& draws) {
          transpose_root_insertion(draws, e, codes, areas);
          transpose_insertion(draws, e, codes, areas);
        });
        mutate_points(random, e, codes, areas);
        with_draw_stream(random, [&e, codes, &areas](draw_stream& draws) {
          transpose_gene(draws, e, codes, areas);
          recombine_one_point(draws, e, codes, areas);
          recombine_genes(draws, e, codes, areas);
        });
      });
  ++context.generation_index;
}

generation_outcome finish_generation(const generation_context& context,
                                     generation_statistics& statistics) {
  compute_statistics(context.scores, context.e, statistics);
  const generation_outcome outcome = decide_outcome(context.scores, statistics.average_fitness,
                                                    context.generation_index, context.e);
  switch (outcome) {
    case generation_outcome::bred:
      // Recording must precede breeding, which overwrites the row that best_index points to and
      // advances the index.
      record_generation(context);
      breed_next_population(context, statistics);
      break;
    case generation_outcome::refilled:
      refill_first_generation(context);
      break;
    case generation_outcome::regenerated:
      draw_population(context.random, context.e, context.population);
      break;
    case generation_outcome::extinct:
      // Nothing is recorded for this generation, so its history entry is left as it was.
      context.generation_index = context.e.generations;
      break;
  }
  return outcome;
}

}  // namespace stackgep
