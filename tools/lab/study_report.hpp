// What a study tells: the spread of the success rates, the confidence
// interval, the cumulative probability of success, the computational effort
// and the fitness curves, as console text, CSV and JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tools/lab/generator_cycle.hpp"
#include "tools/lab/seed_list.hpp"
#include "tools/lab/study.hpp"

namespace stackgep::lab {

struct study_result {
  experiment setup;
  evaluation_mode mode = evaluation_mode::tabled;
  seed_list seeds;
  std::vector<std::uint32_t> start_seeds;
  std::vector<double> success_rates;  // per program start, as its report writes it
  std::int64_t runs = 0;
  std::int64_t successful_runs = 0;
  spread rates;
  proportion_interval success_interval;  // 95% Wilson interval of the per-run probability
  generation_curve success_probability;  // P(i)
  // The 95% Wilson interval of P(i) at each generation.
  generation_curve success_low;
  generation_curve success_high;
  // Runs whose first perfect chromosome is general, and the per-run
  // probability of that with its 95% Wilson interval.
  std::int64_t general_runs = 0;
  proportion_interval general_interval;
  // The share of the successful runs whose first perfect chromosome is
  // general, with its interval over the successful runs; NaN without any.
  double general_share = 0.0;
  proportion_interval general_share_interval;
  // The fraction of all runs whose success generation is i or earlier and
  // whose first perfect chromosome is general, with its interval at each i.
  generation_curve general_success_probability;
  generation_curve general_success_low;
  generation_curve general_success_high;
  std::optional<computational_effort> effort;
  std::vector<std::int64_t> runs_reached;
  // Means over the runs that reached the generation; NaN where none did.
  generation_curve mean_best_fitness;
  generation_curve mean_average_fitness;
  // How far the starts draw from the same stretches of the generator's cycle.
  overlap_count overlap;
};

[[nodiscard]] study_result summarize_study(const seed_list& seeds, const study_totals& totals,
                                           const experiment& e, evaluation_mode mode);
// The stretches of the cycle the starts of `totals` drew from.
[[nodiscard]] std::vector<cycle_stretch> stretches_of(const study_totals& totals);

// "3 of 190 pairs of program starts draw from overlapping stretches of the
// generator's cycle (...)".
[[nodiscard]] std::string overlap_text(const overlap_count& overlap);
[[nodiscard]] nlohmann::ordered_json overlap_json(const overlap_count& overlap);

// The settings that every result shares and that differ from the classic
// ones, "name = value" joined by ", "; "classic" when there are none.
[[nodiscard]] std::string shared_settings(std::span<const study_result> results);

// The console report.
[[nodiscard]] std::string study_text(const study_result& result);

// Two comment lines ("#", the seeds and the evaluation, then the settings),
// then one table of series,x,value rows: success_rate by seed, then the
// generation curves by generation.
void write_study_csv(const study_result& result, std::ostream& csv);

// The summary figures, the starts and the generation curves as one object.
[[nodiscard]] nlohmann::ordered_json study_json_object(const study_result& result);

// That object as text, ended by a line feed.
[[nodiscard]] std::string study_json(const study_result& result);

}  // namespace stackgep::lab
