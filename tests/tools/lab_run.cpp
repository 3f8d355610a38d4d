/*
 * Runs the lab tool for tests in two ways and supplies chromosomes to feed it. The in-process runs
 * call run_lab with string streams and return its exit code and text. The child-process runs go
 * through one spawning helper, which returns a pid that the caller later hands to exit_status to
 * collect the result. Chromosomes are either drawn from a caller's random engine or decoded from a
 * recorded trace.
 */
#include "lab_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <stdexcept>

#include "chromosome/alphabet.hpp"

#include "tools/lab/lab.hpp"

// Passed to posix_spawn so that the child gets the test's own environment.
extern char** environ;

namespace stackgep::lab::testing {

lab_run run_tool(const std::vector<std::string>& arguments, bool error_is_terminal) {
  std::ostringstream output;
  std::ostringstream error;
  lab_run run;
  run.exit_code = run_lab(arguments, {output, error}, error_is_terminal);
  run.output = output.str();
  run.error = error.str();
  return run;
}

lab_run run_tool_with_input(const std::vector<std::string>& arguments, const std::string& input) {
  std::istringstream input_stream(input);
  std::ostringstream output;
  std::ostringstream error;
  lab_run run;
  run.exit_code = run_lab(arguments, {output, error, &input_stream});
  run.output = output.str();
  run.error = error.str();
  return run;
}

std::filesystem::path golden_file(const std::string& folder, const std::string& name) {
  return std::filesystem::path(STACKGEP_GOLDEN) / folder / name;
}

std::string random_chromosome(std::mt19937& rng, const experiment& e) {
  // Codes 1..code_count, functions first; the tails draw the terminals' only.
  std::uniform_int_distribution<int> head(1, code_count);
  std::uniform_int_distribution<int> tail(function_code_count + 1, code_count);
  std::string chromosome;
  for (int p = 0; p < e.chromosome_length; ++p) {
    // The remainder is the position within the gene, so each gene starts a new head. With genes of
    // 9 and a head of 4, positions 0 to 3 and 9 to 12 would draw from the head's range.
    const int code = p % e.gene_length < e.head ? head(rng) : tail(rng);
    chromosome += symbol_by_code[static_cast<std::size_t>(code)];
  }
  return chromosome;
}

std::vector<std::string> recorded_chromosomes(const std::string& folder) {
  // A trace line: run, generation, fitness values, best index, the codes of
  // the whole population, outcome.
  constexpr std::size_t chromosome_length = 27;
  std::vector<std::string> chromosomes;
  for (const std::string& line : lines_of(read_file(golden_file(folder, "trace.txt")))) {
    std::istringstream fields(line);
    std::string skipped;
    std::string codes;
    // Extraction splits on whitespace, so the codes must be the fifth word. A line with fewer
    // words leaves codes empty and adds no chromosome.
    fields >> skipped >> skipped >> skipped >> skipped >> codes;
    // Only whole chromosomes are taken: 60 codes would give those at 0 and 27, and the last 6
    // would be dropped.
    for (std::size_t first = 0; first + chromosome_length <= codes.size();
         first += chromosome_length) {
      std::string chromosome(chromosome_length, '?');
      for (std::size_t p = 0; p < chromosome_length; ++p) {
        // Subtracting '0' turns a code's character into its number, '3' into 3.
        symbol_of_code(codes[first + p] - '0', chromosome[p]);
      }
      chromosomes.push_back(chromosome);
    }
  }
  return chromosomes;
}

namespace {

// A negative output_descriptor means standard output follows the output path; otherwise the path
// is ignored. Standard input is left as the test has it.
pid_t start_tool_with(const std::vector<std::string>& arguments, const std::string& output,
                      int output_descriptor, const std::string& error) {
  std::vector<std::string> words{STACKGEP_LAB_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    // argv points into the strings of words, so words must not change until the spawn is done.
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::pair<int, const std::string*> streams[] = {{STDOUT_FILENO, &output},
                                                        {STDERR_FILENO, &error}};
  for (const auto& [descriptor, path] : streams) {
    if (descriptor == STDOUT_FILENO && output_descriptor >= 0) {
      posix_spawn_file_actions_adddup2(&files, output_descriptor, STDOUT_FILENO);
    } else if (path->empty()) {
      posix_spawn_file_actions_addclose(&files, descriptor);
    } else {
      posix_spawn_file_actions_addopen(&files, descriptor, path->c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Ignored signals and the blocked mask would otherwise pass from the test to the child, which
  // might then never react to a signal sent to it. Without these flags the two sets above have no
  // effect.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t child = -1;
  // posix_spawn returns its error number, and argv[0] is used as a path without a search of PATH.
  const int failed = posix_spawn(&child, argv[0], &files, &attributes, argv.data(), environ);
  // Released before the check so that a failed start frees them too.
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    throw std::runtime_error("cannot start " + words[0]);
  }
  return child;
}

}  // namespace

pid_t start_tool(const std::vector<std::string>& arguments, const std::string& output,
                 const std::string& error) {
  return start_tool_with(arguments, output, -1, error);
}

pid_t start_tool(const std::vector<std::string>& arguments, int output, const std::string& error) {
  return start_tool_with(arguments, "", output, error);
}

int exit_status(pid_t child) {
  int status = 0;
  // A signal handled by the test can interrupt the wait, which is then repeated. A successful wait
  // reaps the child, so call this once for each pid.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error("lost the child process");
    }
  }
  // A process ended by a signal has no exit code: minus the signal's number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace stackgep::lab::testing
