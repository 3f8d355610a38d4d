// eval explains a chromosome: nested calls, a DOT graph that Graphviz reads
// as the same tree, an SVG that librsvg renders, the run step by step, the
// verdict on every reachable state, and all of it for a list of chromosomes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "blockworld/stack_state.hpp"
#include "evaluation/single_run.hpp"
#include "expression/expression_grid.hpp"
#include "lab_run.hpp"
#include "tools/lab/arguments.hpp"
#include "tools/lab/chromosome_tree.hpp"
#include "tools/lab/lab.hpp"
#include "tools/lab/state_survey.hpp"

namespace stackgep::lab::testing {
namespace {

// Empties the stack completely, then builds the word from the bottom up.
constexpr const char* perfect = "ARNuuuuuu ACNpppppp Cuuuuuuuu";
// Removes blocks until the stack is correct, then places needed letters until
// none is needed.
constexpr const char* remove_then_place = "AuARtuuuu ApARtuuuu AtNCpuuuu";
// Takes l off the finished word, puts it back, and waits in vain for a
// needed letter.
constexpr const char* fails_on_the_word = "AACRppuppApNCpppptRNpCputpu";

// For runs that succeed and leave standard error empty. A run that sends its text there, as "--svg
// -" does, has to go through run_tool directly.
std::string output_of(const std::vector<std::string>& arguments) {
  const lab_run run = run_tool(arguments);
  EXPECT_EQ(run.exit_code, 0) << run.error;
  EXPECT_EQ(run.error, "");
  return run.output;
}

bool installed(const std::string& tool) {
  // The shell's own "command -v" finds a program on the path without starting it; its exit code is
  // 0 when it is found.
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its standard output and exit code.
std::pair<std::string, int> shell(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return {"", -1};
  }
  std::array<char, 4096> buffer{};
  // A read may bring less than a full buffer, and 0 ends the loop. Appending by length keeps zero
  // bytes, which a PNG picture contains.
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    output.append(buffer.data(), n);
  }
  // pclose gives the wait status, which is 0 when the command ended with exit code 0; on Linux an
  // exit code of 1 reads as 256. The tests therefore compare it with 0 and nothing else.
  return {output, ::pclose(pipe)};
}

// Symbols a chromosome's tree holds: the expressed ones of each gene and the
// two "=" that join the genes.
int tree_size(const std::string& chromosome_text) {
  const std::string chromosome = parse_chromosome(chromosome_text, classic);
  // Three genes are joined by two "=". For the perfect chromosome the genes add 5, 5 and 2
  // expressed symbols, which makes a tree of 14.
  int size = classic.genes - 1;
  const grid_shape shape(classic.head);
  for (int j = 0; j < classic.genes; ++j) {
    std::vector<char> grid(static_cast<std::size_t>(shape.cells));
    // Gene j starts at j times the gene length, so gene 2 is symbols 18 to 26. Symbols of the tail
    // that no function takes as an argument are not part of the tree and must not be counted.
    size += translate_gene(std::string_view(chromosome)
                               .substr(static_cast<std::size_t>(j * classic.gene_length),
                                       static_cast<std::size_t>(classic.gene_length)),
                           shape, grid);
  }
  return size;
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  // The search goes on one character after each find, so overlapping parts count as well: "aa" is
  // found twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Chosen for their shapes. Four A's in the head use all 9 symbols of a gene, four functions of one
// argument make a chain of five levels, and a gene with a terminal root is a single node.
const char* const drawn_chromosomes[] = {
    perfect,
    remove_then_place,
    fails_on_the_word,
    "AAAAuuuuu AAAAuuuuu AAAAuuuuu",  // the widest genes
    "NNNNtuuuu RRRRuuuuu CCCCppppp",  // the deepest
    "uuuuuuuuu Atuuuuuuu puuuuuuuu",  // terminal roots
};

TEST(explain, infix_writes_nested_calls_with_the_genes_joined_by_equal) {
  struct row {
    const char* chromosome;
    const char* infix;
  };
  // A gene is read level by level. In "AuARtuuuu" the root takes u and the second A, that A takes
  // R and t, and R takes the next u, which gives A(u,A(R(u),t)) and leaves the last three symbols
  // unused. The "=" that join genes put a blank after their comma and functions do not.
  const row rows[] = {
      {remove_then_place, "=(=(A(u,A(R(u),t)), A(p,A(R(u),t))), A(t,N(C(p))))"},
      {perfect, "=(=(A(R(u),N(u)), A(C(p),N(p))), C(u))"},
      {fails_on_the_word, "=(=(A(A(R(u),p),C(p)), A(p,N(C(p)))), R(N(p)))"},
      {"uuuuuuuuu Atuuuuuuu puuuuuuuu", "=(=(u, A(t,u)), p)"},
      {"NNNNtuuuu AAAAuuuuu ANtAtpupu",
       "=(=(N(N(N(N(t)))), A(A(A(u,u),u),A(u,u))), A(N(A(t,p)),t))"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(output_of({"eval", r.chromosome, "--infix"}), std::string(r.infix) + "\n");
  }
}

TEST(explain, graphviz_reads_the_dot_graph_as_the_same_tree_in_argument_order) {
  // The check needs an outside program, so without it the test is skipped and not failed.
  if (!installed("dot")) {
    GTEST_SKIP() << "Graphviz's dot is not installed (scripts/deps installs it)";
  }
  const scratch_folder folder;
  for (const char* chromosome : drawn_chromosomes) {
    SCOPED_TRACE(chromosome);
    const std::string dot = output_of({"eval", chromosome, "--dot"});
    // Two runs must give the same text, so that drawings of one chromosome can be compared as
    // files.
    EXPECT_EQ(dot, output_of({"eval", chromosome, "--dot"}));
    { std::ofstream(folder.file("tree.dot")) << dot; }
    // The plain format has one line per node, with its name, place, size and label, and one per
    // edge, with the names of its two ends. Reading it back shows what Graphviz understood, not
    // just what was written.
    const auto [plain, status] = shell("dot -Tplain " + folder.file("tree.dot"));
    ASSERT_EQ(status, 0) << dot;
    // Nodes with their labels and places, edges in the order laid out.
    std::map<std::string, std::string> labels;
    std::map<std::string, double> x;
    std::map<std::string, std::vector<std::string>> children;
    std::map<std::string, bool> has_parent;
    std::vector<std::string> names;
    std::istringstream lines(plain);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string kind;
      fields >> kind;
      if (kind == "node") {
        std::string name;
        double node_x = 0;
        double node_y = 0;
        double width = 0;
        double height = 0;
        std::string label;
        fields >> name >> node_x >> node_y >> width >> height >> label;
        // Graphviz puts quotes around a label such as "=" that is not a plain word; three
        // characters with a quote in front are one quoted symbol.
        if (label.size() == 3 && label.front() == '"') {
          label = label.substr(1, 1);
        }
        labels[name] = label;
        x[name] = node_x;
        names.push_back(name);
      } else if (kind == "edge") {
        std::string tail;
        std::string head;
        fields >> tail >> head;
        // The order of the edges is kept, because it is the order of a function's arguments.
        children[tail].push_back(head);
        has_parent[head] = true;
      }
    }
    // Nodes are stored by name, so two nodes under one name would make the count too small. The
    // rest of the test relies on the names being distinct.
    ASSERT_EQ(static_cast<int>(labels.size()), tree_size(chromosome));
    std::string root;
    for (const std::string& name : names) {
      // Looking up a name that no edge leads to enters it as false, which is the answer wanted for
      // the root.
      if (!has_parent[name]) {
        EXPECT_EQ(root, "") << "two roots";
        root = name;
      }
      // Arguments stand left to right in their order.
      const std::vector<std::string>& arguments = children[name];
      // Starting at 1 compares neighbours; a node with one argument or none has nothing to
      // compare.
      for (std::size_t a = 1; a < arguments.size(); ++a) {
        EXPECT_LT(x[arguments[a - 1]], x[arguments[a]]) << name;
      }
    }
    // The tree Graphviz read, written as nested calls, is the infix.
    std::function<std::string(const std::string&, bool)> infix = [&](const std::string& name,
                                                                     bool joining) {
      std::string text = labels[name];
      const std::vector<std::string>& arguments = children[name];
      if (!arguments.empty()) {
        // An "=" counts as joining as long as only "=" nodes stand above it. None of the drawn
        // chromosomes has an "=" inside a gene, so the flag here picks out the two nodes between
        // the genes, whose comma is followed by a blank.
        const bool joins_genes = joining && labels[name] == "=";
        text += '(';
        for (std::size_t a = 0; a < arguments.size(); ++a) {
          if (a > 0) {
            text += joins_genes ? ", " : ",";
          }
          text += infix(arguments[a], joins_genes);
        }
        text += ')';
      }
      return text;
    };
    // The text rebuilt from the drawing holds each symbol, its nesting and its argument order, so
    // one comparison covers them together.
    EXPECT_EQ(infix(root, true) + "\n", output_of({"eval", chromosome, "--infix"}));
  }
}

TEST(explain, librsvg_renders_the_svg_with_every_node_and_edge) {
  if (!installed("rsvg-convert")) {
    GTEST_SKIP() << "librsvg's rsvg-convert is not installed (scripts/deps installs it)";
  }
  const scratch_folder folder;
  for (const char* chromosome : drawn_chromosomes) {
    SCOPED_TRACE(chromosome);
    const std::string svg_file = folder.file("tree.svg");
    // The report and the picture file as well; the picture alone on "-".
    const std::string report = output_of({"eval", chromosome, "--svg", svg_file, "--stack", ""});
    // With a file for the picture, standard output stays free for the report.
    EXPECT_NE(report.find("Expression Tree: \n"), std::string::npos);
    const std::string svg = read_file(svg_file);
    // On "-" the picture has standard output to itself; the text goes aside.
    const lab_run on_output = run_tool({"eval", chromosome, "--svg", "-", "--infix"});
    EXPECT_EQ(on_output.exit_code, 0);
    // The two runs ask for different text beside the picture, and the picture must be the same in
    // both.
    EXPECT_EQ(on_output.output, svg);
    EXPECT_EQ(on_output.error, output_of({"eval", chromosome, "--infix"}));
    EXPECT_EQ(count_of(svg, "<g class=\"node\">"), tree_size(chromosome));
    // A tree has one edge fewer than it has nodes: 13 for the 14 nodes of the perfect chromosome.
    EXPECT_EQ(count_of(svg, "class=\"edge\""), tree_size(chromosome) - 1);
    for (int j = 0; j < classic.genes; ++j) {
      EXPECT_NE(svg.find(">gene " + std::to_string(j) + "<"), std::string::npos);
    }
    const auto [png, status] = shell("rsvg-convert --format=png " + svg_file);
    ASSERT_EQ(status, 0);
    // A PNG file starts with a signature of 8 bytes that has the letters PNG at bytes 1 to 3. A
    // larger size means that something follows the signature.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
  }
  // Each chromosome overwrote the same file, and no temporary file may be left beside it.
  EXPECT_EQ(folder.listing(), std::vector<std::string>{"tree.svg"});
}

TEST(explain, steps_show_each_move_with_the_stack_and_sensors_and_the_loop_ends) {
  const std::string steps = output_of({"eval", perfect, "--steps", "--stack", "nu"});
  // Each entry must appear in one piece, so the entries of several lines also fix the order within
  // an iteration. From "nu" the first loop removes u in iteration 1 and n in iteration 2, and then
  // N(u) is true on the empty stack. The second loop places one letter per iteration, so the 9
  // letters take 9 iterations, the last of them placing l.
  for (const char* line : {
           "case 0: start nu####### (h=2 m=0), sensors u=u t=@ p=$\n",
           "gene 0: A(R(u),N(u))\n",
           "  loop A(R(u),N(u)), iteration 1\n"
           "    body R(u):\n"
           "      R(u) = u, removes u: n######## (h=1 m=0), sensors u=n t=@ p=$\n"
           "    condition N(u):\n"
           "      N(u) = F (its argument reads n)\n"
           "      N(u) is false\n",
           "  loop A(R(u),N(u)) ends after 2 iterations; it counts as V from now on\n",
           "      C(p) = p, places l: universal (h=9 m=9), sensors u=l t=l p=$\n",
           "  loop A(C(p),N(p)) ends after 9 iterations; it counts as V from now on\n",
           "gene 2: C(u)\n"
           "  gene 2's nodes outside its loops, once:\n"
           "    C(u) = u, no move\n"
           "final stack universal (h=9 m=9): 3 points\n",
       }) {
    EXPECT_NE(steps.find(line), std::string::npos) << line << "\nin\n" << steps;
  }

  const std::string failing =
      output_of({"eval", fails_on_the_word, "--steps", "--stack", "universal"});
  // Each iteration opens with this heading, so a loop whose condition stays false must show it as
  // many times as the limit allows, here 20.
  EXPECT_EQ(count_of(failing, "  loop A(A(R(u),p),C(p)), iteration "), classic.iteration_limit);
  // The text ends with the failure in gene 0: once a loop has reached the limit, genes 1 and 2 are
  // not run and no final stack is shown.
  EXPECT_TRUE(failing.ends_with(
      "  loop A(A(R(u),p),C(p)) reaches the iteration limit: its condition is still false after "
      "20 iterations, so the case fails\n"
      "failed: 0 points\n"))
      << failing;
}

// The events are replayed on a stack text kept by the test. Each move has to be possible on the
// stack before it, and the stack after the last one has to match what the interpreter itself
// reports.
TEST(explain, every_move_of_the_steps_leads_to_the_final_stack_that_eval_reports) {
  // Many chromosomes, each on several stacks, through one --from list.
  const scratch_folder folder;
  const std::vector<std::string> evolved = recorded_chromosomes("seed-3-answer-n");
  std::vector<std::string> chromosomes;
  for (std::size_t n = 0; n < 400; ++n) {
    // Takes entries 0, 13, 26 and so on, starting over past the end, so that the 400 picks are
    // spread over the recording.
    chromosomes.push_back(evolved[n * 13 % evolved.size()]);
  }
  {
    // The inner block closes the file, so the list is complete on disk before the tool reads it.
    std::ofstream list(folder.file("list.txt"));
    for (const std::string& chromosome : chromosomes) {
      list << std::string(chromosome.begin(), chromosome.end()) << '\n';
    }
  }
  const std::vector<std::string> starts = {"", "nu", "univ", "universal", "lasrevinu"};
  std::vector<std::string> arguments = {"eval", "--from", folder.file("list.txt"), "--steps",
                                        "--json"};
  for (const std::string& start : starts) {
    // The stacks are given in this order, and the result is read with the same index: steps[s]
    // belongs to starts[s].
    arguments.insert(arguments.end(), {"--stack", start});
  }
  const std::vector<std::string> lines = lines_of(output_of(arguments));
  // The loop below uses one index for both, so it must not start when the counts differ.
  ASSERT_EQ(lines.size(), chromosomes.size());
  int moves = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto explained = nlohmann::json::parse(lines[n]);
    const std::string chromosome(chromosomes[n].begin(), chromosomes[n].end());
    ASSERT_EQ(explained["chromosome"], chromosome);
    ASSERT_EQ(explained["steps"].size(), starts.size());
    for (std::size_t s = 0; s < starts.size(); ++s) {
      const auto& run = explained["steps"][s];
      SCOPED_TRACE(chromosome + " on \"" + starts[s] + "\"");
      std::string stack = run["start"];
      for (const auto& event : run["events"]) {
        // Events without a move leave the stack as it is.
        if (!event.contains("move")) {
          continue;
        }
        ++moves;
        // One block off the top, or one on it; the sensors as the stack reads.
        const std::string after = event["stack"];
        const std::string move = event["move"];
        // A full stack has no "#", and then the search gives the largest possible number; the
        // minimum turns that into a height of 9.
        const std::size_t height = std::min(stack.find('#'), stack.size());
        if (move.starts_with("removes ")) {
          ASSERT_GT(height, 0u);
          // One block fewer and one "#" more, always 9 places: "nu#######" has height 2 and
          // becomes "n" with 10 - 2 = 8 "#".
          EXPECT_EQ(after, stack.substr(0, height - 1) + std::string(10 - height, '#'));
          EXPECT_EQ(move.back(), stack[height - 1]);
        } else {
          ASSERT_LT(height, 9u);
          // A placed letter must be the one the word has at this height: on three blocks that is
          // "v".
          EXPECT_EQ(move, std::string("places ") + target_word[height]);
          EXPECT_EQ(after,
                    stack.substr(0, height) + target_word[height] + std::string(8 - height, '#'));
        }
        const world w = make_world(stack_of(after.substr(0, after.find('#'))));
        // The sensors are worked out afresh from the stack after the move, so values left over
        // from before it would be noticed.
        EXPECT_EQ(event["sensors"]["u"], std::string(1, w.top_block));
        EXPECT_EQ(event["sensors"]["t"], std::string(1, w.top_correct_block));
        EXPECT_EQ(event["sensors"]["p"], std::string(1, w.next_needed_block));
        stack = after;
      }
      // Runs the chromosome without the explaining code, as an independent answer.
      const case_outcome outcome = run_chromosome(chromosomes[n], stack_of(starts[s]), classic);
      EXPECT_EQ(run["failed"], outcome.failed);
      EXPECT_EQ(run["final"], std::string(outcome.final_stack.begin(), outcome.final_stack.end()));
      // A failed case reports no real final stack, so the replayed one has nothing to be compared
      // with.
      if (!outcome.failed) {
        EXPECT_EQ(stack, run["final"]);
      }
    }
  }
  // Without this the test would also pass if the tool reported no moves at all.
  EXPECT_GT(moves, 1000);
}

TEST(explain, all_states_says_general_or_lists_each_failing_state_with_what_happens) {
  // The 54 states are the possible pairs of height h and correct bottom run m. The empty stack
  // gives 1, and heights 1 to 8 give h + 1 each, 44 together. Height 9 gives 9, since with eight
  // blocks correct the last letter left is the right one and m = 8 cannot occur.
  EXPECT_EQ(output_of({"eval", remove_then_place, "--all-states"}),
            "general: builds universal from a stack of each of the 54 reachable states\n");
  EXPECT_EQ(output_of({"eval", fails_on_the_word, "--all-states"}),
            "not general: fails on 1 of the 54 reachable states (h blocks, the bottom m of them "
            "correct):\n"
            "  h=9 m=9  universal -> failed: a loop of gene 0 did not end within 20 iterations\n"
            "(--steps --stack with one of these stacks shows the run step by step)\n");
  const std::string placer = output_of({"eval", "Cpuuuuuuu Cpuuuuuuu Cpuuuuuuu", "--all-states"});
  // This chromosome fails on many states, so just one line is looked for. It shows that a case
  // which ends normally but short of the word is listed with its final stack and points.
  EXPECT_NE(placer.find("  h=0 m=0  ######### -> uni######, 2 points\n"), std::string::npos)
      << placer;
  const auto json =
      nlohmann::json::parse(output_of({"eval", fails_on_the_word, "--all-states", "--json"}));
  EXPECT_EQ(json["chromosome"], fails_on_the_word);
  EXPECT_EQ(json["all_states"]["general"], false);
  EXPECT_EQ(json["all_states"]["states"], 54);
  ASSERT_EQ(json["all_states"]["failing"].size(), 1u);
  // The JSON form must name the same single state as the text, and the gene whose loop did not
  // end, counted from 0.
  EXPECT_EQ(json["all_states"]["failing"][0]["start"], "universal");
  EXPECT_EQ(json["all_states"]["failing"][0]["failed_gene"], 0);
}

TEST(explain, a_list_gives_one_line_per_chromosome_as_each_alone_would) {
  // A few thousand chromosomes, evolved and random, with blank lines between.
  const scratch_folder folder;
  std::vector<std::string> chromosomes = recorded_chromosomes("seed-1-answer-y");
  // A fixed seed gives the same random chromosomes in each run, so a failure can be repeated.
  std::mt19937 rng(77);
  for (int n = 0; n < 1000; ++n) {
    chromosomes.push_back(random_chromosome(rng));
  }
  std::string list;
  for (std::size_t n = 0; n < chromosomes.size(); ++n) {
    // The first of each 500 is followed by a blank line. Blank lines give no output line, so the
    // line counts below must equal the number of chromosomes.
    list +=
        std::string(chromosomes[n].begin(), chromosomes[n].end()) + (n % 500 == 0 ? "\n\n" : "\n");
  }
  { std::ofstream(folder.file("list.txt")) << list; }

  const std::vector<std::string> json_lines = lines_of(
      output_of({"eval", "--from", folder.file("list.txt"), "--infix", "--all-states", "--json"}));
  const std::vector<std::string> text_lines =
      lines_of(output_of({"eval", "--from", folder.file("list.txt"), "--infix", "--all-states"}));
  ASSERT_EQ(json_lines.size(), chromosomes.size());
  ASSERT_EQ(text_lines.size(), chromosomes.size());
  int general = 0;
  for (std::size_t n = 0; n < chromosomes.size(); ++n) {
    const std::string chromosome(chromosomes[n].begin(), chromosomes[n].end());
    const auto line = nlohmann::json::parse(json_lines[n]);
    ASSERT_EQ(line["chromosome"], chromosome);
    // Decided through the outcome tables, as the interpreter decides.
    const bool is_general = survey_by_interpreter(chromosomes[n], classic).general();
    ASSERT_EQ(line["all_states"]["general"], is_general) << chromosome;
    general += is_general ? 1 : 0;
    // The comparison with a run of its own starts the tool twice more, so it is made for one
    // chromosome in 97.
    if (n % 97 == 0) {
      SCOPED_TRACE(chromosome);
      const auto alone = nlohmann::json::parse(
          output_of({"eval", chromosome, "--infix", "--all-states", "--json"}));
      EXPECT_EQ(line, alone);
      const std::string infix = output_of({"eval", chromosome, "--infix"});
      const std::string verdict = is_general
                                      ? "general"
                                      : "not general, fails on " +
                                            std::to_string(line["all_states"]["failing"].size()) +
                                            " of the 54 reachable states: ";
      // The fields are separated by tabs. The infix came with a line end of its own, which is cut
      // off before it is set into the line.
      EXPECT_TRUE(text_lines[n].starts_with(chromosome + "\t" + infix.substr(0, infix.size() - 1) +
                                            "\t" + verdict))
          << text_lines[n];
    }
  }
  // Makes sure that the list has enough general chromosomes for that verdict to be tested too.
  EXPECT_GT(general, 10);

  // Standard input gives the same; without a section, the fitness on the
  // cases, as eval of each alone.
  const lab_run from_input =
      run_tool_with_input({"eval", "--from", "-", "--infix", "--all-states", "--json"}, list);
  EXPECT_EQ(from_input.exit_code, 0);
  EXPECT_EQ(lines_of(from_input.output), json_lines);
  // With no section asked for, a line gives the fitness on the ten cases of the seed, at 3 points
  // each, hence "of 30" below.
  const std::vector<std::string> fitness_lines =
      lines_of(output_of({"eval", "--from", folder.file("list.txt"), "--seed", "5"}));
  // The step of 251 keeps the number of separate runs small.
  for (std::size_t n = 0; n < chromosomes.size(); n += 251) {
    const std::string chromosome(chromosomes[n].begin(), chromosomes[n].end());
    const auto alone =
        nlohmann::json::parse(output_of({"eval", chromosome, "--seed", "5", "--json"}));
    EXPECT_EQ(fitness_lines[n],
              chromosome + "\tfitness " + std::to_string(alone["fitness"].get<int>()) + " of 30");
  }
}

TEST(explain, help_glosses_every_symbol_of_the_alphabet_in_plain_words) {
  const std::string help = output_of({"eval", "--help"});
  const std::vector<symbol_gloss> glossary = symbol_glossary(classic.iteration_limit);
  // The glossary is compared with the alphabet by position, so both need the same length and
  // order.
  ASSERT_EQ(glossary.size(), alphabet.size());
  for (std::size_t r = 0; r < alphabet.size(); ++r) {
    const symbol_gloss& gloss = glossary[r];
    SCOPED_TRACE(gloss.call);
    EXPECT_EQ(gloss.symbol, alphabet[r].symbol);
    EXPECT_EQ(gloss.call.front(), alphabet[r].symbol);
    EXPECT_FALSE(gloss.name.empty());
    EXPECT_FALSE(gloss.words.empty());
    EXPECT_NE(help.find("  " + gloss.call), std::string::npos);
    // Only the first 20 characters are looked for, so that a line break further on in the help
    // does not matter.
    EXPECT_NE(help.find(gloss.name + ": " + gloss.words.substr(0, 20)), std::string::npos);
  }
  // The loop above holds the help to the glossary and would follow a changed wording without
  // complaint. These words are fixed here. They include "=(x,y)", a function that the default
  // settings refuse in a chromosome.
  for (const char* words :
       {"N(x)", "not:", "remove from stack:", "move to stack:", "A(body,condition)",
        "do until true:", "current stack:", "top correct block:", "next needed block:", "=(x,y)",
        "equal:"}) {
    EXPECT_NE(help.find(words), std::string::npos) << words;
  }
}

}  // namespace
}  // namespace stackgep::lab::testing
