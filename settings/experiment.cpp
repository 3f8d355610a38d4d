/*
 * Turns setting texts into numbers, checks them, and resolves them into the sizes and counts that
 * a run reads. A table of member pointers drives reading and printing, so both treat a setting by
 * its type instead of by its name. Text passes first through set_setting, which judges form alone;
 * the ranges wait for settings_problem, because many limits depend on other settings. The
 * experiment constructor runs that check before it derives anything. The check, the constructor
 * and the printing functions all fill empty settings through one helper, so they see the same
 * defaults.
 */
#include "settings/experiment.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace stackgep {

namespace {

// Upper ends that settings_problem enforces. The table below repeats them as plain text for the
// reader, so a changed limit must be changed there too.
constexpr int most_runs = 1000000;
constexpr int most_generations = 100000;
constexpr int most_events = 1000000;
constexpr int most_iterations = 100000;

using S = experiment_settings;

// The order of the rows is the order in which differing_settings lists its output. The type of
// each member pointer picks the variant alternative, and with it how the value is read and
// printed. The array's size must match the number of rows: with too few, the last ones would have
// an empty name and a null member pointer, which printing would then follow.
const std::array<setting_row, 18> rows = {{
    {"runs", &S::runs, "Independent runs of one program start, each from a fresh random population.",
     "1..1000000", ""},
    {"generations", &S::generations,
     "Generations of a run at most; a run whose population dies out ends earlier.", "1..100000",
     ""},
    {"population", &S::population, "Chromosomes in every generation.",
     "2..10000, with at most 32768 symbols in the whole population", ""},
    {"cases", &S::cases,
     "Random fitness cases (starting stacks) drawn for every generation; the empty stack is "
     "always added as one more.",
     "0..999", ""},
    {"genes", &S::genes,
     "Genes per chromosome, run one after another on the same stack (joined by \"=\" in the "
     "drawn tree).",
     "1..20", ""},
    {"head", &S::head,
     "Symbols in a gene's head, which may hold functions; the tail of head + 1 symbols holds "
     "terminals, so a gene has 2 x head + 1 symbols.",
     "2..9", ""},
    {"max_fitness", &S::max_fitness,
     "Fitness that a generation's best chromosome must reach for its run to succeed (and for "
     "the solution report); a case scores 0 to 3 points.",
     "1..3 x (cases + 1)", "3 x (cases + 1), every case solved"},
    {"mutation_points", &S::mutation_points,
     "Point mutations per generation at positions drawn over the whole population (repeats "
     "allowed): a head position takes another code, a tail position another terminal.",
     "0..1000000", "2 x population"},
    {"ris_chromosomes", &S::ris_chromosomes,
     "Chromosomes per generation in root insertion transposition: in a drawn gene, the first "
     "function from a drawn gene position 1..max(1, head - 2) on becomes the root.",
     "0..population", ""},
    {"ris_lengths", &S::ris_lengths,
     "Lengths of root insertion transposons, one chosen by a draw of 1..(number of lengths).",
     "1 to 10 lengths, each 1..head", ""},
    {"is_chromosomes", &S::is_chromosomes,
     "Chromosomes per generation in insertion transposition: a sequence from anywhere in the "
     "chromosome is inserted at gene position 1..max(1, head - 2) of a drawn gene.",
     "0..population", ""},
    {"is_lengths", &S::is_lengths,
     "Lengths of insertion transposons, one chosen by a draw of 1..(number of lengths).",
     "1 to 10 lengths, each 1..head", ""},
    {"gene_transposition_chromosomes", &S::gene_transposition_chromosomes,
     "Chromosomes per generation in gene transposition: a drawn gene other than the first moves "
     "to the front.",
     "0..population; 0 with one gene", "3, or 0 with one gene"},
    {"one_point_pairs", &S::one_point_pairs,
     "Pairs of distinct chromosomes per generation in one-point recombination: they exchange "
     "every position from a drawn point on.",
     "0..population / 2", ""},
    {"gene_recombination_pairs", &S::gene_recombination_pairs,
     "Pairs of distinct chromosomes per generation in gene recombination: they exchange one "
     "drawn gene.",
     "0..population / 2", "population / 3 rounded down, two thirds of the chromosomes"},
    {"viable_minimum", &S::viable_minimum,
     "Chromosomes of fitness above 0 that a first generation needs to breed; with fewer it keeps "
     "them and is refilled with fresh ones.",
     "0..population", "population / 2 rounded down"},
    {"wheel_size", &S::wheel_size,
     "Nominal slots of the roulette wheel: a chromosome's share is its fitness x wheel_size / "
     "the fitness sum, truncated.",
     "population + 1..32768", "10 x population, at most 32768"},
    {"iteration_limit", &S::iteration_limit,
     "Iterations after which a do-until loop that has not ended fails; the chromosome then "
     "scores 0 on that case.",
     "1..100000", ""},
}};

// The defaults that follow from other settings, each written once.
int derived_max_fitness(const S& s) noexcept {
  // The added case is the empty stack: 9 random cases make 10, so 3 x 10 = 30 points.
  return classic::solved_case_points * (s.cases + 1);
}
int derived_mutation_points(const S& s) noexcept {
  // Two per chromosome: 60 of the classic 30.
  return 2 * s.population;
}
int derived_gene_transposition(const S& s) noexcept {
  // A single gene has no other gene to move to the front.
  return s.genes >= 2 ? classic::transposed_chromosomes : 0;
}
int derived_gene_recombination_pairs(const S& s) noexcept {
  // 10 pairs of the classic 30: two thirds of the chromosomes take part.
  return s.population / 3;
}
int derived_viable_minimum(const S& s) noexcept {
  // Half the population: 15 of the classic 30.
  return s.population / 2;
}
// The cap starts to act at a population of 3277: 3276 gives 32760 slots, 3277 would give 32770 and
// gets 32768.
int derived_wheel_size(const S& s) noexcept {
  // Ten slots per chromosome, 300 for the classic 30, within what a spin can
  // draw.
  return std::min(10 * s.population, most_drawn_values);
}

// The settings with every empty setting filled with what follows.
S filled(const S& s) {
  // Every formula reads the given settings and not the copy being filled, and uses only settings
  // that are never empty, so the order of these assignments does not matter. A value that was
  // given is kept even when it is out of range, so that settings_problem can report it. Afterwards
  // no optional is empty, which is what lets callers dereference them unchecked.
  S f = s;
  f.max_fitness = s.max_fitness.value_or(derived_max_fitness(s));
  f.mutation_points = s.mutation_points.value_or(derived_mutation_points(s));
  f.gene_transposition_chromosomes =
      s.gene_transposition_chromosomes.value_or(derived_gene_transposition(s));
  f.gene_recombination_pairs =
      s.gene_recombination_pairs.value_or(derived_gene_recombination_pairs(s));
  f.viable_minimum = s.viable_minimum.value_or(derived_viable_minimum(s));
  f.wheel_size = s.wheel_size.value_or(derived_wheel_size(s));
  return f;
}

// Builds for example "runs: expected 1..1000000, got 0". The optional last argument says where
// computed limits come from, as in "max_fitness: expected 1..30 (3 points x (cases + 1)), got 31".
std::string range_problem(std::string_view name, long long low, long long high, long long value,
                          std::string_view how = {}) {
  std::string line = std::string(name) + ": expected " + std::to_string(low) + ".." +
                     std::to_string(high);
  if (!how.empty()) {
    line += " (" + std::string(how) + ")";
  }
  return line + ", got " + std::to_string(value);
}

// Both ends belong to the range. An empty result means the value fits, so callers can test and
// return the problem in one step.
std::optional<std::string> outside(std::string_view name, long long low, long long high,
                                   long long value, std::string_view how = {}) {
  if (value < low || value > high) {
    return range_problem(name, low, high, value, how);
  }
  return std::nullopt;
}

// The count is checked before the entries, and an empty list is refused: a draw of 1..count needs
// an entry, and the constructor dereferences the largest of is_lengths. Repeated lengths are
// accepted. The first entry at fault is the one reported: with a head of 4, the list 2,5,7 names
// 5.
std::optional<std::string> lengths_problem(std::string_view name, const std::vector<int>& lengths,
                                           int head) {
  const auto count = static_cast<long long>(lengths.size());
  if (count < 1 || count > most_transposon_lengths) {
    return std::string(name) + ": expected 1 to " + std::to_string(most_transposon_lengths) +
           " lengths, got " + std::to_string(count);
  }
  for (const int length : lengths) {
    if (auto problem = outside(name, 1, head, length, "each length 1..head")) {
      return problem;
    }
  }
  return std::nullopt;
}

// Accepts the text only as a whole and leaves the output untouched on failure, so a caller never
// sees half a number.
bool read_whole_number(std::string_view text, int& value) noexcept {
  long long number = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
  if (!text.empty() && *first == '+') {
    ++first;
  }
  // Parsing into the wider type separates form from size: 3000000000 parses but is refused as too
  // large for an int, and a number beyond long long comes back as an error. Comparing the end
  // pointer refuses trailing characters, as in "12x".
  const auto [end, error] = std::from_chars(first, last, number);
  if (error != std::errc() || end != last || first == last ||
      number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

// Returns a view into the same characters, so it lives only as long as the caller's text. A text
// of blanks alone becomes empty, which read_whole_number then refuses.
std::string_view trimmed(std::string_view text) noexcept {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// Writes the form that set_setting reads back: 1, 2 and 3 become "1,2,3". The comma goes before
// each entry but the first, so none trails.
std::string list_text(const std::vector<int>& values) {
  std::string text;
  for (const int value : values) {
    if (!text.empty()) {
      text += ',';
    }
    text += std::to_string(value);
  }
  return text;
}

// Joins several lambdas into one visitor by inheriting their call operators. Pointers to members
// of different types do not convert into each other, so each alternative matches exactly one
// lambda, and an alternative without a lambda does not compile.
template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};
// Written out for compilers without deduction from aggregate initialisation.
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;

// An empty optional gives an empty text. Both callers pass filled settings, so what they print is
// the number in force.
std::string value_text(const S& s, const setting_row& row) {
  return std::visit(
      overloaded{
          [&s](int S::*field) { return std::to_string(s.*field); },
          [&s](std::optional<int> S::*field) {
            return (s.*field).has_value() ? std::to_string(*(s.*field)) : std::string();
          },
          [&s](std::vector<int> S::*field) { return list_text(s.*field); },
      },
      row.value);
}

}  // namespace

std::span<const setting_row> setting_rows() noexcept {
  return rows;
}

// Names are compared exactly, case included. The pointer leads into the static table and stays
// valid as long as that does.
const setting_row* find_setting(std::string_view name) noexcept {
  for (const setting_row& row : rows) {
    if (row.name == name) {
      return &row;
    }
  }
  return nullptr;
}

// The settings change only when the result is `read`. An optional cannot be emptied again from
// here, since an empty value is not a number.
setting_text set_setting(experiment_settings& settings, std::string_view name,
                         std::string_view value) {
  const setting_row* row = find_setting(name);
  if (row == nullptr) {
    return setting_text::unknown_name;
  }
  value = trimmed(value);
  return std::visit(
      overloaded{
          [&](int S::*field) {
            int number = 0;
            if (!read_whole_number(value, number)) {
              return setting_text::not_a_value;
            }
            settings.*field = number;
            return setting_text::read;
          },
          [&](std::optional<int> S::*field) {
            // Once set, the number no longer follows the settings it was derived from: a
            // wheel_size of 300 stays 300 when the population is later doubled.
            int number = 0;
            if (!read_whole_number(value, number)) {
              return setting_text::not_a_value;
            }
            settings.*field = number;
            return setting_text::read;
          },
          [&](std::vector<int> S::*field) {
            // Entries are gathered aside and moved in at the end, so a bad entry late in the list
            // leaves the old lengths in place.
            std::vector<int> numbers;
            std::string_view rest = value;
            for (;;) {
              const std::size_t comma = rest.find(',');
              int number = 0;
              // Without a further comma, substr takes the whole rest. Blanks around an entry are
              // dropped, so "1, 2" reads as two lengths, while "1,,2" and "1,2," fail on their
              // empty entry.
              if (!read_whole_number(trimmed(rest.substr(0, comma)), number)) {
                return setting_text::not_a_value;
              }
              numbers.push_back(number);
              if (comma == std::string_view::npos) {
                break;
              }
              rest.remove_prefix(comma + 1);
            }
            settings.*field = std::move(numbers);
            return setting_text::read;
          },
      },
      row->value);
}

// Checks the filled settings, so a derived default must fit its range just like a given number.
// The order matters: population, cases, genes and head come first because the later limits are
// computed from them, and a limit computed from a bad value would blame the wrong setting.
std::optional<std::string> settings_problem(const experiment_settings& given) {
  const S s = filled(given);
  if (auto problem = outside("runs", 1, most_runs, s.runs)) {
    return problem;
  }
  if (auto problem = outside("generations", 1, most_generations, s.generations)) {
    return problem;
  }
  if (auto problem = outside("population", 2, most_population, s.population)) {
    return problem;
  }
  if (auto problem = outside("cases", 0, most_cases, s.cases)) {
    return problem;
  }
  if (auto problem = outside("genes", 1, most_genes, s.genes)) {
    return problem;
  }
  if (auto problem = outside("head", 2, most_head_length, s.head)) {
    return problem;
  }
  // Mutation points are drawn 1..positions of the population, and a draw
  // reaches at most 32768.
  const int chromosome_length = s.genes * (2 * s.head + 1);
  // The division rounds down to the largest population that still fits: chromosomes of 27 symbols
  // allow 1213 (32751 positions), since 1214 would need 32778.
  const int most_chromosomes = most_drawn_values / chromosome_length;
  if (s.population > most_chromosomes) {
    return "population: expected at most " + std::to_string(most_chromosomes) +
           " chromosomes of " + std::to_string(chromosome_length) +
           " symbols (genes x (2 x head + 1)), since mutation points are drawn from at most " +
           std::to_string(most_drawn_values) + " positions, got " + std::to_string(s.population);
  }
  const int case_count = s.cases + 1;
  if (auto problem = outside("max_fitness", 1, classic::solved_case_points * case_count,
                             *s.max_fitness, "3 points x (cases + 1)")) {
    return problem;
  }
  if (auto problem = outside("mutation_points", 0, most_events, *s.mutation_points)) {
    return problem;
  }
  if (auto problem = outside("ris_chromosomes", 0, s.population, s.ris_chromosomes,
                             "0..population")) {
    return problem;
  }
  if (auto problem = lengths_problem("ris_lengths", s.ris_lengths, s.head)) {
    return problem;
  }
  if (auto problem = outside("is_chromosomes", 0, s.population, s.is_chromosomes,
                             "0..population")) {
    return problem;
  }
  if (auto problem = lengths_problem("is_lengths", s.is_lengths, s.head)) {
    return problem;
  }
  // Comes before the general range so that the message can give the reason. The derived default is
  // 0 with one gene, so only a number that was set explicitly fails here.
  if (s.genes < 2 && *s.gene_transposition_chromosomes != 0) {
    return "gene_transposition_chromosomes: expected 0 with one gene (no other gene to move to "
           "the front), got " +
           std::to_string(*s.gene_transposition_chromosomes);
  }
  if (auto problem = outside("gene_transposition_chromosomes", 0, s.population,
                             *s.gene_transposition_chromosomes, "0..population")) {
    return problem;
  }
  // The halving rounds down, so a population of 31 allows 15 pairs and leaves one chromosome out.
  if (auto problem = outside("one_point_pairs", 0, s.population / 2, s.one_point_pairs,
                             "0..population / 2: every pair takes two distinct chromosomes")) {
    return problem;
  }
  if (auto problem = outside("gene_recombination_pairs", 0, s.population / 2,
                             *s.gene_recombination_pairs,
                             "0..population / 2: every pair takes two distinct chromosomes")) {
    return problem;
  }
  if (auto problem =
          outside("viable_minimum", 0, s.population, *s.viable_minimum, "0..population")) {
    return problem;
  }
  // Truncating the shares loses less than a slot per chromosome, so a wheel
  // of more slots than chromosomes keeps at least one slot to spin.
  if (auto problem = outside("wheel_size", s.population + 1, most_drawn_values, *s.wheel_size,
                             "population + 1..32768")) {
    return problem;
  }
  if (auto problem = outside("iteration_limit", 1, most_iterations, s.iteration_limit)) {
    return problem;
  }
  return std::nullopt;
}

experiment::experiment() : experiment(experiment_settings{}) {}

// Keeps the settings as given, with empty ones still empty, since is_classic compares them in that
// form. The resolved numbers go into the other members.
experiment::experiment(const experiment_settings& given) : settings(given) {
  // Must come before all that follows: the divisor, the products and the largest length below rely
  // on ranges and on a non-empty list that only this check establishes.
  if (const std::optional<std::string> problem = settings_problem(given)) {
    throw std::invalid_argument(*problem);
  }
  const S s = filled(given);
  runs = s.runs;
  generations = s.generations;
  population = s.population;
  random_cases = s.cases;
  case_count = s.cases + 1;
  genes = s.genes;
  head = s.head;
  // From here sizes build on members assigned just above, which have no initial value, so the
  // order must stay. A head of 4 gives a tail of 5 and a gene of 9; 3 genes make 27 symbols, and
  // 30 chromosomes 810.
  tail = head + 1;
  gene_length = head + tail;
  chromosome_length = genes * gene_length;
  population_length = population * chromosome_length;
  gene_total = population * genes;
  max_fitness = *s.max_fitness;
  mutation_points = *s.mutation_points;
  ris_chromosomes = s.ris_chromosomes;
  ris_lengths = s.ris_lengths;
  is_chromosomes = s.is_chromosomes;
  is_lengths = s.is_lengths;
  gene_transposition_chromosomes = *s.gene_transposition_chromosomes;
  one_point_pairs = s.one_point_pairs;
  gene_recombination_pairs = *s.gene_recombination_pairs;
  viable_minimum = *s.viable_minimum;
  wheel_size = static_cast<double>(*s.wheel_size);
  population_reciprocal = 1.0 / population;
  iteration_limit = s.iteration_limit;
  // The lower bound keeps the draw 1..insertion_last from being empty: a head of 2 or 3 gives 1, a
  // head of 4 gives 2.
  insertion_last = std::max(1, head - 2);
  // Cannot become negative: a chromosome has at least 2 x head + 1 symbols and no length exceeds
  // the head, so at least the value of head remains. With 27 symbols and a longest length of 1 it
  // is 25.
  insertion_source_last =
      chromosome_length - 1 - *std::max_element(is_lengths.begin(), is_lengths.end());
}

const experiment& classic_experiment() {
  // Built on the first call and kept until the program ends, so the returned reference may be
  // stored.
  static const experiment classic;
  return classic;
}

// Fills the stored settings again, because a row points into experiment_settings and not into the
// experiment's own members.
std::string setting_value_text(const experiment& e, const setting_row& row) {
  return value_text(filled(e.settings), row);
}

// Compares resolved values, so derived settings are listed along with their cause: a population of
// 60 alone also reports mutation_points = 120 and wheel_size = 600. An optional set to just its
// classic default is not listed.
std::string differing_settings(const experiment& e) {
  const S mine = filled(e.settings);
  const S classic_values = filled(S{});
  std::string text;
  for (const setting_row& row : rows) {
    const std::string value = value_text(mine, row);
    if (value != value_text(classic_values, row)) {
      text += (text.empty() ? "" : ", ") + std::string(row.name) + " = " + value;
    }
  }
  return text;
}

}  // namespace stackgep
