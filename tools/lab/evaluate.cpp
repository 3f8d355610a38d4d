#include "tools/lab/evaluate.hpp"

#include <memory>
#include <sstream>

#include "blockworld/fitness_cases.hpp"
#include "chromosome/initial_population.hpp"
#include "evaluation/scoring.hpp"
#include "random/generator.hpp"

namespace stackgep::lab {

namespace {

std::string cells_of(const stack_cells& stack) {
  return std::string(stack.begin(), stack.end());
}

}  // namespace

chromosome_evaluation evaluate_chromosome(const chromosome_symbols& chromosome,
                                          const std::vector<stack_cells>& starts) {
  std::array<char, gene_count * grid_cells> grids{};
  for (int j = 0; j < gene_count; ++j) {
    const expressed_gene gene =
        express_gene(gene_symbols(chromosome.data() + j * gene_length, gene_length));
    std::copy(gene.grid.begin(), gene.grid.end(), grids.begin() + j * grid_cells);
  }
  chromosome_evaluation evaluation;
  evaluation.tree = draw_expression_tree(grids);
  for (const stack_cells& start : starts) {
    case_result result;
    result.start = start;
    result.outcome = run_chromosome(chromosome, start);
    result.points = score_case(result.outcome.final_stack);
    evaluation.fitness += result.points;
    evaluation.cases.push_back(result);
  }
  return evaluation;
}

std::vector<stack_cells> first_generation_cases(std::uint32_t seed) {
  // The draws of the first generation up to its cases: the initial population,
  // then the cases. Opening the report file draws nothing.
  random_generator random(seed);
  const auto population = std::make_unique<population_store>();
  draw_population(random, *population);
  case_worlds cases;
  draw_fitness_cases(random, cases);
  std::vector<stack_cells> starts;
  for (const world& w : cases) {
    starts.push_back(w.stack);
  }
  return starts;
}

std::string evaluation_text(const chromosome_evaluation& evaluation) {
  std::ostringstream text;
  text << "Expression Tree: \n";
  for (const std::string& line : evaluation.tree) {
    text << line << '\n';
  }
  text << '\n';
  for (std::size_t c = 0; c < evaluation.cases.size(); ++c) {
    const case_result& result = evaluation.cases[c];
    text << "case " << c << ": " << cells_of(result.start) << " -> "
         << (result.outcome.failed ? std::string("failed   ")
                                   : cells_of(result.outcome.final_stack))
         << "  " << result.points << (result.points == 1 ? " point" : " points") << '\n';
  }
  text << "fitness: " << evaluation.fitness << " of "
       << max_fitness / case_count * static_cast<int>(evaluation.cases.size()) << '\n';
  return text.str();
}

nlohmann::ordered_json evaluation_object(const chromosome_evaluation& evaluation) {
  nlohmann::ordered_json json;
  json["tree"] = evaluation.tree;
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

std::string evaluation_json(const chromosome_evaluation& evaluation) {
  return evaluation_object(evaluation).dump(2) + "\n";
}

}  // namespace stackgep::lab
