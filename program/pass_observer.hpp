// Watching a program start pass by pass, without changing it: what each
// evaluated pass of the generation loop did, for traces and studies.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "blockworld/fitness_cases.hpp"
#include "chromosome/population.hpp"
#include "evaluation/scoring.hpp"
#include "evolution/generation.hpp"
#include "evolution/run_records.hpp"

namespace stackgep {

// What one pass of the generation loop did after it was evaluated: the
// outcome of its generation, or the answer that ended the program.
enum class pass_outcome { bred, refilled, regenerated, extinct, quit };

struct pass_outcome_row {
  pass_outcome outcome;
  std::string_view name;
};

// Every pass outcome with the name that traces and reports give it.
inline constexpr std::array<pass_outcome_row, 5> pass_outcomes = {{
    {pass_outcome::bred, "bred"},
    {pass_outcome::refilled, "refilled"},
    {pass_outcome::regenerated, "regenerated"},
    {pass_outcome::extinct, "extinct"},
    {pass_outcome::quit, "quit"},
}};

[[nodiscard]] constexpr std::string_view outcome_name(pass_outcome outcome) noexcept {
  for (const pass_outcome_row& row : pass_outcomes) {
    if (row.outcome == outcome) {
      return row.name;
    }
  }
  return "unknown";
}

// The pass outcome of a generation's outcome.
[[nodiscard]] constexpr pass_outcome outcome_of(generation_outcome outcome) noexcept {
  switch (outcome) {
    case generation_outcome::bred:
      return pass_outcome::bred;
    case generation_outcome::refilled:
      return pass_outcome::refilled;
    case generation_outcome::regenerated:
      return pass_outcome::regenerated;
    case generation_outcome::extinct:
      break;
  }
  return pass_outcome::extinct;
}

// One evaluated pass, as an observer sees it: the population that was
// evaluated (after elitism), its fitness cases and scores, the generator state
// after the cases were drawn, and what the pass then did.
struct pass_record {
  int run_index;
  int generation_index;
  const population_store& population;
  const case_worlds& cases;
  const fitness_scores& scores;
  double average_fitness;
  std::uint32_t random_state;
  pass_outcome outcome;
};

class pass_observer {
 public:
  virtual ~pass_observer() = default;
  virtual void on_pass(const pass_record& pass) = 0;
  // Whether on_pass reads the pass's population. The program copies the
  // population for the observer only when it does; otherwise the record's
  // population is not the pass's and must not be read.
  [[nodiscard]] virtual bool reads_population() const noexcept { return true; }
  virtual void on_run_end(int /*run_index*/, const run_records& /*records*/) {}
};

}  // namespace stackgep
