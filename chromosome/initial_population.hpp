// Random chromosomes that keep a function at every gene's root and terminals
// in every tail, drawn in a fixed order.
#pragma once

#include <ostream>
#include <string>

#include "chromosome/symbols.hpp"
#include "random/generator.hpp"

namespace stackgep {

// Where a fresh population announces itself: the report file is opened (and
// so created) once per call, and a failure to open it is told on `console`.
struct report_channel {
  const std::string& file_name;
  std::ostream& console;
};

// Overwrites all 810 codes and symbols of `population` with a random
// population. The draws run block by block (chromosomes 0..9, 10..19,
// 20..29): first the 30 roots, then the other three head positions of the
// same 30 genes, then their tails.
void draw_population(random_generator& random, population_store& population) noexcept;

// A fresh population for the program: opens the report file for appending
// (creating it when absent, telling a failure on the console, writing
// nothing), then draws the population.
void generate_population(const report_channel& channel, random_generator& random,
                         population_store& population);

}  // namespace stackgep
