/*
 * Condenses the totals of a study into a study_result and writes that as text, CSV or JSON.
 * summarize_study does the statistics once: rates per start, Wilson intervals over the pooled
 * runs, curves per generation, effort and the overlap of the random draws. The writers take their
 * figures from the result, so the three forms agree, but they differ where there is no data. A
 * mean without runs is NaN in the result; the CSV leaves its row out and the JSON has null.
 */
#include "tools/lab/study_report.hpp"

#include <cmath>
#include <iomanip>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/lab/replay.hpp"
#include "tools/lab/settings_file.hpp"

namespace stackgep::lab {

namespace {

// The table heading in study_text gives the column number one digit, so more than 10 columns would
// put it out of line.
constexpr int curve_columns = 10;

std::string fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

double mean_or_nan(double sum, std::int64_t count) noexcept {
  // NaN keeps "no runs" apart from a true mean of 0; the writers test for it.
  return count > 0 ? sum / static_cast<double>(count) : std::numeric_limits<double>::quiet_NaN();
}

// Every setting as "name = value", joined by ", ".
std::string every_setting_text(const experiment& e) {
  std::string text;
  for (const setting_row& row : setting_rows()) {
    text += (text.empty() ? "" : ", ") + std::string(row.name) + " = " + setting_value_text(e, row);
  }
  return text;
}

// A JSON number, or null where a mean has no runs behind it.
nlohmann::ordered_json number_or_null(double value) {
  // JSON has no NaN, so the missing mean becomes an explicit null.
  return std::isnan(value) ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(value);
}

// The 95% Wilson bounds of P(i) at every generation i: the runs that
// succeeded by then, out of the study's `runs`.
void cumulative_bands(const success_tally& tally, std::int64_t runs, generation_curve& low,
                      generation_curve& high) {
  low.resize(tally.first_successes.size());
  high.resize(tally.first_successes.size());
  // A running sum over the same denominator at every generation. First successes of 2, 0 and 3 in
  // 10 runs give bands around 2/10, 2/10 and 5/10.
  std::int64_t succeeded_by_then = 0;
  for (std::size_t g = 0; g < tally.first_successes.size(); ++g) {
    succeeded_by_then += tally.first_successes[g];
    const proportion_interval band = wilson_interval(succeeded_by_then, runs, normal_quantile_95);
    low[g] = band.low;
    high[g] = band.high;
  }
}

}  // namespace

study_result summarize_study(const seed_list& seeds, const study_totals& totals,
                             const experiment& e, evaluation_mode mode) {
  study_result result;
  result.setup = e;
  result.mode = mode;
  result.seeds = seeds;
  // The seeds in the order the starts were added, parallel to success_rates; result.seeds is the
  // list the study was given.
  result.start_seeds = totals.seeds;
  for (const int count : totals.success_counts) {
    result.success_rates.push_back(success_rate(count, e));
    // Successes are pooled over the starts here, while success_rates keeps one value per start for
    // the spread.
    result.successful_runs += count;
  }
  result.runs = totals.tally.runs;
  result.rates = spread_of(result.success_rates);
  // The interval treats the pooled runs as the trials, not the program starts.
  result.success_interval =
      wilson_interval(result.successful_runs, result.runs, normal_quantile_95);
  result.success_probability = cumulative_success(totals.tally);
  cumulative_bands(totals.tally, result.runs, result.success_low, result.success_high);
  result.general_runs = totals.general_tally.successful_runs();
  // Two questions with two denominators. With 100 runs, 40 successful and 10 of them general,
  // general_interval is about 10 of 100, while general_share is 10 / 40 = 0.25 with its own
  // interval.
  result.general_interval = wilson_interval(result.general_runs, result.runs, normal_quantile_95);
  result.general_share =
      mean_or_nan(static_cast<double>(result.general_runs), result.successful_runs);
  result.general_share_interval =
      wilson_interval(result.general_runs, result.successful_runs, normal_quantile_95);
  result.general_success_probability = cumulative_success(totals.general_tally);
  // Divided by all runs, as the success bands are, so the two curves can be compared generation by
  // generation.
  cumulative_bands(totals.general_tally, result.runs, result.general_success_low,
                   result.general_success_high);
  // Effort rests on plain success; whether the chromosomes are general does not enter it.
  result.effort = minimum_effort(result.success_probability, effort_confidence, e.population);
  result.runs_reached = totals.generations.runs_reached;
  result.mean_best_fitness.resize(result.runs_reached.size());
  result.mean_average_fitness.resize(result.runs_reached.size());
  // The mean is over the runs that reached the generation, not over all runs. If 4 of 10 runs
  // reached generation 30 and their best fitness sums to 32, the mean is 8 and not 3.2.
  for (std::size_t g = 0; g < result.runs_reached.size(); ++g) {
    result.mean_best_fitness[g] =
        mean_or_nan(totals.generations.best_fitness_sum[g], result.runs_reached[g]);
    result.mean_average_fitness[g] =
        mean_or_nan(totals.generations.average_fitness_sum[g], result.runs_reached[g]);
  }
  const std::vector<cycle_stretch> stretches = stretches_of(totals);
  result.overlap = count_overlaps(stretches);
  return result;
}

std::vector<cycle_stretch> stretches_of(const study_totals& totals) {
  std::vector<cycle_stretch> stretches;
  stretches.reserve(totals.seeds.size());
  for (std::size_t s = 0; s < totals.seeds.size(); ++s) {
    // Where a start begins on the generator's cycle and how many states it passes.
    // study_totals::add appends a seed and its draws together, so the same s fits both.
    stretches.push_back({totals.seeds[s], totals.draws[s]});
  }
  return stretches;
}

std::string overlap_text(const overlap_count& overlap) {
  std::ostringstream text;
  text << overlap.overlapping_pairs << " of " << overlap.pairs
       << " pairs of program starts draw from overlapping stretches of the generator's cycle of "
       << cycle_length << " states";
  // The remaining parts appear only when they have something to say, so a study without overlaps
  // gives a short sentence.
  if (overlap.same_seed_pairs > 0) {
    text << ", " << overlap.same_seed_pairs << " of them from the same seed";
  }
  if (overlap.starts > 0) {
    text << " (a start makes " << overlap.fewest_draws;
    // One number when the starts made equally many draws, otherwise a range such as "500 to 700".
    if (overlap.most_draws != overlap.fewest_draws) {
      text << " to " << overlap.most_draws;
    }
    text << " draws)";
  }
  if (overlap.overlapping_pairs > 0) {
    text << "; the overlapping pairs share " << overlap.shared_draws << " draws in all";
  }
  return text.str();
}

nlohmann::ordered_json overlap_json(const overlap_count& overlap) {
  // Unlike the text, the object has the same keys whatever the counts are, so a reader need not
  // test for them.
  return {{"program_starts", overlap.starts},
          {"pairs", overlap.pairs},
          {"overlapping_pairs", overlap.overlapping_pairs},
          {"same_seed_pairs", overlap.same_seed_pairs},
          {"shared_draws", overlap.shared_draws},
          {"fewest_draws", overlap.fewest_draws},
          {"most_draws", overlap.most_draws}};
}

std::string shared_settings(std::span<const study_result> results) {
  std::string shared;
  for (const setting_row& row : setting_rows()) {
    // The first result sets the value to compare with, so the span must not be empty.
    const std::string value = setting_value_text(results[0].setup, row);
    // Starts as false for a value equal to the classic one, which keeps such a setting out even
    // when the results agree on it.
    bool same = value != setting_value_text(classic_experiment(), row);
    for (const study_result& result : results) {
      same = same && setting_value_text(result.setup, row) == value;
    }
    if (same) {
      if (!shared.empty()) {
        shared += ", ";
      }
      shared += std::string(row.name) + " = " + value;
    }
  }
  // Reached when no setting is both shared and different from the classic value; the results may
  // still differ from one another.
  return shared.empty() ? "classic" : shared;
}

std::string study_text(const study_result& result) {
  std::ostringstream text;
  text << "program starts: " << result.success_rates.size() << " (" << result.seeds.description()
       << "), " << result.runs << " runs\n";
  text << "settings: " << settings_summary(result.setup) << " (" << evaluation_name(result.mode)
       << " evaluation)\n";
  text << "success rate per program start: mean " << fixed(result.rates.mean, 4)
       << ", standard deviation " << fixed(result.rates.standard_deviation, 4) << ", min "
       << fixed(result.rates.min, 2) << ", max " << fixed(result.rates.max, 2) << "\n";
  // Without runs the text shows 0, where study_json_object writes null.
  const double share = result.runs > 0 ? static_cast<double>(result.successful_runs) /
                                             static_cast<double>(result.runs)
                                       : 0.0;
  text << "per-run success probability: " << fixed(share, 4) << " (" << result.successful_runs
       << " of " << result.runs << " runs), 95% confidence interval "
       << fixed(result.success_interval.low, 4) << " to " << fixed(result.success_interval.high, 4)
       << " (Wilson)\n";
  const double general_share_of_runs =
      result.runs > 0 ? static_cast<double>(result.general_runs) / static_cast<double>(result.runs)
                      : 0.0;
  text << "per-run general-success probability: " << fixed(general_share_of_runs, 4) << " ("
       << result.general_runs << " of " << result.runs
       << " runs succeeded with a first perfect chromosome that is general), 95% confidence "
          "interval "
       << fixed(result.general_interval.low, 4) << " to " << fixed(result.general_interval.high, 4)
       << " (Wilson)\n";
  text << "general first perfect chromosomes among the successful runs: ";
  // general_share is NaN when nothing succeeded, so words take its place.
  if (result.successful_runs > 0) {
    text << fixed(result.general_share, 4) << " (" << result.general_runs << " of "
         << result.successful_runs << "), 95% confidence interval "
         << fixed(result.general_share_interval.low, 4) << " to "
         << fixed(result.general_share_interval.high, 4) << " (Wilson)\n";
  } else {
    text << "none, no run succeeded\n";
  }
  text << "cumulative probability of success P(i) by generation i = row + column:\n";
  // Five spaces, the width of the row label below: four for the number and one after it.
  text << "     ";
  for (int column = 0; column < curve_columns; ++column) {
    // Seven characters, as wide as a cell below: a space and a probability such as 0.1234.
    text << "  +" << column << "   ";
  }
  text << "\n";
  const int generations = static_cast<int>(result.success_probability.size());
  // Row label plus column number is the generation: row 20 under +3 is generation 23.
  for (int row = 0; row < generations; row += curve_columns) {
    text << std::setw(4) << row << " ";
    // The second test ends the last row early when the number of generations is not a multiple of
    // curve_columns.
    for (int column = 0; column < curve_columns && row + column < generations; ++column) {
      text << " " << fixed(result.success_probability[static_cast<std::size_t>(row + column)], 4);
    }
    text << "\n";
  }
  text << "computational effort (z = " << effort_confidence << "): ";
  if (result.effort) {
    // Generations count from 0, so reaching generation 9 takes 10 of them. With a population of 30
    // and 12 runs the bracket reads 30 x 10 x 12 runs.
    text << result.effort->evaluations << " chromosome evaluations at generation "
         << result.effort->generation << " (" << result.setup.population << " x "
         << result.effort->generation + 1 << " x " << result.effort->runs << " runs)\n";
  } else {
    text << "none, no run succeeded\n";
  }
  text << "independence: " << overlap_text(result.overlap) << "\n";
  return text.str();
}

void write_study_csv(const study_result& result, std::ostream& csv) {
  // The two lines starting with # come before the column names, so a reader of the table has to
  // skip them.
  csv << "# stackgep-lab study: " << result.seeds.description() << ", "
      << evaluation_name(result.mode) << " evaluation\n";
  csv << "# settings: " << every_setting_text(result.setup) << "\n";
  csv << "series,x,value\n";
  for (std::size_t s = 0; s < result.success_rates.size(); ++s) {
    // x is the start's seed in this series and a generation in the others. A seed listed twice
    // gives two rows with the same x.
    csv << "success_rate," << result.start_seeds[s] << ',' << exact_number(result.success_rates[s])
        << '\n';
  }
  auto curve = [&csv](const char* series, int g, double value) {
    // A missing value has no row at all, so a series may have gaps in x.
    if (!std::isnan(value)) {
      csv << series << ',' << g << ',' << exact_number(value) << '\n';
    }
  };
  const int population = result.setup.population;
  // The other curves are read with the same index, so they must be at least as long as
  // runs_reached.
  for (int g = 0; g < static_cast<int>(result.runs_reached.size()); ++g) {
    const auto at = static_cast<std::size_t>(g);
    curve("runs_reached", g, static_cast<double>(result.runs_reached[at]));
    curve("success_probability", g, result.success_probability[at]);
    curve("success_low", g, result.success_low[at]);
    curve("success_high", g, result.success_high[at]);
    curve("general_success_probability", g, result.general_success_probability[at]);
    curve("general_success_low", g, result.general_success_low[at]);
    curve("general_success_high", g, result.general_success_high[at]);
    // Where runs_required gives no number, both the runs_required and the effort row are left out
    // for that generation.
    if (const auto runs = runs_required(result.success_probability[at], effort_confidence)) {
      curve("runs_required", g, static_cast<double>(*runs));
      curve("effort", g, static_cast<double>(evaluations_until(g, *runs, population)));
    }
    curve("mean_best_fitness", g, result.mean_best_fitness[at]);
    curve("mean_average_fitness", g, result.mean_average_fitness[at]);
  }
}

std::string study_json(const study_result& result) {
  // Indented by two spaces and closed with a line break, so it can be written to a file as it is.
  return study_json_object(result).dump(2) + "\n";
}

nlohmann::ordered_json study_json_object(const study_result& result) {
  using json = nlohmann::ordered_json;
  // The keys come out in the order they are set here, because the type keeps the order of
  // insertion.
  json out;
  out["seeds"] = result.seeds.text();
  out["settings"] = settings_json(result.setup);
  out["evaluation"] = evaluation_name(result.mode);
  out["program_starts"] = result.success_rates.size();
  out["runs"] = result.runs;
  out["successful_runs"] = result.successful_runs;
  out["success_rate"] = {{"mean", result.rates.mean},
                         {"standard_deviation", result.rates.standard_deviation},
                         {"min", result.rates.min},
                         {"max", result.rates.max}};
  // Both branches are wrapped in json because the conditional operator needs one common type. Null
  // says that there were no runs, which a 0 would hide.
  out["success_probability"] =
      result.runs > 0
          ? json(static_cast<double>(result.successful_runs) / static_cast<double>(result.runs))
          : json(nullptr);
  // The confidence is written out by hand here and in the two intervals below. It has to change
  // together with normal_quantile_95, which summarize_study uses for the bounds.
  out["success_probability_interval"] = {{"method", "Wilson"},
                                         {"confidence", 0.95},
                                         {"low", result.success_interval.low},
                                         {"high", result.success_interval.high}};
  out["general_successful_runs"] = result.general_runs;
  out["general_success_probability_interval"] = {{"method", "Wilson"},
                                                 {"confidence", 0.95},
                                                 {"low", result.general_interval.low},
                                                 {"high", result.general_interval.high}};
  // The value is null when no run succeeded, as it has successful runs for its denominator.
  out["general_share_of_successful_runs"] = {{"value", number_or_null(result.general_share)},
                                             {"method", "Wilson"},
                                             {"confidence", 0.95},
                                             {"low", result.general_share_interval.low},
                                             {"high", result.general_share_interval.high}};
  if (result.effort) {
    out["computational_effort"] = {{"z", effort_confidence},
                                   {"evaluations", result.effort->evaluations},
                                   {"generation", result.effort->generation},
                                   {"runs_required", result.effort->runs}};
  } else {
    // The key stays with a null, so a study without success can be told from output that lacks the
    // entry.
    out["computational_effort"] = nullptr;
  }
  out["independence"] = overlap_json(result.overlap);
  json starts = json::array();
  for (std::size_t s = 0; s < result.success_rates.size(); ++s) {
    // A list of objects and not a map by seed, so repeated seeds keep an entry each and the order
    // of the starts is preserved.
    starts.push_back({{"seed", result.start_seeds[s]}, {"success_rate", result.success_rates[s]}});
  }
  out["starts"] = std::move(starts);
  json generations = json::array();
  const int population = result.setup.population;
  for (int g = 0; g < static_cast<int>(result.runs_reached.size()); ++g) {
    const auto at = static_cast<std::size_t>(g);
    // Worked out for every generation, while computational_effort above holds the single
    // generation chosen by minimum_effort.
    const auto runs = runs_required(result.success_probability[at], effort_confidence);
    // Every generation has an entry with the same keys. Values that the CSV would leave out are
    // null here, so an entry's place in the array equals its generation.
    generations.push_back(
        {{"generation", g},
         {"runs_reached", result.runs_reached[at]},
         {"success_probability", result.success_probability[at]},
         {"success_low", result.success_low[at]},
         {"success_high", result.success_high[at]},
         {"general_success_probability", result.general_success_probability[at]},
         {"general_success_low", result.general_success_low[at]},
         {"general_success_high", result.general_success_high[at]},
         {"runs_required", runs ? json(*runs) : json(nullptr)},
         {"effort", runs ? json(evaluations_until(g, *runs, population)) : json(nullptr)},
         {"mean_best_fitness", number_or_null(result.mean_best_fitness[at])},
         {"mean_average_fitness", number_or_null(result.mean_average_fitness[at])}});
  }
  out["generations"] = std::move(generations);
  return out;
}

}  // namespace stackgep::lab
