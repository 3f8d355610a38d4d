/*
 * Turns chromosomes into what eval prints beyond or beside their fitness, as text, as one JSON
 * object, or as one line each for a list. A single chromosome goes through explanation_text or
 * explanation_json; a list is first read whole by read_chromosomes and then handed to
 * explain_list. Both JSON paths share sections_object, and the text paths append their sections in
 * one fixed order, whatever order the options came in. The survey functions walk
 * reachable_states() and the survey's runs with one index, so the two must stay in the same order.
 */
#include "tools/lab/explain.hpp"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/lab/arguments.hpp"
#include "tools/lab/chromosome_tree.hpp"
#include "tools/lab/evaluate.hpp"
#include "tools/lab/output_file.hpp"
#include "tools/lab/run_steps.hpp"
#include "tools/lab/state_survey.hpp"
#include "tools/lab/tree_drawing.hpp"

namespace stackgep::lab {

namespace {

using json = nlohmann::ordered_json;

std::string cells_of(const stack_cells& stack) {
  return std::string(stack.begin(), stack.end());
}

// A stack of 3 blocks whose bottom 2 are correct gives "h=3 m=2".
std::string state_name(const reachable_state& state) {
  return "h=" + std::to_string(state.height) + " m=" + std::to_string(state.correct);
}

// What happened on a state that does not end with the word.
std::string outcome_words(const state_run& run, int iteration_limit) {
  // The gene is read only for a failed run, so whatever sets failed must also set failed_gene.
  if (run.failed) {
    return "failed: a loop of gene " + std::to_string(*run.failed_gene) + " did not end within " +
           std::to_string(iteration_limit) + " iterations";
  }
  // The singular is for exactly 1; 0 takes the plural, "0 points".
  return cells_of(run.final_stack) + ", " + std::to_string(run.points) +
         (run.points == 1 ? " point" : " points");
}

// The total is the number of runs in the survey, so with 54 runs and 3 failures this reads "3 of
// the 54 reachable states".
std::string states_count_words(const state_survey& survey) {
  return std::to_string(survey.failing_states()) + " of the " + std::to_string(survey.runs.size()) +
         " reachable states";
}

std::string all_states_text(const state_survey& survey, int iteration_limit) {
  const std::vector<reachable_state>& states = reachable_states();
  std::ostringstream text;
  if (survey.general()) {
    text << "general: builds " << target_word << " from a stack of each of the "
         << survey.runs.size() << " reachable states\n";
    return text.str();
  }
  text << "not general: fails on " << states_count_words(survey)
       << " (h blocks, the bottom m of them correct):\n";
  // Index s reads both lists: survey.runs needs a run for each reachable state, in the order of
  // reachable_states().
  for (std::size_t s = 0; s < states.size(); ++s) {
    const state_run& run = survey.runs[s];
    if (!run.builds_word()) {
      text << "  " << state_name(states[s]) << "  " << cells_of(states[s].stack) << " -> "
           << outcome_words(run, iteration_limit) << '\n';
    }
  }
  text << "(--steps --stack with one of these stacks shows the run step by step)\n";
  return text.str();
}

// The form for lists: no line feed, neither inside nor at the end, because explain_list puts it
// after a tab and ends the line itself.
std::string all_states_line(const state_survey& survey, int iteration_limit) {
  if (survey.general()) {
    return "general";
  }
  const std::vector<reachable_state>& states = reachable_states();
  std::string line = "not general, fails on " + states_count_words(survey) + ":";
  // A blank follows the colon before the first failing state; from then on "; " separates them, so
  // nothing trails the last one.
  const char* separator = " ";
  for (std::size_t s = 0; s < states.size(); ++s) {
    const state_run& run = survey.runs[s];
    if (!run.builds_word()) {
      line += separator + state_name(states[s]) + " " + cells_of(states[s].stack) + " -> " +
              outcome_words(run, iteration_limit);
      separator = "; ";
    }
  }
  return line;
}

json all_states_object(const state_survey& survey) {
  const std::vector<reachable_state>& states = reachable_states();
  json failing = json::array();
  for (std::size_t s = 0; s < states.size(); ++s) {
    const state_run& run = survey.runs[s];
    if (!run.builds_word()) {
      // A state gets here by a loop that did not end or by a wrong final stack. Only the first has
      // a failed_gene; the second holds null there, so the key is present either way.
      failing.push_back({{"height", states[s].height},
                         {"correct", states[s].correct},
                         {"start", cells_of(states[s].stack)},
                         {"final", cells_of(run.final_stack)},
                         {"failed", run.failed},
                         {"failed_gene", run.failed_gene ? json(*run.failed_gene) : json(nullptr)},
                         {"points", run.points}});
    }
  }
  // "states" counts the runs made, not the failures, so a reader can form the ratio without
  // knowing the number of reachable states.
  return {{"general", survey.general()},
          {"states", survey.runs.size()},
          {"failing", std::move(failing)}};
}

// The legend is written once for all cases. Each run follows a blank line and is numbered from 0
// in the order of starts.
std::string steps_text(const chromosome_tree& tree, const std::vector<stack_cells>& starts) {
  std::string text = values_legend() + "\n";
  for (std::size_t c = 0; c < starts.size(); ++c) {
    text += "\n" + run_text(record_run(tree, starts[c]), "case " + std::to_string(c));
  }
  return text;
}

json steps_array(const chromosome_tree& tree, const std::vector<stack_cells>& starts) {
  json runs = json::array();
  for (const stack_cells& start : starts) {
    runs.push_back(run_json(record_run(tree, start)));
  }
  return runs;
}

// DOT on one line: its line feeds are only blanks to Graphviz.
std::string one_line(const std::string& text) {
  std::string line;
  // A blank is remembered, not written, until a visible character follows. That folds a run of
  // blanks into one and drops those at both ends: "a {\n  b\n}\n" becomes "a { b }".
  bool blank = false;
  for (const char c : text) {
    if (c == '\n' || c == ' ') {
      blank = !line.empty();
    } else {
      if (blank) {
        line += ' ';
      }
      blank = false;
      line += c;
    }
  }
  return line;
}

// The keys keep the order they are set in, since json is the ordered kind. The survey is
// dereferenced only when all_states is asked for; both callers fill it under that same condition.
json sections_object(chromosome_symbols chromosome, const explain_sections& sections,
                     const std::vector<stack_cells>& starts, const state_survey* survey,
                     const experiment& e) {
  const chromosome_tree tree = build_tree(chromosome, e);
  json out;
  out["chromosome"] = std::string(chromosome.begin(), chromosome.end());
  if (sections.infix) {
    out["infix"] = infix_of(tree);
  }
  if (sections.dot) {
    out["dot"] = tree_dot(tree);
  }
  if (sections.steps) {
    out["steps"] = steps_array(tree, starts);
  }
  if (sections.all_states) {
    out["all_states"] = all_states_object(*survey);
  }
  return out;
}

}  // namespace

std::string explanation_text(chromosome_symbols chromosome, const explain_sections& sections,
                             const std::vector<stack_cells>& starts, const experiment& e) {
  const chromosome_tree tree = build_tree(chromosome, e);
  std::string text;
  if (sections.infix) {
    text += infix_of(tree) + "\n";
  }
  if (sections.dot) {
    text += tree_dot(tree);
  }
  if (sections.steps) {
    text += steps_text(tree, starts);
  }
  if (sections.all_states) {
    // One chromosome is surveyed by the interpreter directly; the tables of explain_list are set
    // up once and serve a whole list.
    text += all_states_text(survey_by_interpreter(chromosome, e), e.iteration_limit);
  }
  return text;
}

std::string explanation_json(chromosome_symbols chromosome, const explain_sections& sections,
                             const std::vector<stack_cells>& starts, bool compact,
                             const experiment& e) {
  // Without all_states the survey is an empty placeholder that sections_object does not read, so
  // no run is spent on it.
  const state_survey survey =
      sections.all_states ? survey_by_interpreter(chromosome, e) : state_survey{};
  const json out = sections_object(chromosome, sections, starts, &survey, e);
  return (compact ? out.dump() : out.dump(2)) + "\n";
}

std::vector<std::string> read_chromosomes(std::istream& lines, const std::string& source,
                                          const experiment& e) {
  std::vector<std::string> chromosomes;
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Blank lines are counted too, so the number in an error is the line's place in the file.
    ++number;
    // The carriage return is in the set so that an empty line of a file with CRLF line ends still
    // counts as blank.
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      continue;
    }
    try {
      chromosomes.push_back(parse_chromosome(line, e));
    } catch (const usage_error& error) {
      // The parser's message gets its source and line here. The first bad line ends the reading,
      // and the chromosomes before it are dropped with the exception.
      throw usage_error("--from: " + source + " line " + std::to_string(number) + ": " +
                        error.what());
    }
  }
  // Reaching the end sets only eofbit and failbit; badbit means the reading itself broke, and the
  // list so far may be cut short.
  if (lines.bad()) {
    // Not a wrong argument: the list could be opened, and reading it failed.
    const int error_number = errno;
    throw io_error("--from: cannot read " + source + " (" +
                   (error_number != 0 ? std::strerror(error_number) : "read error") + ")");
  }
  return chromosomes;
}

void explain_list(const std::vector<std::string>& chromosomes, const explain_sections& sections,
                  const std::vector<stack_cells>& starts, bool json_lines, std::ostream& output,
                  const experiment& e) {
  // Made once before the loop, so that all chromosomes of the list share the same tables.
  survey_tables tables(e);
  std::string line;
  for (const std::string& chromosome : chromosomes) {
    const state_survey survey = sections.all_states ? tables.survey(chromosome) : state_survey{};
    if (json_lines) {
      json out;
      if (sections.any()) {
        out = sections_object(chromosome, sections, starts, &survey, e);
      } else {
        out["chromosome"] = chromosome;
        // Merged after "chromosome" is set, which keeps that key first in the line.
        out.update(evaluation_object(evaluate_chromosome(chromosome, starts, e)));
      }
      output << out.dump() << '\n';
      continue;
    }
    line = chromosome;
    if (!sections.any()) {
      const chromosome_evaluation evaluation = evaluate_chromosome(chromosome, starts, e);
      // The second number is the best possible fitness: the points of a solved case times the
      // number of starting stacks.
      line += "\tfitness " + std::to_string(evaluation.fitness) + " of " +
              std::to_string(classic::solved_case_points * static_cast<int>(starts.size()));
    }
    // The survey and the fitness work from the symbols, so the tree is built only when one of the
    // two drawings needs it.
    if (sections.infix || sections.dot) {
      const chromosome_tree tree = build_tree(chromosome, e);
      if (sections.infix) {
        line += "\t" + infix_of(tree);
      }
      if (sections.dot) {
        line += "\t" + one_line(tree_dot(tree));
      }
    }
    if (sections.all_states) {
      line += "\t" + all_states_line(survey, e.iteration_limit);
    }
    output << line << '\n';
  }
}

}  // namespace stackgep::lab
