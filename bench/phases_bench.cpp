// Microbenchmarks of the phases of a generation pass, and a whole program start
// with a fixed seed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "blockworld/fitness_cases.hpp"
#include "chromosome/initial_population.hpp"
#include "evaluation/compiled_gene.hpp"
#include "evaluation/outcome_table/gene_keys.hpp"
#include "evaluation/outcome_table/outcome_cache.hpp"
#include "evaluation/outcome_table/outcome_class.hpp"
#include "evaluation/outcome_table/outcome_fill.hpp"
#include "evaluation/outcome_table/outcome_scoring.hpp"
#include "evaluation/population_run.hpp"
#include "evaluation/scoring.hpp"
#include "evolution/generation.hpp"
#include "expression/do_until.hpp"
#include "expression/expression_grid.hpp"
#include "expression/gene_layout.hpp"
#include "program/program.hpp"

namespace stackgep {
namespace {

const experiment& classic = classic_experiment();

// A population as the runs see it after some breeding: drawn at random, then
// mutated so that some roots are terminals.
population_store sample_population(random_generator& random, const experiment& e = classic) {
  population_store population(e);
  draw_population(random, e, population);
  population.change_codes([&random, &e](population_codes codes) {
    for (int n = 0; n < e.population_length; n += 7) {
      const bool head = n % e.gene_length < e.head;
      codes[n] = random_between(random, head ? 1 : function_code_count + 1, code_count, 0);
    }
  });
  return population;
}

void express_and_decompose(benchmark::State& state) {
  random_generator random(1);
  const population_store population = sample_population(random);
  auto expression = std::make_unique<expression_areas>(classic);
  auto do_until = std::make_unique<do_until_areas>(classic);
  for (auto _ : state) {
    express_population(population, classic, *expression);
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
  auto expression = std::make_unique<expression_areas>(classic);
  auto do_until = std::make_unique<do_until_areas>(classic);
  express_population(population, classic, *expression);
  decompose_population(*expression, *do_until);
  auto copies = std::make_unique<case_copies>(classic);
  case_worlds cases(static_cast<std::size_t>(classic.case_count));
  for (auto _ : state) {
    draw_fitness_cases(random, cases);
    for (const world& start : cases) {
      copy_for_case(*expression, *do_until, start, *copies);
    }
    benchmark::DoNotOptimize(copies->work.data());
  }
}
BENCHMARK(fitness_cases_with_case_copies);

void fitness_cases_drawn_only(benchmark::State& state) {
  random_generator random(1);
  case_worlds cases(static_cast<std::size_t>(classic.case_count));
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
  auto expression = std::make_unique<expression_areas>(classic);
  auto do_until = std::make_unique<do_until_areas>(classic);
  auto copies = std::make_unique<case_copies>(classic);
  case_worlds cases(static_cast<std::size_t>(classic.case_count));
  fitness_scores scores(classic.population);
  for (auto _ : state) {
    express_population(population, classic, *expression);
    decompose_population(*expression, *do_until);
    draw_fitness_cases(random, cases);
    execute_population(*expression, *do_until, cases, classic, *copies);
    score_population(copies->result_stacks, classic.case_count, scores);
    benchmark::DoNotOptimize(scores.best_index);
  }
}
BENCHMARK(execute_population_by_interpreter);

// The keys of every gene of a population, by the form of each vector path
// (0 none, 1 avx2, 2 avx512) that the processor has.
void gene_keys_of_population(benchmark::State& state) {
  const auto path = static_cast<vector_path>(state.range(0));
  const std::vector<vector_path> paths = processor_paths();
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
    state.SkipWithError("the processor lacks this vector path");
    return;
  }
  random_generator random(1);
  const population_store population = sample_population(random);
  gene_key_maker maker(classic, path);
  std::vector<gene_key> keys(static_cast<std::size_t>(classic.gene_total));
  for (auto _ : state) {
    maker.make(population.codes(), keys);
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(gene_keys_of_population)->DenseRange(0, 2);

// The same scores through the gene outcome cache, once it knows the genes.
// A fixed population lets the branch predictor learn its genes, so this shows
// the lookups at their best.
void score_population_by_outcome_tables(benchmark::State& state) {
  random_generator random(1);
  const population_store population = sample_population(random);
  outcome_scorer scorer(classic);
  case_worlds cases(static_cast<std::size_t>(classic.case_count));
  std::vector<std::uint8_t> states(cases.size());
  fitness_scores scores(classic.population);
  for (auto _ : state) {
    draw_fitness_cases(random, cases);
    states_of_cases(cases, states);
    scorer.score(population, states, scores);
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
      states.emplace_back(pass.cases.size());
      states_of_cases(pass.cases, states.back());
    }
  }
  std::vector<population_store> populations;
  std::vector<std::vector<std::uint8_t>> states;
};

// Scoring the evaluated populations of program start 1 one after another,
// with the cache filling as it did in that start.
void score_evolving_populations(benchmark::State& state) {
  pass_recorder recorder;
  std::istringstream answer("y\n");
  std::ostringstream console;
  std::ostringstream error;
  run_with_report_file(1, "/dev/null", {answer, console, error}, &recorder);
  auto scorer = std::make_unique<outcome_scorer>(classic);
  fitness_scores scores(classic.population);
  std::size_t pass = 0;
  for (auto _ : state) {
    scorer->score(recorder.populations[pass], recorder.states[pass], scores);
    benchmark::DoNotOptimize(scores.best_index);
    pass = (pass + 1) % recorder.populations.size();
  }
}
BENCHMARK(score_evolving_populations);

// The genes of a start of population 100, 4 genes and head 6 (seed 1), each
// the first time its expressed part was met: the genes that start made new
// rows for, in that order (some of those rows take the outcomes of a row of
// their class instead of being filled).
class new_gene_recorder : public pass_observer {
 public:
  explicit new_gene_recorder(const experiment& e) : e_(e) {}
  void on_pass(const pass_record& pass) override {
    for (int c = 0; c < e_.population; ++c) {
      for (int g = 0; g < e_.genes; ++g) {
        const gene_symbols gene = pass.population.gene(c, g);
        const auto expressed = static_cast<std::size_t>(gene_layout(gene).length());
        if (met_.insert(std::string(gene.data(), expressed)).second) {
          genes.emplace_back(gene.data(), gene.size());
        }
      }
    }
  }
  std::vector<std::string> genes;

 private:
  const experiment& e_;
  std::unordered_set<std::string> met_;
};

const std::vector<std::string>& new_genes_of_a_head_6_start() {
  static const std::vector<std::string> genes = [] {
    experiment_settings settings;
    settings.population = 100;
    settings.genes = 4;
    settings.head = 6;
    const experiment e(settings);
    new_gene_recorder recorder(e);
    std::istringstream answer("y\n");
    std::ostringstream console;
    std::ostringstream error;
    run_with_report_file(1, "/dev/null", {answer, console, error}, &recorder,
                         evaluation_mode::tabled, e);
    return recorder.genes;
  }();
  return genes;
}

// Compiling those genes, one after another.
void compile_new_genes(benchmark::State& state) {
  const std::vector<std::string>& genes = new_genes_of_a_head_6_start();
  std::size_t n = 0;
  for (auto _ : state) {
    compiled_gene compiled(gene_symbols(genes[n].data(), genes[n].size()));
    benchmark::DoNotOptimize(compiled);
    n = (n + 1) % genes.size();
  }
}
BENCHMARK(compile_new_genes);

// The classes of those genes' keys, one after another: a new row looks its
// class up before it is filled. Argument 0: the class by the first two rules
// (first_outcome_class); 1: by every rule (outcome_class).
void classes_of_new_genes(benchmark::State& state) {
  const std::vector<std::string>& genes = new_genes_of_a_head_6_start();
  std::vector<gene_key> keys;
  for (const std::string& gene : genes) {
    std::vector<stored_code> codes;
    for (const char symbol : gene) {
      codes.push_back(
          static_cast<stored_code>(code_by_character[static_cast<unsigned char>(symbol)]));
    }
    keys.push_back(expressed_key(codes));
  }
  const bool every_rule = state.range(0) != 0;
  std::size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(every_rule ? outcome_class(keys[n]) : first_outcome_class(keys[n]));
    n = n + 1 == keys.size() ? 0 : n + 1;
  }
}
BENCHMARK(classes_of_new_genes)->Arg(0)->Arg(1)->ArgName("every_rule");

// Filling a new row for each of them, as scoring does for a gene it has not
// met, here for cases on the empty stack: on the vector paths the gene is
// compiled and run on every state at once; without them, run on the states
// most genes meet.
void fill_rows_of_new_genes(benchmark::State& state) {
  const std::vector<std::string>& genes = new_genes_of_a_head_6_start();
  const std::uint8_t empty_stack[] = {0};
  std::size_t n = 0;
  for (auto _ : state) {
    gene_outcome_row row;
    row.next.fill(unknown_state);
    row.next[failed_state] = failed_state;
    fill_outcomes(row, gene_symbols(genes[n].data(), genes[n].size()), empty_stack,
                  classic.iteration_limit);
    benchmark::DoNotOptimize(row);
    n = (n + 1) % genes.size();
  }
}
BENCHMARK(fill_rows_of_new_genes);

// Filling outcome rows: every gene of a population run by the interpreter on
// the stack of every state, as the cache does for genes it has not seen.
void gene_outcome_fills(benchmark::State& state) {
  random_generator random(1);
  const population_store population = sample_population(random);
  std::vector<expressed_gene> genes;
  for (int g = 0; g < classic.gene_total; ++g) {
    genes.push_back(express_gene(population.gene(g / classic.genes, g % classic.genes)));
  }
  for (auto _ : state) {
    unsigned total = 0;
    for (const expressed_gene& gene : genes) {
      for (int s = 0; s < stack_state_count; ++s) {
        total += gene_outcome(gene, s, classic.iteration_limit);
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * classic.gene_total * stack_state_count);
}
BENCHMARK(gene_outcome_fills);

// Statistics, records, selection, transpositions, mutation and recombination.
void breed_population(benchmark::State& state) {
  random_generator random(1);
  const population_store start = sample_population(random);
  fitness_scores scores(classic.population);
  for (int k = 0; k < classic.population; ++k) {
    scores.fitness_values[k] = 1.0 + k % 7;
  }
  scores.best_fitness = 7.0;
  scores.best_index = 6;
  run_records records(classic);
  breeding_areas areas(classic);
  generation_statistics statistics;
  population_store population = start;
  for (auto _ : state) {
    population = start;
    int generation_index = 1;
    const generation_context context{classic,          scores, population, records,
                                     generation_index, random, areas};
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
