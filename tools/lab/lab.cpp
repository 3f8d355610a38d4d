/*
 * Reads the command line, runs the chosen subcommand and turns the outcome into an exit code.
 * run_command binds each option to a field of an argument struct, lets CLI11 fill them, and passes
 * the struct to the run function of the parsed subcommand. Those functions parse the texts
 * further, then open outputs, then work, and report failure by throwing usage_error or io_error,
 * which run_command turns into one line on standard error and an exit code. When an output file
 * takes standard output, summaries and text move to standard error. run_lab flushes standard
 * output last, so that a failed write still changes the exit code.
 */
#include "tools/lab/lab.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "tools/lab/arguments.hpp"
#include "tools/lab/chromosome_tree.hpp"
#include "tools/lab/descriptor_stream.hpp"
#include "tools/lab/evaluate.hpp"
#include "tools/lab/explain.hpp"
#include "tools/lab/generator_cycle.hpp"
#include "tools/lab/output_file.hpp"
#include "tools/lab/plot.hpp"
#include "tools/lab/progress.hpp"
#include "tools/lab/quoting.hpp"
#include "tools/lab/replay.hpp"
#include "tools/lab/report_output.hpp"
#include "tools/lab/seed_list.hpp"
#include "tools/lab/settings_file.hpp"
#include "tools/lab/study.hpp"
#include "tools/lab/study_plan.hpp"
#include "tools/lab/study_session.hpp"
#include "tools/lab/sweep_grid.hpp"
#include "tools/lab/tree_drawing.hpp"

namespace stackgep::lab {

namespace {

// Serves as the program name given to the parser, the start of each error line and the command in
// help hints.
constexpr const char* tool_name = "stackgep-lab";
// Also bounds the arithmetic in parse_jobs, which stops reading digits once the number is past it.
constexpr int most_jobs = 1024;
// More seeds than this are not spread in one list.
constexpr std::int64_t most_spread_seeds = 1000000;

// The settings of an experiment as given on the command line.
struct settings_arguments {
  // One NAME=VALUE text per --set, in the order given; they win over the values in file.
  std::vector<std::string> set;
  std::optional<std::string> file;
};

// Numbers and choices stay text here and are parsed in run_replay, so that a wrong value is
// reported by the tool's own checks under the option's name.
struct replay_arguments {
  std::string seed;
  std::string answer = "y";
  std::optional<std::string> report;
  std::optional<std::string> trace;
  bool json = false;
  settings_arguments settings;
  std::string evaluation = "tabled";
};

// Shared by study and sweep. Only sweep registers --vary and --zip, so for a study vary stays
// empty and zip false.
struct study_arguments {
  settings_arguments settings;
  std::string evaluation = "tabled";
  std::string seeds;
  // Left empty, it means the machine's default number of threads, which differs from a given empty
  // text: that one is refused.
  std::optional<std::string> jobs;
  std::optional<std::string> shard;
  session_outputs outputs;
  // Worded as the option is; run_study_command negates it for the plan.
  bool no_generation_table = false;
  bool progress = false;
  bool quiet = false;
  // A sweep's grid.
  std::vector<std::string> vary;
  bool zip = false;
};

// The records and resume fields inside outputs stay unset, since merge does not register those
// options.
struct merge_arguments {
  std::vector<std::string> records;
  session_outputs outputs;
  bool allow_missing = false;
};

// Without draws no check for overlap is made; the seeds are spread the same either way.
struct seeds_arguments {
  std::string count;
  std::string first = "0";
  std::optional<std::string> draws;
};

struct eval_arguments {
  // The words as the shell split them: a chromosome typed without quotes arrives as one word per
  // gene, and run_eval joins them again.
  std::vector<std::string> chromosome;
  std::vector<std::string> stacks;
  std::string seed = "0";
  bool json = false;
  settings_arguments settings;
  explain_sections sections;
  std::optional<std::string> svg;
  std::optional<std::string> from;
};

// "-" for standard input, as in eval --from -.
constexpr std::string_view standard_input = "-";

// An absent target leaves the optional empty, and callers test that to know whether the output was
// asked for. The object is built in place, so Output need not be movable.
template <typename Output>
void open_output(std::optional<Output>& file, const std::optional<output_target>& target,
                 std::ostream& standard_output) {
  if (target) {
    file.emplace(*target, standard_output);
  }
}

// Either case is accepted and passed on as typed. After the check the text is exactly one
// character long, so taking the first loses nothing.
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
  // The limit is tested before each further digit, so jobs stays at or below 1024 x 10 + 9 = 10249
  // and cannot overflow. "99999" reaches 9999 and is set to 0 at the fifth digit; "2000" ends the
  // loop as 2000 and is refused by the range check below.
  for (const char c : *text) {
    if (c < '0' || c > '9' || jobs > most_jobs) {
      jobs = 0;
      break;
    }
    jobs = jobs * 10 + (c - '0');
  }
  // An empty text, "0" and anything with a sign, blank or letter also end up here, as 0.
  if (jobs < 1 || jobs > most_jobs) {
    throw usage_error("--jobs: expected a number of threads 1.." + std::to_string(most_jobs) +
                      ", got " + quoted_text(*text));
  }
  return jobs;
}

// For commands that run one experiment: the settings are combined and checked in one go, before
// any output is opened.
experiment experiment_of(const settings_arguments& arguments) {
  return experiment_from(arguments.file, arguments.set);
}

// The settings given, not yet checked: a sweep checks each point's.
experiment_settings settings_of(const settings_arguments& arguments) {
  return read_settings(arguments.file, arguments.set);
}

// The order matters: all arguments are parsed first, then outputs are opened, then the start is
// replayed, and files are committed last. A wrong argument therefore leaves the files untouched.
int run_replay(const replay_arguments& arguments, const lab_streams& streams) {
  const std::uint32_t seed = parse_seed(arguments.seed, "--seed");
  const char answer = parse_answer(arguments.answer);
  const experiment e = experiment_of(arguments.settings);
  const evaluation_mode mode = parse_evaluation(arguments.evaluation);
  // The targets keep the order of this list: index 0 is the report and index 1 the trace, as the
  // two open_output calls below rely on.
  const auto targets = resolve_outputs(
      {{"--report", arguments.report}, {"--trace", arguments.trace}}, streams.error);
  // An output on standard output has it to itself; the summary goes aside.
  std::ostream& summary_stream = takes_standard_output(targets) ? streams.error : streams.output;
  std::optional<report_output> report;
  std::optional<output_file> trace;
  open_output(report, targets[0], streams.output);
  open_output(trace, targets[1], streams.output);

  // The engine writes the report by name, so it gets the name to write to, or discarded_report
  // when none was asked for. The trace is a stream, and null turns it off.
  const replay_summary summary =
      replay_program_start(seed, answer, report ? report->file_name() : discarded_report,
                           trace ? &trace->stream() : nullptr, e, mode);
  for (const std::string& line : summary.report_file_errors) {
    // The engine's lines can hold the name it wrote to; as_given puts them in terms of the name
    // the user typed.
    streams.error << printable(report ? report->as_given(line) : line) << '\n';
  }
  if (summary.result.exit_code == exit_output_failed) {
    // The engine could not write the report's new version: the report stays
    // as it was, and the engine's line says why, naming it as the user did.
    std::string said = summary.error_output;
    // The handler in run_command ends the message with its own line feed, so those of the engine
    // are taken off to keep the error on one line.
    while (!said.empty() && said.back() == '\n') {
      said.pop_back();
    }
    // Thrown before either commit, so neither the trace nor the report is put in place.
    throw io_error(report ? report->as_given(said) : said);
  }
  // The trace is committed first. If that throws, the report's commit is not reached.
  if (trace) {
    trace->commit();
  }
  if (report) {
    report->commit();
  }
  // Printed only after the commits, so a summary means that the files asked for are in place. The
  // line form needs its line feed added; the JSON form is written as it comes.
  summary_stream << (arguments.json ? summary_json(summary) : summary_line(summary) + "\n");
  // The replayed program's own code: an answer n that ended it shows as 1, which is a result and
  // not a failure of the tool.
  return summary.result.exit_code;
}

// A study, or a sweep when `sweep`: every argument is read and checked, the
// grid's points included, before any start runs.
int run_study_command(const study_arguments& arguments, bool sweep, const lab_streams& streams,
                      bool error_is_terminal) {
  // Parsed before the plan is made; for a study the list is empty and the plan has the given
  // settings alone.
  std::vector<varied_setting> varied;
  for (const std::string& text : arguments.vary) {
    varied.push_back(parse_vary(text, kind_of_setting));
  }
  if (sweep && varied.empty()) {
    throw usage_error("--vary is required: a setting and its values, NAME=V1,V2,...");
  }
  // The settings go in unchecked, because a value may be acceptable only together with those of a
  // grid point.
  study_plan plan =
      make_plan(sweep ? "sweep" : "study", seed_list::parse(arguments.seeds, "--seeds"),
                settings_of(arguments.settings), varied, arguments.zip,
                parse_evaluation(arguments.evaluation));
  plan.generation_table = !arguments.no_generation_table;
  session_options options;
  // The remaining options are parsed after the plan but still ahead of run_session, so an error in
  // them also comes before any start runs.
  options.jobs = parse_jobs(arguments.jobs);
  if (arguments.shard) {
    options.shard = parse_shard(*arguments.shard, "--shard");
  }
  options.progress = arguments.progress;
  options.quiet = arguments.quiet;
  options.error_is_terminal = error_is_terminal;
  return run_session(plan, options, arguments.outputs, streams);
}

int run_merge(const merge_arguments& arguments, const lab_streams& streams) {
  return merge_records(arguments.records, arguments.allow_missing, arguments.outputs, streams);
}

// Seeds spread evenly over the generator's cycle, so that starts of fewer
// draws than their spacing never share one.
int run_seeds(const seeds_arguments& arguments, const lab_streams& streams) {
  std::int64_t count = 0;
  for (const char c : arguments.count) {
    // The value -1 marks a character that is not a digit or a number already past the limit, and
    // ends the loop. Since count is at most 1000000 before it is multiplied, it cannot overflow:
    // "12x" goes 1, 12, -1.
    count = c >= '0' && c <= '9' && count <= most_spread_seeds ? count * 10 + (c - '0') : -1;
    if (count < 0) {
      break;
    }
  }
  if (arguments.count.empty() || count < 1 || count > most_spread_seeds) {
    throw usage_error("--count: expected a number of seeds 1.." +
                      std::to_string(most_spread_seeds) + ", got " + quoted_text(arguments.count));
  }
  const std::uint32_t first = parse_seed(arguments.first, "--first");
  // Rounded down, so the seeds do not run past one turn of the cycle. With 200 seeds the spacing
  // is 21474836, and the 96 states left over widen the gap between the last seed and the first.
  const std::uint64_t spacing = cycle_length / static_cast<std::uint64_t>(count);
  if (arguments.draws) {
    const std::uint32_t draws = parse_seed(*arguments.draws, "--draws");
    // Equal is allowed: a stretch as long as the spacing ends where the next begins and shares no
    // state. For 200 seeds 12000000 draws pass, while 30000000 are refused with the hint that at
    // most 143 starts can keep apart.
    if (draws > spacing) {
      throw usage_error("--draws: " + std::to_string(count) + " starts of " +
                        std::to_string(draws) +
                        " draws cannot all keep apart on the cycle of 4294967296 states; at most " +
                        std::to_string(cycle_length / std::max<std::uint64_t>(draws, 1)) + " can");
    }
  }
  std::vector<std::uint32_t> seeds;
  seeds.reserve(static_cast<std::size_t>(count));
  for (std::int64_t k = 0; k < count; ++k) {
    // Spacing is measured in draws along the cycle, not in the seeds' numeric values, so each seed
    // is found by stepping the generator and not by addition. For k = 0 this is first itself.
    seeds.push_back(state_after(first, static_cast<std::uint64_t>(k) * spacing));
  }
  // Neighbours on the cycle are scattered as numbers; sorting gives a list in rising order and
  // does not change which seeds are in it.
  std::sort(seeds.begin(), seeds.end());
  std::string list;
  for (const std::uint32_t seed : seeds) {
    // The comma goes before every seed but the first, which gives one list in the form --seeds
    // takes.
    if (!list.empty()) {
      list += ',';
    }
    list += std::to_string(seed);
  }
  streams.output << list << '\n';
  return 0;
}

// The chromosomes of --from, all read and checked before any is explained.
std::vector<std::string> chromosomes_from(const std::string& source, const experiment& e,
                                          const lab_streams& streams) {
  // The input pointer is dereferenced only here, so a caller that allows "-" must supply a stream.
  if (source == standard_input) {
    return read_chromosomes(*streams.input, "standard input", e);
  }
  const std::string named = quoted_text(source);
  std::error_code ignored;
  // Opening a folder can succeed and fail only at the first read, which would be reported as an
  // input failure; testing first makes it a wrong argument. The error_code form does not throw,
  // and a path that cannot be examined is left to the opening below.
  if (std::filesystem::is_directory(source, ignored)) {
    throw usage_error("--from: cannot read " + named + " (it is a folder)");
  }
  // Cleared because a failed open need not set it, and an old value would then be given as the
  // reason.
  errno = 0;
  std::ifstream file(source, std::ios::binary);
  if (!file.is_open()) {
    throw usage_error("--from: cannot read " + named + " (" +
                      (errno != 0 ? std::string(std::strerror(errno)) : "open failed") + ")");
  }
  // From here on a failure to read is an io_error, while one to open was a usage_error.
  return read_chromosomes(file, named, e);
}

int run_eval(const eval_arguments& arguments, const lab_streams& streams) {
  const explain_sections& sections = arguments.sections;
  // Tested before anything is read, because the text form of explain_list has no place for steps
  // and would leave them out.
  if (arguments.from && sections.steps && !arguments.json) {
    throw usage_error(
        "--steps: with --from it needs --json (the steps of a chromosome take many lines)");
  }
  const experiment e = experiment_of(arguments.settings);
  std::vector<std::string> chromosomes;
  if (arguments.from) {
    chromosomes = chromosomes_from(*arguments.from, e, streams);
  } else if (arguments.chromosome.empty()) {
    // The parser cannot mark the chromosome as required, since --from may stand in for it, so the
    // case of neither is caught here.
    throw usage_error("chromosome: expected " + std::to_string(e.chromosome_length) +
                      " symbols of " + std::string(distinct_symbols) + ", or --from FILE");
  } else {
    std::string text;
    for (const std::string& part : arguments.chromosome) {
      // One blank between the words gives the same text as the quoted form: "A B" and A B typed as
      // two words are equal afterwards.
      text += (text.empty() ? "" : " ") + part;
    }
    chromosomes.push_back(parse_chromosome(text, e));
  }
  std::vector<stack_cells> starts;
  // Set only when the starts are derived from a clock seed. With --stack it stays empty, and
  // evaluation_json then writes null for it.
  std::optional<std::uint32_t> seed;
  // The test is on the number of --stack options, not on their text: a single --stack "" is one
  // empty starting stack and keeps the seed's cases out.
  if (arguments.stacks.empty()) {
    seed = parse_seed(arguments.seed, "--seed");
    starts = first_generation_cases(*seed, e);
  }
  for (const std::string& stack : arguments.stacks) {
    starts.push_back(parse_stack(stack));
  }
  const auto targets = resolve_outputs({{"--svg", arguments.svg}}, streams.error);
  // A picture on standard output has it to itself; the text goes aside.
  std::ostream& text_stream = takes_standard_output(targets) ? streams.error : streams.output;
  std::optional<output_file> svg;
  open_output(svg, targets[0], streams.output);

  // The parser refuses --from together with --svg, so no picture is pending when this returns.
  if (arguments.from) {
    explain_list(chromosomes, sections, starts, arguments.json, text_stream, e);
    return 0;
  }
  // There is exactly one entry here: without --from the branch above either added one or threw.
  const std::string& chromosome = chromosomes.front();
  // The picture is committed before any text is written, so a failure to write it leaves only the
  // error line.
  if (svg) {
    svg->stream() << tree_svg(build_tree(chromosome, e));
    svg->commit();
  }
  // Any section replaces the default output of tree, cases and fitness; it is not added to it.
  if (sections.any()) {
    text_stream << (arguments.json ? explanation_json(chromosome, sections, starts, false, e)
                                   : explanation_text(chromosome, sections, starts, e));
    return 0;
  }
  const chromosome_evaluation evaluation = evaluate_chromosome(chromosome, starts, e);
  text_stream << (arguments.json ? evaluation_json(evaluation, e, seed)
                                 : evaluation_text(evaluation, e));
  return 0;
}

int run_settings(const settings_arguments& arguments, const lab_streams& streams) {
  // The settings pass through the same checks as for a run, so a wrong one gives a usage error and
  // no output.
  streams.output << settings_file_text(experiment_of(arguments));
  return 0;
}

// --set and --settings, the same on every subcommand that runs an experiment.
void add_settings_options(CLI::App* command, settings_arguments& arguments) {
  // Each --set takes exactly one value, so a word after it, such as eval's chromosome, is not
  // swallowed. TakeAll is what gathers the repeated ones instead of refusing them.
  command
      ->add_option("--set", arguments.set,
                   "A setting NAME=VALUE, repeatable, winning over --settings (names and values: "
                   "stackgep-lab settings)")
      ->type_name("NAME=VALUE")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command
      ->add_option("--settings", arguments.file,
                   "Settings file of \"name = value\" lines, # comments (default: the classic "
                   "experiment)")
      ->type_name("FILE");
}

void add_evaluation_option(CLI::App* command, std::string& evaluation) {
  // Without the option the string keeps the default it was built with; its value is checked later,
  // by parse_evaluation.
  command->add_option("--evaluation", evaluation,
                      "exact: the interpreter on every chromosome and case; tabled (default): "
                      "the outcome table. Both give the same results");
}

// CLI11 messages, made one line and pointed at the help; a missing or unknown
// subcommand is named in the tool's own words.
std::string usage_message(const CLI::ParseError& error, const CLI::App& app,
                          std::span<const std::string> arguments) {
  // On a const App this lists the subcommands that were parsed, not those declared. Empty means
  // that none was recognised, and the parser's own message is replaced.
  if (app.get_subcommands().empty()) {
    std::string given = "expected a subcommand: ";
    if (!arguments.empty()) {
      // Only the first argument is named: "stdy --seeds 1" is reported as the unknown subcommand,
      // a leading "--seeds" as an unknown option.
      given = std::string(arguments.front().starts_with('-') ? "unknown option "
                                                             : "unknown subcommand ") +
              quoted_text(arguments.front()) + "; expected a subcommand: ";
    }
    return given + "replay, study, sweep, merge, seeds, eval or settings (see " + tool_name +
           " --help)";
  }
  // The parser's message may hold an argument as typed.
  std::string message = error.what();
  for (char& c : message) {
    if (c == '\n') {
      c = ' ';
    }
  }
  message = printable(message);
  // Builds the command to ask for help on, so an error in a study's options points at
  // "stackgep-lab study --help" and not at the general help.
  std::string help = tool_name;
  for (const CLI::App* command : app.get_subcommands()) {
    help += " " + command->get_name();
  }
  return message + " (see " + help + " --help)";
}

// For the general help, which has to cover replay's code 1 too.
constexpr const char* exit_codes_all =
    "Exit codes: 0 done; 1 the replayed program start ended by the answer n; 2 wrong "
    "arguments, before any work; 3 an input/output failure, named with the system's reason. "
    "Interrupted by SIGINT or SIGTERM it removes its temporary files and exits 130 or 143.";
// For subcommands that do not hand on a replayed program's exit code. Replay's footer has its own
// wording.
constexpr const char* exit_codes_plain =
    "Exit codes: 0 done; 2 wrong arguments, before any work; 3 an input/output failure, named "
    "with the system's reason.";
constexpr const char* outputs_note =
    "FILE may be - for standard output; what the tool prints goes to standard error then. A "
    "file is replaced only when complete, through symbolic links; a device or FIFO is written "
    "as it is. Two options may not name the same file.";

// The outputs of a study, a sweep and a merge; records and resuming only where
// starts run, the long table of curves only for a study's (a merge of a
// sweep refuses it).
void add_session_outputs(CLI::App& command, session_outputs& outputs, bool runs_starts,
                         bool sweep = false) {
  command
      .add_option("--out", outputs.out,
                  "Folder (made if missing) for starts, runs and generations as .csv and .jsonl, "
                  "summary.json and plot.svg" +
                      std::string(runs_starts ? ", and records.jsonl" : ""))
      ->type_name("DIR");
  // A merge runs no starts, so it has nothing to append to a records file or to resume.
  if (runs_starts) {
    command
        .add_option("--records", outputs.records,
                    "Append a JSON line per finished program start to FILE (default: "
                    "records.jsonl in --out, or the --resume file)")
        ->type_name("FILE");
    command
        .add_option("--resume", outputs.resume,
                    "Skip the starts recorded in FILE (a records file of the same study)")
        ->type_name("FILE");
  }
  // A merge keeps this option because it cannot be known from the command line whether its records
  // come from a study or a sweep.
  if (!sweep) {
    command.add_option("--csv", outputs.csv, "CSV file: series,x,value rows of a study's curves")
        ->type_name("FILE");
  }
  command
      .add_option("--json", outputs.json,
                  sweep ? "JSON file: summary.json, the figures and curves of every point"
                        : "JSON file: the summary figures and curves")
      ->type_name("FILE");
  command
      .add_option("--plot", outputs.plot,
                  sweep ? "SVG file: the success probability of every point with its interval, "
                          "and P(i) per point"
                        : "SVG file: P(i), the effort and the fitness curves")
      ->type_name("FILE");
}

// The options a study and a sweep share.
void add_study_options(CLI::App* command, study_arguments& arguments, bool sweep) {
  command
      ->add_option("--seeds", arguments.seeds,
                   "Clock seeds: seeds and ranges A-B separated by commas, e.g. 1-100,500")
      ->required();
  command->add_option("--jobs", arguments.jobs, "Threads (default: the machine's cores)");
  // The fixed true offers --records and --resume; the sweep flag drops --csv and changes the help
  // texts.
  add_session_outputs(*command, arguments.outputs, true, sweep);
  command
      ->add_option("--shard", arguments.shard,
                   "Run shard K of N: the starts K-1, K-1+N, ... of the whole plan")
      ->type_name("K/N");
  command->add_flag("--no-generation-table", arguments.no_generation_table,
                    "Keep no statistics per pass: no generations table, smaller records");
  // Kept in a variable so that --quiet can exclude it. Giving both is then an error of usage, and
  // neither has to win over the other.
  CLI::Option* progress_option =
      command->add_flag("--progress", arguments.progress,
                        "Show progress on standard error even when it is not a terminal");
  command->add_flag("--quiet", arguments.quiet, "No progress, even on a terminal")
      ->excludes(progress_option);
  add_settings_options(command, arguments.settings);
  add_evaluation_option(command, arguments.evaluation);
}

// Declares all options, parses, then runs one subcommand. The parser writes through references
// into the argument structs below, so these must live until parsing is over; as locals of this
// function they outlast it.
int run_command(std::span<const std::string> arguments, const lab_streams& streams,
                bool error_is_terminal) {
  CLI::App app(
      "Companion of stackgep: replays a program start, studies many and sweeps settings, merges "
      "their records, tries a chromosome, with the classic settings or others.",
      tool_name);
  app.set_version_flag("--version", std::string(tool_name) + " " + STACKGEP_VERSION);
  // Exactly one subcommand: this is why the chain of tests after parsing can let eval be the last
  // case without a test.
  app.require_subcommand(1, 1);
  app.footer(std::string("Run 'stackgep-lab SUBCOMMAND --help' for the options and an example "
                         "of each.\n") +
             exit_codes_all);

  replay_arguments replay;
  CLI::App* replay_command = app.add_subcommand(
      "replay", "Run the program start whose clock read the seed; print a one-line summary.");
  replay_command->footer(
      std::string("Example:\n  stackgep-lab replay --seed 1 --report report.txt --trace "
                  "trace.csv\n") +
      outputs_note + "\n" +
      "Exit codes: the program's own, 0 or 1 when the answer n ended it; 2 wrong arguments, "
      "before any work; 3 an input/output failure, named with the system's reason.");
  replay_command->add_option("--seed", replay.seed, "Clock seed 0..4294967295")->required();
  replay_command->add_option("--answer", replay.answer,
                             "Answer to the solution question, y or n (default y)");
  replay_command
      ->add_option("--report", replay.report, "Report file to append to, as if typed at the prompt")
      ->type_name("FILE");
  replay_command->add_option("--trace", replay.trace, "CSV file, one row per evaluated pass")
      ->type_name("FILE");
  replay_command->add_flag("--json", replay.json, "Print the summary as one JSON object");
  add_settings_options(replay_command, replay.settings);
  add_evaluation_option(replay_command, replay.evaluation);

  study_arguments study;
  CLI::App* study_command = app.add_subcommand(
      "study", "Run every program start of a list of seeds, answered y, and measure it.");
  study_command->footer(
      std::string(
          "Examples:\n"
          "  stackgep-lab study --seeds 1-20 --jobs 2 --json study.json --plot study.svg\n"
          "  stackgep-lab study --seeds 1-200 --set population=50 --set generations=200 --out "
          "study  (tables, summary.json, plot.svg, records.jsonl)\n"
          "  stackgep-lab study --seeds 1-200 --out study --resume study/records.jsonl\n"
          "  stackgep-lab study --seeds 1-200 --shard 2/4 --records shard-2.jsonl\n") +
      outputs_note + "\n" + exit_codes_plain);
  // The false makes this a study: --csv is offered, and the help speaks of one experiment's
  // curves.
  add_study_options(study_command, study, false);

  // The same type as for study but its own object, so what is parsed for one subcommand cannot
  // reach the other.
  study_arguments sweep;
  CLI::App* sweep_command = app.add_subcommand(
      "sweep",
      "Run a study at every point of a grid of settings, answered y, and compare the points.");
  sweep_command->footer(
      std::string(
          "Examples:\n"
          "  stackgep-lab sweep --vary population=10,20,30,50,100 --seeds 1-200 --out sweep\n"
          "  stackgep-lab sweep --vary head=3,4,5 --vary genes=2,3 --seeds 1-50 --out grid  "
          "(6 points)\n"
          "  stackgep-lab sweep --zip --vary population=20,40 --vary generations=200,100 --seeds "
          "1-50\n"
          "  stackgep-lab sweep --vary is_lengths=1,2,3/1,1 --seeds 1-50  (lists separated by "
          "/)\n"
          "Each point's settings are --settings, then --set, then its --vary values. --shard, "
          "--resume, --records and merge work as with study.\n") +
      outputs_note + "\n" + exit_codes_plain);
  // Takes one value per use and gathers the repeats, like --set; each use is one axis of the grid.
  sweep_command
      ->add_option("--vary", sweep.vary,
                   "A setting and its values, NAME=V1,V2,... (a list setting's values separated "
                   "by /); repeatable, the grid is every combination")
      ->type_name("NAME=V1,V2,...")
      ->required()
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  sweep_command->add_flag("--zip", sweep.zip,
                          "Pair the --vary lists value by value instead of combining them");
  add_study_options(sweep_command, sweep, true);

  merge_arguments merge;
  CLI::App* merge_command = app.add_subcommand(
      "merge", "Build a study's outputs from the records of its program starts.");
  merge_command->footer(
      std::string("Example:\n  stackgep-lab merge shard-*.jsonl --out study\n") +
      "The outputs are those one unsplit run writes, whatever order the records come in. " +
      outputs_note + "\n" + exit_codes_plain);
  merge_command->add_option("records", merge.records, "Records files (JSON Lines)")
      ->required()
      ->type_name("RECORDS...");
  // No starts run here, and the sweep argument keeps its default, so --csv is offered.
  add_session_outputs(*merge_command, merge.outputs, false);
  merge_command->add_flag("--allow-missing", merge.allow_missing,
                          "Build the outputs even when some starts are not recorded");

  seeds_arguments seeds;
  CLI::App* seeds_command = app.add_subcommand(
      "seeds", "Print seeds spread evenly over the generator's cycle, for --seeds.");
  seeds_command->footer(
      "Example:\n  stackgep-lab study --seeds \"$(stackgep-lab seeds --count 200 --draws "
      "12000000)\" --out study\n"
      "Starts whose draws are fewer than the spacing (4294967296 / COUNT states) share none.\n" +
      std::string(exit_codes_plain));
  seeds_command->add_option("--count", seeds.count, "How many seeds")->required();
  seeds_command->add_option("--first", seeds.first,
                            "The state the spacing is counted from (default 0)");
  seeds_command->add_option("--draws", seeds.draws,
                            "Refuse when starts of this many draws could overlap");

  eval_arguments eval;
  CLI::App* eval_command = app.add_subcommand(
      "eval", "Draw a chromosome's expression tree and run it on starting stacks.");
  eval_command->footer(
      "Examples:\n"
      "  stackgep-lab eval \"ARNuuuuuu ACNpppppp Cuuuuuuuu\" --stack sirun --stack \"\"\n"
      "  stackgep-lab eval \"ARNuuuuuu ACNpppppp Cuuuuuuuu\" --infix --all-states\n"
      "  stackgep-lab eval \"ARNuuuuuu ACNpppppp Cuuuuuuuu\" --steps --stack nu\n"
      "  stackgep-lab eval \"ARNuuuuuu ACNpppppp Cuuuuuuuu\" --dot | dot -Tpng -o tree.png\n"
      "  cut -d, -f6 trace.csv | tail -n +2 | stackgep-lab eval --from - --all-states\n"
      "Without --infix, --dot, --steps or --all-states it prints the tree as the report draws "
      "it, each case's final stack and points, and the fitness; with any of them, only what "
      "they name, in that order.\n"
      "Symbols (a gene is read level by level: the first symbol is the root, the next ones "
      "its arguments, left to right; \"=\" joins the three genes as =(=(gene 0, gene 1), "
      "gene 2)):\n" +
      glossary_text(classic::du_iteration_limit) + outputs_note + "\n" + exit_codes_plain);
  // Takes up to one word per gene, so the quotes around a chromosome may be left out. It is not
  // marked as required because --from replaces it; run_eval reports when both are missing.
  eval_command
      ->add_option("chromosome", eval.chromosome,
                   "27 symbols of NRCAutp, three genes of 9 (with other settings, genes x (2 x "
                   "head + 1)), blanks between genes allowed")
      ->expected(1, most_genes);
  // One value per use keeps the chromosome from being taken as a second stack when it follows. The
  // pointer is kept for the exclusion with --seed, since given stacks leave a seed no use.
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
  eval_command->add_flag("--json", eval.json, "Print one JSON object (one a line with --from)");
  add_settings_options(eval_command, eval.settings);
  eval_command->add_flag("--infix", eval.sections.infix,
                         "Print the expression as nested calls, genes joined by =");
  eval_command->add_flag("--dot", eval.sections.dot, "Print the tree as Graphviz DOT");
  eval_command->add_flag(
      "--steps", eval.sections.steps,
      "Show the run on each starting stack step by step: loop iterations, evaluated nodes, "
      "moves with the stack and sensors after them, conditions, the final stack");
  eval_command->add_flag(
      "--all-states", eval.sections.all_states,
      "Run it on a stack of each of the 54 reachable states (h blocks, the bottom m correct): "
      "general, or the states where it does not build the word");
  CLI::Option* svg_option =
      eval_command
          ->add_option("--svg", eval.svg,
                       "Draw the tree as an SVG picture into FILE (- for standard output)")
          ->type_name("FILE");
  CLI::Option* from_option =
      eval_command
          ->add_option(
              "--from", eval.from,
              "Chromosomes one a line from FILE (- for standard input); one output line each")
          ->type_name("FILE");
  // One picture cannot hold a list of chromosomes.
  from_option->excludes(svg_option);
  // The positional is looked up by name because no pointer to it was kept. A chromosome typed
  // beside --from is refused, not ignored.
  eval_command->get_option("chromosome")->excludes(from_option);

  settings_arguments settings;
  CLI::App* settings_command = app.add_subcommand(
      "settings",
      "Print the settings of the classic experiment (or of the settings given) as a settings "
      "file, each with what it means, what it accepts and how its default follows.");
  settings_command->footer(
      std::string("Example:\n  stackgep-lab settings > classic.txt\n  stackgep-lab study "
                  "--seeds 1-20 --settings classic.txt --set population=50\n") +
      exit_codes_plain);
  add_settings_options(settings_command, settings);

  // The parser skips the first entry as the program's name, so one is put there; without it the
  // subcommand would be lost. The other pointers refer into arguments, whose strings stay in place
  // during the call.
  std::vector<const char*> argv{tool_name};
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp& request) {
    // Requests for help and version are ParseErrors as well, so they are caught before that type.
    // app.exit prints what was asked for and returns 0.
    return app.exit(request, streams.output, streams.error);
  } catch (const CLI::CallForAllHelp& request) {
    return app.exit(request, streams.output, streams.error);
  } catch (const CLI::CallForVersion& request) {
    return app.exit(request, streams.output, streams.error);
  } catch (const CLI::ParseError& error) {
    // Errors found by the parser get the same exit code as those the run functions throw as
    // usage_error, so a caller sees one code for wrong arguments.
    streams.error << tool_name << ": " << usage_message(error, app, arguments) << '\n';
    return exit_usage;
  }

  // Inside the try stands everything that runs a subcommand, so no std::exception from it gets
  // past run_command.
  try {
    if (replay_command->parsed()) {
      return run_replay(replay, streams);
    }
    if (study_command->parsed()) {
      return run_study_command(study, false, streams, error_is_terminal);
    }
    if (sweep_command->parsed()) {
      return run_study_command(sweep, true, streams, error_is_terminal);
    }
    if (merge_command->parsed()) {
      return run_merge(merge, streams);
    }
    if (seeds_command->parsed()) {
      return run_seeds(seeds, streams);
    }
    if (settings_command->parsed()) {
      return run_settings(settings, streams);
    }
    // Exactly one subcommand was parsed and the others have been tested, so this is eval.
    return run_eval(eval, streams);
  } catch (const usage_error& error) {
    streams.error << tool_name << ": " << error.what() << '\n';
    return exit_usage;
  } catch (const io_error& error) {
    streams.error << tool_name << ": " << error.what() << '\n';
    return exit_failure;
  } catch (const std::exception& error) {
    // Takes what the two handlers above did not, such as running out of memory. The word "failed"
    // sets it apart from errors that already name an option or a file.
    streams.error << tool_name << ": failed: " << error.what() << '\n';
    return exit_failure;
  }
}

}  // namespace

// Wraps run_command to add a last check of standard output, whose buffered text may meet an error
// only when flushed, after the command has already counted as done.
int run_lab(std::span<const std::string> arguments, const lab_streams& streams,
            bool error_is_terminal) {
  const int exit_code = run_command(arguments, streams, error_is_terminal);
  // One line for one failure: an output on standard output has told it already.
  if (!streams.output.flush() && exit_code != exit_failure) {
    // A failed flush replaces any other code, even 0 or a usage error, since the caller did not
    // get the whole output.
    streams.error << tool_name
                  << ": writing standard output failed: " << write_failure_reason(streams.output)
                  << '\n';
    return exit_failure;
  }
  // The command's code stands when the flush succeeded, or when it was exit_failure already and
  // its line has been printed.
  return exit_code;
}

}  // namespace stackgep::lab
