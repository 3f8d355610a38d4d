#include "tools/lab/lab.hpp"

#include <CLI/CLI.hpp>
#include <exception>
#include <optional>
#include <vector>

#include "tools/lab/arguments.hpp"
#include "tools/lab/evaluate.hpp"
#include "tools/lab/output_file.hpp"
#include "tools/lab/plot.hpp"
#include "tools/lab/quoting.hpp"
#include "tools/lab/replay.hpp"
#include "tools/lab/study.hpp"
#include "tools/lab/study_report.hpp"

namespace stackgep::lab {

namespace {

constexpr const char* tool_name = "stackgep-lab";
constexpr int most_jobs = 1024;

struct replay_arguments {
  std::string seed;
  std::string answer = "y";
  std::optional<std::string> report;
  std::optional<std::string> trace;
  bool json = false;
};

struct study_arguments {
  std::string seeds;
  std::optional<std::string> jobs;
  std::optional<std::string> csv;
  std::optional<std::string> json;
  std::optional<std::string> plot;
};

struct eval_arguments {
  std::vector<std::string> chromosome;
  std::vector<std::string> stacks;
  std::string seed = "0";
  bool json = false;
};

void open_output(std::optional<output_file>& file, const std::optional<std::string>& path,
                 std::string_view option) {
  if (path) {
    file.emplace(*path, option);
  }
}

char parse_answer(const std::string& text) {
  if (text != "y" && text != "n" && text != "Y" && text != "N") {
    throw usage_error("--answer: expected y or n, got " + quoted_text(text));
  }
  return text[0];
}

int parse_jobs(const std::optional<std::string>& text) {
  if (!text) {
    return default_jobs();
  }
  int jobs = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9' || jobs > most_jobs) {
      jobs = 0;
      break;
    }
    jobs = jobs * 10 + (c - '0');
  }
  if (jobs < 1 || jobs > most_jobs) {
    throw usage_error("--jobs: expected a number of threads 1.." + std::to_string(most_jobs) +
                      ", got " + quoted_text(*text));
  }
  return jobs;
}

int run_replay(const replay_arguments& arguments, const lab_streams& streams) {
  const std::uint32_t seed = parse_seed(arguments.seed, "--seed");
  const char answer = parse_answer(arguments.answer);
  std::optional<output_file> trace;
  open_output(trace, arguments.trace, "--trace");
  const replay_summary summary =
      replay_program_start(seed, answer, arguments.report.value_or(discarded_report),
                           trace ? &trace->stream() : nullptr);
  for (const std::string& line : summary.report_file_errors) {
    streams.error << line << '\n';
  }
  if (trace) {
    trace->commit();
  }
  streams.output << (arguments.json ? summary_json(summary) : summary_line(summary) + "\n");
  return summary.result.exit_code;
}

int run_study_command(const study_arguments& arguments, const lab_streams& streams,
                      bool show_progress) {
  const seed_range seeds = parse_seed_range(arguments.seeds, "--seeds");
  const int jobs = parse_jobs(arguments.jobs);
  std::optional<output_file> csv;
  std::optional<output_file> json;
  std::optional<output_file> plot;
  open_output(csv, arguments.csv, "--csv");
  open_output(json, arguments.json, "--json");
  open_output(plot, arguments.plot, "--plot");

  study_progress progress;
  if (show_progress) {
    progress = [&streams](std::int64_t done, std::int64_t total) {
      streams.error << "\rprogram starts: " << done << " of " << total << std::flush;
    };
  }
  const study_totals totals = run_study(seeds, jobs, progress);
  if (show_progress) {
    streams.error << '\n';
  }
  const study_result result = summarize_study(seeds, totals);
  if (csv) {
    write_study_csv(result, csv->stream());
    csv->commit();
  }
  if (json) {
    json->stream() << study_json(result);
    json->commit();
  }
  if (plot) {
    write_study_plot(result, plot->stream());
    plot->commit();
  }
  streams.output << study_text(result);
  return 0;
}

int run_eval(const eval_arguments& arguments, const lab_streams& streams) {
  std::string text;
  for (const std::string& part : arguments.chromosome) {
    text += (text.empty() ? "" : " ") + part;
  }
  const chromosome_symbols chromosome = parse_chromosome(text);
  std::vector<stack_cells> starts;
  if (arguments.stacks.empty()) {
    starts = first_generation_cases(parse_seed(arguments.seed, "--seed"));
  }
  for (const std::string& stack : arguments.stacks) {
    starts.push_back(parse_stack(stack));
  }
  const chromosome_evaluation evaluation = evaluate_chromosome(chromosome, starts);
  streams.output << (arguments.json ? evaluation_json(evaluation) : evaluation_text(evaluation));
  return 0;
}

// CLI11 messages, made one line and pointed at the help; a missing or unknown
// subcommand is named in the tool's own words.
std::string usage_message(const CLI::ParseError& error, const CLI::App& app,
                          std::span<const std::string> arguments) {
  if (app.get_subcommands().empty()) {
    std::string given = "expected a subcommand: ";
    if (!arguments.empty()) {
      given = std::string(arguments.front().starts_with('-') ? "unknown option "
                                                             : "unknown subcommand ") +
              quoted_text(arguments.front()) + "; expected a subcommand: ";
    }
    return given + "replay, study or eval (see " + tool_name + " --help)";
  }
  // The parser's message may hold an argument as typed.
  std::string message = error.what();
  for (char& c : message) {
    if (c == '\n') {
      c = ' ';
    }
  }
  message = printable(message);
  std::string help = tool_name;
  for (const CLI::App* command : app.get_subcommands()) {
    help += " " + command->get_name();
  }
  return message + " (see " + help + " --help)";
}

}  // namespace

int run_lab(std::span<const std::string> arguments, const lab_streams& streams,
            bool show_progress) {
  CLI::App app("Companion of stackgep: replays a program start, studies many, tries a chromosome.",
               tool_name);
  app.set_version_flag("--version", std::string(tool_name) + " " + STACKGEP_VERSION);
  app.require_subcommand(1, 1);
  app.footer("Run 'stackgep-lab SUBCOMMAND --help' for the options and an example of each.");

  replay_arguments replay;
  CLI::App* replay_command = app.add_subcommand(
      "replay", "Run the program start whose clock read the seed; print a one-line summary.");
  replay_command->footer(
      "Example:\n  stackgep-lab replay --seed 1 --report report.txt --trace trace.csv\n"
      "Exit code: the program's own, 0 or 1 when the answer n ended it; 2 for a wrong "
      "argument.");
  replay_command->add_option("--seed", replay.seed, "Clock seed 0..4294967295")->required();
  replay_command->add_option("--answer", replay.answer,
                             "Answer to the solution question, y or n (default y)");
  replay_command->add_option("--report", replay.report,
                             "Report file to append to, as if typed at the prompt");
  replay_command->add_option("--trace", replay.trace, "CSV file, one row per evaluated pass");
  replay_command->add_flag("--json", replay.json, "Print the summary as one JSON object");

  study_arguments study;
  CLI::App* study_command = app.add_subcommand(
      "study", "Run every program start of a seed range, answered y, and measure it.");
  study_command->footer(
      "Example:\n  stackgep-lab study --seeds 1-20 --jobs 2 --json study.json --plot study.svg");
  study_command->add_option("--seeds", study.seeds, "Clock seeds A-B, both included")->required();
  study_command->add_option("--jobs", study.jobs, "Threads (default: the machine's cores)");
  study_command->add_option("--csv", study.csv, "CSV file: rates per start, curves by generation");
  study_command->add_option("--json", study.json, "JSON file with the same content");
  study_command->add_option("--plot", study.plot, "SVG file: P(i) and the fitness curves");

  eval_arguments eval;
  CLI::App* eval_command = app.add_subcommand(
      "eval", "Draw a chromosome's expression tree and run it on starting stacks.");
  eval_command->footer(
      "Example:\n  stackgep-lab eval \"ARNuuuuuu ACNpppppp Cuuuuuuuu\" --stack sirun --stack \"\"");
  eval_command
      ->add_option("chromosome", eval.chromosome,
                   "27 symbols of NRCAutp, three genes of 9, blanks between genes allowed")
      ->required()
      ->expected(1, gene_count);
  CLI::Option* stack_option =
      eval_command
          ->add_option("--stack", eval.stacks,
                       "Starting stack, letters of universal bottom first (\"\" is empty); "
                       "repeatable")
          ->expected(1)
          ->allow_extra_args(false)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  eval_command
      ->add_option("--seed", eval.seed,
                   "Without --stack: the fitness cases of this clock seed's first generation")
      ->excludes(stack_option);
  eval_command->add_flag("--json", eval.json, "Print one JSON object");

  std::vector<const char*> argv{tool_name};
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp& request) {
    return app.exit(request, streams.output, streams.error);
  } catch (const CLI::CallForAllHelp& request) {
    return app.exit(request, streams.output, streams.error);
  } catch (const CLI::CallForVersion& request) {
    return app.exit(request, streams.output, streams.error);
  } catch (const CLI::ParseError& error) {
    streams.error << tool_name << ": " << usage_message(error, app, arguments) << '\n';
    return exit_usage;
  }

  try {
    if (replay_command->parsed()) {
      return run_replay(replay, streams);
    }
    if (study_command->parsed()) {
      return run_study_command(study, streams, show_progress);
    }
    return run_eval(eval, streams);
  } catch (const usage_error& error) {
    streams.error << tool_name << ": " << error.what() << '\n';
    return exit_usage;
  } catch (const std::exception& error) {
    streams.error << tool_name << ": failed: " << error.what() << '\n';
    return exit_failure;
  }
}

}  // namespace stackgep::lab
