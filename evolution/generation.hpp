// The close of a pass of the generation loop: the statistics, then exactly one
// outcome (breed, refill or replace generation 0, or extinction). The outcome
// is returned, and whatever the program reports of it is the program's to
// write.
#pragma once

#include "chromosome/population.hpp"
#include "evaluation/scoring.hpp"
#include "evolution/breeding_areas.hpp"
#include "evolution/run_records.hpp"
#include "evolution/statistics.hpp"
#include "random/generator.hpp"

namespace stackgep {

enum class generation_outcome {
  bred,         // records written, next population bred, generation + 1
  refilled,     // a weak generation 0 kept its viable chromosomes, the rest fresh
  regenerated,  // a dead generation 0 replaced by a fresh population
  extinct,      // a later generation with average 0: the run ends
};

// Which outcome a pass takes.
[[nodiscard]] generation_outcome decide_outcome(const fitness_scores& scores,
                                                double average_fitness, int generation_index,
                                                const experiment& e) noexcept;

// Everything of the run that closing a generation reads or changes.
struct generation_context {
  const experiment& e;
  const fitness_scores& scores;
  population_store& population;
  run_records& records;
  int& generation_index;
  random_generator& random;
  breeding_areas& areas;
};

// Keeps the viable chromosomes of generation 0 packed in the first rows and
// takes the other rows from a fresh population.
void refill_first_generation(const generation_context& context);

// Selection, the transpositions, mutation and the recombinations, in their
// fixed order, then the symbols from the codes and the next generation index.
void breed_next_population(const generation_context& context,
                           const generation_statistics& statistics);

// Computes the statistics and takes the pass's one outcome. A fresh
// population (refilled, regenerated) is drawn here; an extinct run is ended
// by setting the generation index to the experiment's generations.
generation_outcome finish_generation(const generation_context& context,
                                     generation_statistics& statistics);

}  // namespace stackgep
