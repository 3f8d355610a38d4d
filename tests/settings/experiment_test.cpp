// Experiment settings: the classic defaults, the values that follow from
// others, reading settings from text, and the settings that cannot run.
#include "settings/experiment.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace stackgep {
namespace {

TEST(experiment, the_default_is_the_classic_experiment_with_its_sizes) {
  const experiment e;
  EXPECT_TRUE(e.is_classic());
  struct row {
    const char* name;
    int value;
    int classic;
  };
  // Most sizes follow from a few settings: a gene has 2 x 4 + 1 = 9 symbols, a chromosome 3 x 9 =
  // 27 and the population 30 x 27 = 810. The highest fitness is 3 x (9 + 1) = 30, with the empty
  // stack counted as a case.
  const std::vector<row> rows = {
      {"runs", e.runs, 100},
      {"generations", e.generations, 100},
      {"population", e.population, 30},
      {"random cases", e.random_cases, 9},
      {"cases with the empty stack", e.case_count, 10},
      {"genes", e.genes, 3},
      {"head", e.head, 4},
      {"tail", e.tail, 5},
      {"gene length", e.gene_length, 9},
      {"chromosome length", e.chromosome_length, 27},
      {"population length", e.population_length, 810},
      {"genes of the population", e.gene_total, 90},
      {"maximum fitness", e.max_fitness, 30},
      {"mutation points", e.mutation_points, 60},
      {"root insertion chromosomes", e.ris_chromosomes, 3},
      {"insertion chromosomes", e.is_chromosomes, 3},
      {"gene transposition chromosomes", e.gene_transposition_chromosomes, 3},
      {"one-point pairs", e.one_point_pairs, 1},
      {"gene recombination pairs", e.gene_recombination_pairs, 10},
      {"viable minimum", e.viable_minimum, 15},
      {"iteration limit", e.iteration_limit, 20},
      {"last insertion position", e.insertion_last, 2},
      {"last insertion source", e.insertion_source_last, 25},
  };
  for (const row& r : rows) {
    EXPECT_EQ(r.value, r.classic) << r.name;
  }
  EXPECT_EQ(e.ris_lengths, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(e.is_lengths, (std::vector<int>{1, 1, 1}));
  // The very doubles of the classic program.
  EXPECT_EQ(e.wheel_size, 300.0);
  // Compared exactly: 1/30 has no finite binary form, so the stored value must come from the same
  // double division.
  EXPECT_EQ(e.population_reciprocal, 1.0 / 30);
  EXPECT_EQ(differing_settings(e), "");
  // Chromosome, gene and position all count from zero, which makes this symbol 66.
  EXPECT_EQ(e.population_index(2, 1, 3), 2 * 27 + 9 + 3);
}

TEST(experiment, defaults_that_follow_from_others_follow_them_unless_set) {
  experiment_settings settings;
  settings.population = 50;
  settings.cases = 19;
  settings.genes = 1;
  const experiment e(settings);
  // Population 50 gives 2 x 50 = 100 mutation points, 50 / 3 = 16 recombination pairs with the
  // fraction dropped, a viable minimum of 50 / 2 = 25 and a wheel of 10 x 50 = 500. The 19 cases
  // and the empty stack make 20, worth 3 points each.
  EXPECT_EQ(e.mutation_points, 100);
  EXPECT_EQ(e.gene_recombination_pairs, 16);
  EXPECT_EQ(e.viable_minimum, 25);
  EXPECT_EQ(e.wheel_size, 500.0);
  EXPECT_EQ(e.max_fitness, 60);
  EXPECT_EQ(e.case_count, 20);
  EXPECT_EQ(e.gene_transposition_chromosomes, 0) << "one gene has none to move";
  EXPECT_EQ(e.population_reciprocal, 1.0 / 50);
  EXPECT_FALSE(e.is_classic());

  // Population and cases keep their changed values, so these four replace the derived 100, 25, 500
  // and 60.
  settings.mutation_points = 7;
  settings.viable_minimum = 3;
  settings.wheel_size = 1000;
  settings.max_fitness = 50;
  const experiment set(settings);
  EXPECT_EQ(set.mutation_points, 7);
  EXPECT_EQ(set.viable_minimum, 3);
  EXPECT_EQ(set.wheel_size, 1000.0);
  EXPECT_EQ(set.max_fitness, 50);

  // The wheel follows the population only as far as a spin can reach.
  experiment_settings large;
  large.population = 4000;
  // One gene with head 2 has 5 symbols, so 4000 chromosomes take 20000 positions and stay within
  // the 32768 allowed. With the default 27 symbols this population would be refused before the
  // wheel could be checked.
  large.genes = 1;
  large.head = 2;
  // Ten times the population would be 40000, which is cut to 32768.
  EXPECT_EQ(experiment(large).wheel_size, 32768.0);
}

TEST(experiment, the_differing_settings_name_every_value_that_is_not_classic) {
  experiment_settings settings;
  settings.population = 50;
  settings.generations = 200;
  // Values derived from the population are listed too, though they were never set. The order is
  // that of the settings, not of the assignments: generations comes first although it was assigned
  // second.
  EXPECT_EQ(differing_settings(experiment(settings)),
            "generations = 200, population = 50, mutation_points = 100, "
            "gene_recombination_pairs = 16, viable_minimum = 25, wheel_size = 500");
  // Starts again from the defaults, so the earlier population and generations do not appear in the
  // next text.
  settings = {};
  settings.ris_lengths = {1, 2};
  settings.mutation_points = 60;  // set, but classic
  EXPECT_EQ(differing_settings(experiment(settings)), "ris_lengths = 1,2");
}

TEST(experiment, settings_are_read_from_text_by_name) {
  experiment_settings settings;
  EXPECT_EQ(set_setting(settings, "population", "50"), setting_text::read);
  // Spaces around a number and a leading plus sign are accepted.
  EXPECT_EQ(set_setting(settings, "mutation_points", " +12 "), setting_text::read);
  EXPECT_EQ(set_setting(settings, "is_lengths", "1, 2,3"), setting_text::read);
  // Reading checks only the form of the text. Whether the number is in range is decided later by
  // settings_problem, because some limits depend on other settings.
  EXPECT_EQ(set_setting(settings, "head", "-1"), setting_text::read);
  EXPECT_EQ(settings.population, 50);
  EXPECT_EQ(settings.mutation_points, 12);
  EXPECT_EQ(settings.is_lengths, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(settings.head, -1) << "read, and refused by the range check";

  struct row {
    const char* name;
    const char* value;
    setting_text expected;
  };
  // Text counts as a value only if the whole of it is one: a trailing letter, an exponent or an
  // empty list element spoils it. A number too large for an int is reported the same way instead
  // of wrapping.
  const std::vector<row> wrong = {
      {"populations", "50", setting_text::unknown_name},
      {"", "50", setting_text::unknown_name},
      {"population", "", setting_text::not_a_value},
      {"population", "5o", setting_text::not_a_value},
      {"population", "1e3", setting_text::not_a_value},
      {"population", "99999999999", setting_text::not_a_value},
      {"ris_lengths", "1,,1", setting_text::not_a_value},
      {"ris_lengths", "1,1,", setting_text::not_a_value},
  };
  for (const row& r : wrong) {
    experiment_settings untouched;
    EXPECT_EQ(set_setting(untouched, r.name, r.value), r.expected) << r.name << "=" << r.value;
    // A failed read must change nothing, not even a list whose first elements were readable.
    EXPECT_EQ(untouched, experiment_settings{}) << r.name << "=" << r.value;
  }
}

TEST(experiment, every_setting_has_a_row_whose_text_reads_back) {
  experiment_settings settings;
  settings.population = 60;
  settings.ris_lengths = {2, 1};
  const experiment e(settings);
  experiment_settings read;
  for (const setting_row& row : setting_rows()) {
    // Compares addresses, so the lookup must return the row in the table itself and not a copy.
    // Two rows of the same name would fail here, since one lookup cannot return both.
    EXPECT_EQ(find_setting(row.name), &row);
    EXPECT_FALSE(row.meaning.empty() || row.accepts.empty()) << row.name;
    // The text holds the value in use, derived or set, so `read` ends up with each setting given
    // explicitly. The check stops the test on failure because a skipped row would make the
    // comparison below meaningless.
    ASSERT_EQ(set_setting(read, row.name, setting_value_text(e, row)), setting_text::read)
        << row.name;
  }
  // Every derived value read back as set gives the same experiment.
  const experiment again(read);
  EXPECT_EQ(differing_settings(again), differing_settings(e));
  // The comparison above only shows that both experiments agree; this pins one derived value to
  // its number, 2 x 60.
  EXPECT_EQ(again.mutation_points, 120);
}

TEST(experiment, settings_that_cannot_run_are_refused_with_one_line_naming_the_setting) {
  struct row {
    const char* setting;
    const char* value;
    const char* message;
  };
  // Each row changes one setting of the defaults, so the limits in the messages come from
  // population 30, head 4 and 9 cases. For the population limit, 1213 x 27 = 32751 still fits into
  // 32768 positions and 1214 x 27 = 32778 does not.
  const std::vector<row> rows = {
      {"runs", "0", "runs: expected 1..1000000, got 0"},
      {"generations", "100001", "generations: expected 1..100000, got 100001"},
      {"population", "1", "population: expected 2..10000, got 1"},
      {"population", "1214",
       "population: expected at most 1213 chromosomes of 27 symbols (genes x (2 x head + 1)), "
       "since mutation points are drawn from at most 32768 positions, got 1214"},
      {"cases", "-1", "cases: expected 0..999, got -1"},
      {"genes", "21", "genes: expected 1..20, got 21"},
      {"head", "1", "head: expected 2..9, got 1"},
      {"head", "10", "head: expected 2..9, got 10"},
      {"max_fitness", "31", "max_fitness: expected 1..30 (3 points x (cases + 1)), got 31"},
      {"mutation_points", "-5", "mutation_points: expected 0..1000000, got -5"},
      {"ris_chromosomes", "31", "ris_chromosomes: expected 0..30 (0..population), got 31"},
      {"ris_lengths", "1,5", "ris_lengths: expected 1..4 (each length 1..head), got 5"},
      {"is_lengths", "1,1,1,1,1,1,1,1,1,1,1",
       "is_lengths: expected 1 to 10 lengths, got 11"},
      {"is_chromosomes", "-1", "is_chromosomes: expected 0..30 (0..population), got -1"},
      {"gene_transposition_chromosomes", "40",
       "gene_transposition_chromosomes: expected 0..30 (0..population), got 40"},
      {"one_point_pairs", "16",
       "one_point_pairs: expected 0..15 (0..population / 2: every pair takes two distinct "
       "chromosomes), got 16"},
      {"gene_recombination_pairs", "16",
       "gene_recombination_pairs: expected 0..15 (0..population / 2: every pair takes two "
       "distinct chromosomes), got 16"},
      {"viable_minimum", "31", "viable_minimum: expected 0..30 (0..population), got 31"},
      {"wheel_size", "30", "wheel_size: expected 31..32768 (population + 1..32768), got 30"},
      {"iteration_limit", "0", "iteration_limit: expected 1..100000, got 0"},
  };
  for (const row& r : rows) {
    experiment_settings settings;
    // The text itself must be readable, so that the refusal checked next comes from the range and
    // not from the form.
    ASSERT_EQ(set_setting(settings, r.setting, r.value), setting_text::read) << r.setting;
    // The substitute text turns a wrongly accepted setting into a readable mismatch instead of an
    // access to an empty optional.
    EXPECT_EQ(settings_problem(settings).value_or("(none)"), r.message);
    // The constructor must refuse the same settings, so an experiment cannot be built by skipping
    // settings_problem.
    EXPECT_THROW(experiment{settings}, std::invalid_argument) << r.setting;
  }

  // A combination: a single gene with gene transposition asked for.
  experiment_settings one_gene;
  one_gene.genes = 1;
  // Asking for 3 is what gets refused: left unset, the number becomes 0 with one gene, as the test
  // of the derived defaults shows.
  one_gene.gene_transposition_chromosomes = 3;
  EXPECT_EQ(settings_problem(one_gene).value_or("(none)"),
            "gene_transposition_chromosomes: expected 0 with one gene (no other gene to move to "
            "the front), got 3");
  // A smaller population takes smaller defaults along, so it runs as it is.
  experiment_settings small;
  // The classic numbers would not fit ten chromosomes: a viable minimum of 15 exceeds 10, and 10
  // recombination pairs exceed the limit of 10 / 2 = 5. Both are derived from the population when
  // left unset.
  small.population = 10;
  EXPECT_EQ(settings_problem(small), std::nullopt);
}

}  // namespace
}  // namespace stackgep
