// An experiment's settings: every constant of the algorithm that a researcher
// may vary, whose defaults are the classic experiment (settings/classic.hpp),
// and the experiment they resolve to, with every size that follows from them.
// The engine reads its sizes and event counts from an `experiment` only, so
// that one program start can run any valid settings.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/classic.hpp"

namespace stackgep {

// What the data layout and the draws allow, whatever the settings.
//
// A ranged draw reaches at most 32768 (random/generator.hpp), so no draw may
// range over more: the mutation points over the population's positions, the
// roulette wheel's slots.
inline constexpr int most_drawn_values = 32768;
// A gene's key packs 3 bits per symbol and 5 bits of length into 64 bits
// (evaluation/outcome_table/gene_keys.hpp): 2 x 9 + 1 = 19 symbols at most.
inline constexpr int most_head_length = 9;
inline constexpr int most_gene_length = 2 * most_head_length + 1;
// Lengths of transposons are chosen from a list by one draw 1..entries.
inline constexpr int most_transposon_lengths = 10;
inline constexpr int most_cases = 999;
inline constexpr int most_genes = 20;
inline constexpr int most_population = 10000;

// The settings as a researcher gives them. A setting whose default follows
// from others is empty until it is set; `experiment` fills it in.
struct experiment_settings {
  int runs = classic::run_count;
  int generations = classic::generation_count;
  int population = classic::population_size;
  // Random fitness cases per generation; the empty stack is always added.
  int cases = classic::random_case_count;
  int genes = classic::gene_count;
  int head = classic::head_length;
  std::optional<int> max_fitness;
  std::optional<int> mutation_points;
  int ris_chromosomes = classic::transposed_chromosomes;
  std::vector<int> ris_lengths{classic::root_transposon_lengths.begin(),
                               classic::root_transposon_lengths.end()};
  int is_chromosomes = classic::transposed_chromosomes;
  std::vector<int> is_lengths{classic::insertion_transposon_lengths.begin(),
                              classic::insertion_transposon_lengths.end()};
  std::optional<int> gene_transposition_chromosomes;
  int one_point_pairs = classic::one_point_pairs;
  std::optional<int> gene_recombination_pairs;
  std::optional<int> viable_minimum;
  std::optional<int> wheel_size;
  int iteration_limit = classic::du_iteration_limit;

  friend bool operator==(const experiment_settings&, const experiment_settings&) = default;
};

// Every setting by name, with what it means, the values it accepts and how
// its default follows from the others; the order is that of the settings
// file (`stackgep-lab settings`).
struct setting_row {
  using field = std::variant<int experiment_settings::*, std::optional<int> experiment_settings::*,
                             std::vector<int> experiment_settings::*>;
  std::string_view name;
  field value;
  std::string_view meaning;
  std::string_view accepts;
  std::string_view follows;  // empty for a setting with a fixed default
};

[[nodiscard]] std::span<const setting_row> setting_rows() noexcept;

// The row of a setting, null for a name that is none.
[[nodiscard]] const setting_row* find_setting(std::string_view name) noexcept;

// Reading one setting's value from text: a whole number, or for a list of
// lengths whole numbers separated by commas. Only the form is checked here;
// the values are checked with all the others by settings_problem.
enum class setting_text { read, unknown_name, not_a_value };
setting_text set_setting(experiment_settings& settings, std::string_view name,
                         std::string_view value);

// The settings that cannot run: one line naming the first setting at fault
// and what it accepts, or nothing when an experiment can be made of them.
[[nodiscard]] std::optional<std::string> settings_problem(const experiment_settings& settings);

// The experiment that a program start runs: the settings with every default
// filled in and every size that follows from them. Each value that follows
// from others is derived here, once.
struct experiment {
  // The classic experiment.
  experiment();
  // Throws std::invalid_argument with settings_problem's line when the
  // settings cannot run.
  explicit experiment(const experiment_settings& given);

  experiment_settings settings;  // as given

  int runs;
  int generations;
  int population;
  int random_cases;
  // The random cases and, last, the empty stack.
  int case_count;
  int genes;
  int head;
  // Room for every terminal a head of functions of at most two arguments can
  // ask for: head x (2 - 1) + 1. chromosome/alphabet.hpp checks the
  // alphabet's largest arity against it.
  int tail;
  int gene_length;
  int chromosome_length;
  int population_length;
  int gene_total;
  // The fitness a generation's best must reach for its run to succeed.
  int max_fitness;
  int mutation_points;
  int ris_chromosomes;
  std::vector<int> ris_lengths;
  int is_chromosomes;
  std::vector<int> is_lengths;
  int gene_transposition_chromosomes;
  int one_point_pairs;
  int gene_recombination_pairs;
  int viable_minimum;
  // The roulette wheel's nominal number of slots.
  double wheel_size;
  // The average fitness multiplies by this stored reciprocal instead of
  // dividing by the population size; the two can differ in the last bit, and
  // the wheel reads those bits. 1.0 / 30 is the classic constant.
  double population_reciprocal;
  // A do-until loop that has not ended after this many iterations fails.
  int iteration_limit;
  // Root insertion and insertion put their transposon at gene positions
  // 1..insertion_last (1..2 in a head of 4): neither the root nor the head's
  // last position takes one.
  int insertion_last;
  // Insertion takes its transposon from chromosome positions 0..this, so that
  // the longest one ends before the chromosome's last position (0..25 in the
  // classic 27).
  int insertion_source_last;

  [[nodiscard]] bool is_classic() const noexcept { return settings == experiment_settings{}; }

  // Position p of gene j of chromosome i in the population's codes and
  // symbols.
  [[nodiscard]] int population_index(int chromosome, int gene, int position) const noexcept {
    return chromosome * chromosome_length + gene * gene_length + position;
  }

  // Gene j of chromosome i among all the genes of the population; a
  // chromosome's genes are consecutive.
  [[nodiscard]] int gene_index(int chromosome, int gene) const noexcept {
    return chromosome * genes + gene;
  }
};

// The classic experiment, made once.
[[nodiscard]] const experiment& classic_experiment();

// The value of a setting in the resolved experiment, as the settings file
// writes it ("1,1,1" for a list).
[[nodiscard]] std::string setting_value_text(const experiment& e, const setting_row& row);

// "name = value" for every setting whose value in `e` differs from the
// classic one, in the order of the rows, joined by ", "; empty for the
// classic experiment.
[[nodiscard]] std::string differing_settings(const experiment& e);

}  // namespace stackgep
