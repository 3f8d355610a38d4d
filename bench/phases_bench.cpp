// Microbenchmarks of the phases of a generation pass, and a whole program start
// with a fixed seed.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <vector>

#include "blockworld/fitness_cases.hpp"
#include "chromosome/initial_population.hpp"
#include "evaluation/outcome_table/outcome_cache.hpp"
#include "evaluation/outcome_table/outcome_fill.hpp"
#include "evaluation/outcome_table/outcome_scoring.hpp"
#include "evaluation/population_run.hpp"
#include "evaluation/scoring.hpp"
#include "evolution/generation.hpp"
#include "expression/do_until.hpp"
#include "expression/expression_grid.hpp"
#include "program/program.hpp"

namespace stackgep {
namespace {

// A population as the runs see it after some breeding: drawn at random, then
// mutated so that some roots are terminals.
population_store sample_population(random_generator& random) {
  population_store population;
  draw_population(random, population);
  population.change_codes([&random](population_codes& codes) {
    for (int n = 0; n < population_length; n += 7) {
      const bool head = n % gene_length < head_length;
      codes[n] = random_between(random, head ? 1 : function_code_count + 1, code_count, 0);
    }
  });
  return population;
}

void express_and_decompose(benchmark::State& state) {
  random_generator random(1);
  const population_store population = sample_population(random);
  auto expression = std::make_unique<expression_areas>();
  auto do_until = std::make_unique<do_until_areas>();
  for (auto _ : state) {
    express_population(population, *expression);
    decompose_population(*expression, *do_until);
    benchmark::DoNotOptimize(do_until->du_arg2_grids.data());
  }
}
BENCHMARK(express_and_decompose);

// The cases drawn, and the grids and worlds copied for every case as the
// exact evaluation needs them.
void fitness_cases_with_case_copies(benchmark::State& state) {
  random_generator random(1);
  const population_store population = sample_population(random);
  auto expression = std::make_unique<expression_areas>();
  auto do_until = std::make_unique<do_until_areas>();
  express_population(population, *expression);
  decompose_population(*expression, *do_until);
  auto copies = std::make_unique<case_copies>();
  case_worlds cases;
  for (auto _ : state) {
    draw_fitness_cases(random, cases);
    copy_for_cases(*expression, *do_until, cases, *copies);
    benchmark::DoNotOptimize(copies->work.data());
  }
}
BENCHMARK(fitness_cases_with_case_copies);

void fitness_cases_drawn_only(benchmark::State& state) {
  random_generator random(1);
  case_worlds cases;
  for (auto _ : state) {
    draw_fitness_cases(random, cases);
    benchmark::DoNotOptimize(cases.data());
  }
}
BENCHMARK(fitness_cases_drawn_only);

// Every chromosome on every case through the interpreter, grids included.
void execute_population_by_interpreter(benchmark::State& state) {
  random_generator random(1);
  const population_store population = sample_population(random);
  auto expression = std::make_unique<expression_areas>();
  auto do_until = std::make_unique<do_until_areas>();
  auto copies = std::make_unique<case_copies>();
  case_worlds cases;
  fitness_scores scores;
  for (auto _ : state) {
    express_population(population, *expression);
    decompose_population(*expression, *do_until);
    draw_fitness_cases(random, cases);
    copy_for_cases(*expression, *do_until, cases, *copies);
    execute_population(*expression, *do_until, *copies);
    score_population(copies->result_stacks, scores);
    benchmark::DoNotOptimize(scores.best_index);
  }
}
BENCHMARK(execute_population_by_interpreter);

// The same scores through the gene outcome cache, once it knows the genes.
// A fixed population lets the branch predictor learn its genes, so this shows
// the lookups at their best.
void score_population_by_outcome_tables(benchmark::State& state) {
  random_generator random(1);
  const population_store population = sample_population(random);
  gene_outcome_cache cache;
  case_worlds cases;
  fitness_scores scores;
  for (auto _ : state) {
    draw_fitness_cases(random, cases);
    score_population_by_outcomes(population, states_of_cases(cases), cache, scores);
    benchmark::DoNotOptimize(scores.best_index);
  }
}
BENCHMARK(score_population_by_outcome_tables);

// The populations and case states of the first passes of program start 1, as
// evolution made them.
class pass_recorder : public pass_observer {
 public:
  static constexpr std::size_t wanted = 2000;
  void on_pass(const pass_record& pass) override {
    if (populations.size() < wanted) {
      populations.push_back(pass.population);
      states.push_back(states_of_cases(pass.cases));
    }
  }
  std::vector<population_store> populations;
  std::vector<case_states> states;
};

// Scoring the evaluated populations of program start 1 one after another,
// with the cache filling as it did in that start.
void score_evolving_populations(benchmark::State& state) {
  pass_recorder recorder;
  std::istringstream answer("y\n");
  std::ostringstream console;
  std::ostringstream error;
  run_with_report_file(1, "/dev/null", {answer, console, error}, &recorder);
  auto cache = std::make_unique<gene_outcome_cache>();
  fitness_scores scores;
  std::size_t pass = 0;
  for (auto _ : state) {
    score_population_by_outcomes(recorder.populations[pass], recorder.states[pass], *cache, scores);
    benchmark::DoNotOptimize(scores.best_index);
    pass = (pass + 1) % recorder.populations.size();
  }
}
BENCHMARK(score_evolving_populations);

// Filling outcome rows: every gene of a population run by the interpreter on
// the stack of every state, as the cache does for genes it has not seen.
void gene_outcome_fills(benchmark::State& state) {
  random_generator random(1);
  const population_store population = sample_population(random);
  std::vector<expressed_gene> genes;
  for (int g = 0; g < gene_total; ++g) {
    genes.push_back(express_gene(population.gene(g / gene_count, g % gene_count)));
  }
  for (auto _ : state) {
    unsigned total = 0;
    for (const expressed_gene& gene : genes) {
      for (int s = 0; s < stack_state_count; ++s) {
        total += gene_outcome(gene, s);
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * gene_total * stack_state_count);
}
BENCHMARK(gene_outcome_fills);

// Statistics, records, selection, transpositions, mutation and recombination.
void breed_population(benchmark::State& state) {
  random_generator random(1);
  const population_store start = sample_population(random);
  fitness_scores scores;
  for (int k = 0; k < population_size; ++k) {
    scores.fitness_values[k] = 1.0 + k % 7;
  }
  scores.best_fitness = 7.0;
  scores.best_index = 6;
  run_records records;
  generation_statistics statistics;
  for (auto _ : state) {
    population_store population = start;
    int generation_index = 1;
    const generation_context context{scores, population, records, generation_index, random};
    benchmark::DoNotOptimize(finish_generation(context, statistics));
  }
}
BENCHMARK(breed_population);

// One whole program start, clock seed 1, answered "y", report to nowhere.
void program_start(benchmark::State& state) {
  const auto mode = state.range(0) == 0 ? evaluation_mode::tabled : evaluation_mode::exact;
  for (auto _ : state) {
    std::istringstream answer("y\n");
    std::ostringstream console;
    std::ostringstream error;
    const program_result result =
        run_with_report_file(1, "/dev/null", {answer, console, error}, nullptr, mode);
    benchmark::DoNotOptimize(result.success_count);
  }
}
BENCHMARK(program_start)->Arg(0)->Arg(1)->ArgName("exact")->Unit(benchmark::kMillisecond);

// The draw-only floor: the raw draws of program start 1, each reduced modulo
// 10 and tested against a range.
void draw_floor(benchmark::State& state) {
  constexpr long long draws_of_start_1 = 11'378'832;
  for (auto _ : state) {
    random_generator random(1);
    long long accepted = 0;
    for (long long i = 0; i < draws_of_start_1; ++i) {
      const int x = random.draw_rand() % 10;
      accepted += (x >= 1 && x <= 8) ? 1 : 0;
    }
    benchmark::DoNotOptimize(accepted);
  }
}
BENCHMARK(draw_floor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace stackgep

BENCHMARK_MAIN();
