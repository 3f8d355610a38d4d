/*
 * Runs one chromosome over a list of starting stacks, scores the runs, and writes the result as
 * text or JSON. The starts come from the caller, and first_generation_cases can supply those that
 * a clock seed gives. evaluate_chromosome fills one chromosome_evaluation with the drawn tree, the
 * cases in the order of the starts and the summed points; the writers read it without running
 * anything again.
 */
#include "tools/lab/evaluate.hpp"

#include <memory>
#include <sstream>

#include "blockworld/fitness_cases.hpp"
#include "chromosome/initial_population.hpp"
#include "evaluation/scoring.hpp"
#include "random/generator.hpp"
#include "tools/lab/settings_file.hpp"

namespace stackgep::lab {

namespace {

std::string cells_of(const stack_cells& stack) {
  return std::string(stack.begin(), stack.end());
}

}  // namespace

chromosome_evaluation evaluate_chromosome(chromosome_symbols chromosome,
                                          const std::vector<stack_cells>& starts,
                                          const experiment& e) {
  const grid_shape shape(e.head);
  // One block holds the grids of all genes, gene j from j * shape.cells on, because the tree is
  // drawn from them together. The runs below take the chromosome itself, not these grids.
  std::vector<char> grids(static_cast<std::size_t>(e.genes * shape.cells));
  for (int j = 0; j < e.genes; ++j) {
    translate_gene(
        chromosome.subspan(static_cast<std::size_t>(j * e.gene_length),
                           static_cast<std::size_t>(e.gene_length)),
        shape, grid_view(grids.data() + j * shape.cells, static_cast<std::size_t>(shape.cells)));
  }
  chromosome_evaluation evaluation;
  evaluation.tree = draw_expression_tree(grids, e.genes, shape);
  for (const stack_cells& start : starts) {
    case_result result;
    result.start = start;
    result.outcome = run_chromosome(chromosome, start, e);
    // Points come from the final stack alone; the failed flag is kept for the writers and not
    // consulted here.
    result.points = score_case(result.outcome.final_stack);
    evaluation.fitness += result.points;
    evaluation.cases.push_back(result);
  }
  return evaluation;
}

std::vector<stack_cells> first_generation_cases(std::uint32_t seed, const experiment& e) {
  // The draws of the first generation up to its cases: the initial population,
  // then the cases. Opening the report file draws nothing.
  random_generator random(seed);
  population_store population(e);
  // The population is thrown away, but drawing it moves the generator to the point where the cases
  // begin; without it, the same seed could give other cases.
  draw_population(random, e, population);
  case_worlds cases(static_cast<std::size_t>(e.case_count));
  draw_fitness_cases(random, cases);
  std::vector<stack_cells> starts;
  for (const world& w : cases) {
    starts.push_back(w.stack);
  }
  return starts;
}

std::string evaluation_text(const chromosome_evaluation& evaluation, const experiment& e) {
  std::ostringstream text;
  if (!e.is_classic()) {
    text << "settings: " << settings_summary(e) << "\n\n";
  }
  text << "Expression Tree: \n";
  for (const std::string& line : evaluation.tree) {
    text << line << '\n';
  }
  text << '\n';
  for (std::size_t c = 0; c < evaluation.cases.size(); ++c) {
    const case_result& result = evaluation.cases[c];
    // A failed run shows "failed" in place of its final stack, padded to nine characters, the
    // length of "universal"; evaluation_object writes both the flag and the stack.
    text << "case " << c << ": " << cells_of(result.start) << " -> "
         << (result.outcome.failed ? std::string("failed   ")
                                   : cells_of(result.outcome.final_stack))
         << "  " << result.points << (result.points == 1 ? " point" : " points") << '\n';
  }
  text << "fitness: " << evaluation.fitness << " of "
       << classic::solved_case_points * static_cast<int>(evaluation.cases.size()) << '\n';
  return text.str();
}

nlohmann::ordered_json evaluation_object(const chromosome_evaluation& evaluation) {
  nlohmann::ordered_json json;
  json["tree"] = evaluation.tree;
  // Set as an array first so that an evaluation without cases gives [] and not null.
  json["cases"] = nlohmann::ordered_json::array();
  for (const case_result& result : evaluation.cases) {
    json["cases"].push_back({{"start", cells_of(result.start)},
                             {"final", cells_of(result.outcome.final_stack)},
                             {"failed", result.outcome.failed},
                             {"points", result.points}});
  }
  json["fitness"] = evaluation.fitness;
  return json;
}

std::string evaluation_json(const chromosome_evaluation& evaluation, const experiment& e,
                            std::optional<std::uint32_t> seed) {
  nlohmann::ordered_json json = evaluation_object(evaluation);
  json["settings"] = settings_json(e);
  // The key is written even without a seed, as null, so readers can rely on finding it.
  json["seed"] = seed ? nlohmann::ordered_json(*seed) : nlohmann::ordered_json(nullptr);
  return json.dump(2) + "\n";
}

}  // namespace stackgep::lab
