// The statistics of a study on small hand-made sets of run outcomes.
#include "tools/lab/study_statistics.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace stackgep::lab {
namespace {

// This is a reference, so what classic_experiment() returns has to outlive every test. The tests
// take from it the number of generations (100, numbered 0 to 99), the population and the maximum
// fitness, 30.
const experiment& classic = classic_experiment();

// One entry stands for one run, in any order. A never_succeeded entry is added like the others,
// because it has to count among the runs that P(i) divides by: ten entries with five successes end
// at 0.5, not at 1.
success_tally tally_of(const std::vector<int>& success_generations) {
  success_tally tally(classic.generations);
  for (const int g : success_generations) {
    tally.add_run(g);
  }
  return tally;
}

TEST(study_statistics, a_run_succeeds_at_the_first_generation_that_recorded_the_maximum) {
  struct row {
    const char* shows;
    std::vector<std::pair<int, double>> history;  // generation, recorded best fitness
    int expected;
  };
  // 29 lies one below the classic maximum, so the second row fails if nearly perfect runs are let
  // through. The fourth row would fail if generation 0 were taken for "no success".
  const row rows[] = {
      {"nothing recorded", {}, never_succeeded},
      {"29 is not a success", {{3, 29.0}, {99, 29.0}}, never_succeeded},
      {"the first of several", {{5, 30.0}, {7, 30.0}}, 5},
      {"generation 0", {{0, 30.0}, {1, 12.0}}, 0},
      {"the last generation", {{98, 28.0}, {99, 30.0}}, 99},
  };
  for (const row& r : rows) {
    // Fresh records for each row keep one row's history out of the next. A row writes only the
    // generations it lists; the others stay as clear() leaves them, and the first row shows that
    // this state is no success.
    run_records records(classic);
    records.clear();
    for (const auto& [g, best] : r.history) {
      records.best_fitness_history[static_cast<std::size_t>(g)] = best;
    }
    EXPECT_EQ(success_generation(records, classic), r.expected) << r.shows;
  }
  // A maximum fitness set below the most a chromosome scores is reached by
  // anything at or above it.
  experiment_settings lower;
  // With a maximum of 27, the 26 at generation 4 falls short and the 28 at generation 6 goes past
  // it. A comparison by equality would find no success here at all.
  lower.max_fitness = 27;
  lower.generations = 10;
  const experiment e(lower);
  run_records records(e);
  records.clear();
  records.best_fitness_history[4] = 26.0;
  records.best_fitness_history[6] = 28.0;
  EXPECT_EQ(success_generation(records, e), 6);
}

TEST(study_statistics, cumulative_success_counts_runs_that_succeeded_by_each_generation) {
  // Ten runs: first successes at 0, 2, 2, 5 and 99; five never.
  const generation_curve p =
      cumulative_success(tally_of({0, 2, never_succeeded, 2, 5, never_succeeded, never_succeeded,
                                   99, never_succeeded, never_succeeded}));
  // Each run adds a tenth from its own generation onwards. The two runs at 2 lift the curve from
  // 0.1 to 0.3 in one step, and the run at 99 still counts at the last index. The entries between
  // check that the curve stays flat where nobody succeeds.
  const std::pair<int, double> expected[] = {{0, 0.1}, {1, 0.1},  {2, 0.3},  {4, 0.3},
                                             {5, 0.4}, {50, 0.4}, {98, 0.4}, {99, 0.5}};
  for (const auto& [g, value] : expected) {
    EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(g)], value) << "generation " << g;
  }
  // Starts at 1 because g is unsigned: g - 1 at 0 would wrap round to a huge index.
  for (std::size_t g = 1; g < p.size(); ++g) {
    EXPECT_GE(p[g], p[g - 1]);
  }
  // Without runs there is nothing to divide by, so the curve has to come back as a default one and
  // not as a row of NaN.
  EXPECT_EQ(cumulative_success(success_tally{}), generation_curve{});
}

TEST(study_statistics, runs_required_rounds_up_and_handles_certainty_and_impossibility) {
  struct row {
    double p;
    std::optional<std::int64_t> expected;
  };
  // The count is ln(1 - z) / ln(1 - p) rounded up, with z = 0.99. For p = 0.5 that is ln 0.01 / ln
  // 0.5 = 6.64, so 7. Both ends need their own treatment: p = 0 makes the divisor ln 1 = 0, and p
  // = 1 makes the quotient 0 although one run is still needed. At 0.9 a rounding error in the
  // quotient must not turn 2 into 3.
  const row rows[] = {
      {0.0, std::nullopt},  // never succeeds: no number of runs is enough
      {1.0, 1},
      {0.99, 1},  // exactly z
      {0.9, 2},   // ln 0.01 / ln 0.1 is 2, not a hair above it
      {0.5, 7},   // 6.64
      {0.4, 10},  // 9.02
      {0.1, 44},  // 43.71
      {0.0001, 46050},
  };
  for (const row& r : rows) {
    EXPECT_EQ(runs_required(r.p, effort_confidence), r.expected) << "p = " << r.p;
  }
}

TEST(study_statistics, computational_effort_is_the_minimum_over_generations) {
  struct row {
    const char* shows;
    success_tally tally;
    std::optional<computational_effort> expected;
  };
  // P(1) is 0.9 and needs 2 runs, P(3) is 0.99 and needs 1, so the longer wait is made up for
  // exactly by the fewer runs.
  success_tally tie(classic.generations);  // 90 of 100 runs succeed at 1, 99 by 3
  for (int i = 0; i < 100; ++i) {
    tie.add_run(i < 90 ? 1 : i < 99 ? 3 : never_succeeded);
  }
  // The effort at generation g is population x (g + 1) x runs required; the + 1 is there because
  // generation 0 is evaluated too. A generation with P = 0 has no effort and cannot be the
  // minimum.
  const row rows[] = {
      // P(0) 0.1: 30 x 1 x 44 = 1320; P(2) 0.3: 30 x 3 x 13 = 1170; P(5) 0.4: 30 x 6 x 10.
      {"the minimum lies between the first success and the end",
       tally_of({0, 2, never_succeeded, 2, 5, never_succeeded, never_succeeded, 99, never_succeeded,
                 never_succeeded}),
       computational_effort{1170, 2, 13}},
      {"every run perfect from the start", tally_of({0, 0, 0}), computational_effort{30, 0, 1}},
      // 30 x 2 x 2 = 120 at generation 1 and 30 x 4 x 1 = 120 at generation 3.
      {"a tie goes to the earlier generation", tie, computational_effort{120, 1, 2}},
      {"no success at all", tally_of({never_succeeded, never_succeeded}), std::nullopt},
      {"no runs", success_tally{}, std::nullopt},
  };
  for (const row& r : rows) {
    const std::optional<computational_effort> effort =
        minimum_effort(cumulative_success(r.tally), effort_confidence, classic.population);
    // Both sides have to agree on having a value before the fields are read. After this, testing
    // effort alone also covers r.expected.
    ASSERT_EQ(effort.has_value(), r.expected.has_value()) << r.shows;
    if (effort) {
      EXPECT_EQ(effort->evaluations, r.expected->evaluations) << r.shows;
      EXPECT_EQ(effort->generation, r.expected->generation) << r.shows;
      EXPECT_EQ(effort->runs, r.expected->runs) << r.shows;
    }
  }
}

TEST(study_statistics, wilson_interval_stays_inside_0_and_1_and_covers_the_share) {
  struct row {
    std::int64_t successes;
    std::int64_t trials;
    double low;
    double high;
  };
  // The interval is centred on (k + z²/2) / (n + z²), not on k / n: 54 of 100 gives about 0.5385.
  // For 0 of 10 the upper end is z² / (n + z²) = 3.84 / 13.84 = 0.2775, and 10 of 10 is its mirror
  // image. No trials say nothing about the share, hence the whole range.
  const row rows[] = {
      {54, 100, 0.44264860323368227, 0.6343919169097589},
      {0, 10, 0.0, 0.2775327998628892},
      {10, 10, 0.7224672001371107, 1.0},
      {0, 0, 0.0, 1.0},
  };
  for (const row& r : rows) {
    const proportion_interval interval = wilson_interval(r.successes, r.trials, normal_quantile_95);
    EXPECT_NEAR(interval.low, r.low, 1e-12) << r.successes << " of " << r.trials;
    EXPECT_NEAR(interval.high, r.high, 1e-12) << r.successes << " of " << r.trials;
  }
}

TEST(study_statistics, spread_uses_the_sample_standard_deviation) {
  // The deviations from 0.56 are -0.02, 0.03 and -0.01, and their squares add up to 0.0014.
  // Divided by n - 1 = 2 the root is 0.02646; dividing by n = 3 would give 0.0216.
  const std::vector<double> rates = {0.54, 0.59, 0.55};
  const spread s = spread_of(rates);
  EXPECT_DOUBLE_EQ(s.mean, 0.56);
  EXPECT_NEAR(s.standard_deviation, 0.026457513110645866, 1e-15);
  EXPECT_EQ(s.min, 0.54);
  EXPECT_EQ(s.max, 0.59);

  // With one value n - 1 is 0, so the deviation has to be set to 0 instead of being worked out as
  // 0 / 0.
  const std::vector<double> one = {0.37};
  EXPECT_EQ(spread_of(one).standard_deviation, 0.0);
  EXPECT_EQ(spread_of(one).mean, 0.37);
}

}  // namespace
}  // namespace stackgep::lab
