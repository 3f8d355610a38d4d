/*
 * Writes the figures of all points of a plan in two forms: a JSON document for programs and an
 * aligned text table for the console. Both walk the results by index and take the settings of the
 * point with the same index from the plan, so the results must be in the plan's order. The figures
 * arrive already computed; here they are only formatted, apart from the plain shares shown in the
 * table.
 */
#include "tools/lab/sweep_report.hpp"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "tools/lab/settings_file.hpp"

namespace stackgep::lab {

namespace {

// Fixed notation gives the shares in a column the same number of decimals.
std::string fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

std::string share_with_interval(std::int64_t count, std::int64_t of,
                                const proportion_interval& interval) {
  // With no runs the share is shown as 0 instead of dividing by zero; the interval is printed as
  // the caller gives it.
  const double share = of > 0 ? static_cast<double>(count) / static_cast<double>(of) : 0.0;
  return fixed(share, 4) + " [" + fixed(interval.low, 4) + ", " + fixed(interval.high, 4) + "]";
}

}  // namespace

// The ordered JSON type keeps keys in the order they are assigned, so moving an assignment changes
// the file.
std::string summary_json(const study_plan& plan, const shard_choice& shard,
                         std::span<const study_result> results, const overlap_count& overall) {
  using json = nlohmann::ordered_json;
  json out;
  out["command"] = plan.command;
  out["seeds"] = plan.seeds.text();
  out["seed_count"] = plan.seeds.size();
  // The key is present only for a partial run, so a whole run carries no trace of sharding.
  if (!shard.whole()) {
    out["shard"] = shard.text();
  }
  out["evaluation"] = evaluation_name(plan.evaluation);
  out["varied"] = plan.varied;
  out["columns"] = plan.columns;
  out["generation_table"] = plan.generation_table;
  json points = json::array();
  for (std::size_t p = 0; p < results.size(); ++p) {
    json point;
    point["settings"] = plan.points[p].settings;
    json columns = json::object();
    for (std::size_t c = 0; c < plan.columns.size(); ++c) {
      // The names in plan.columns and the values of a point are parallel lists and must have the
      // same length and order.
      columns[plan.columns[c]] = plan.points[p].column_values[c];
    }
    point["columns"] = std::move(columns);
    const json figures = study_json_object(results[p]);
    // The figures are copied into the point itself, beside its settings. A figure named "settings"
    // or "columns" would replace the entry made above.
    for (const auto& [key, value] : figures.items()) {
      point[key] = value;
    }
    points.push_back(std::move(point));
  }
  out["points"] = std::move(points);
  out["independence"] = overlap_json(overall);
  return out.dump(2) + "\n";
}

std::string sweep_text(const study_plan& plan, std::span<const study_result> results,
                       const overlap_count& overall) {
  std::ostringstream text;
  // The heading takes the number of runs from the first point, and 0 when there are no results.
  const std::int64_t runs_per_point = results.empty() ? 0 : results[0].runs;
  text << "sweep: " << results.size() << " settings x " << plan.seeds.description() << ", "
       << runs_per_point << " runs at each setting\n";
  text << "settings at every point: " << shared_settings(results) << " ("
       << evaluation_name(plan.evaluation) << " evaluation)\n";
  std::vector<std::string> header = plan.varied;
  // Without a varied setting the points have no values to tell them apart, so their index fills
  // the first column; the rows below must make the same choice.
  if (header.empty()) {
    header.push_back("point");
  }
  for (const char* column : {"starts", "success probability [95% interval]",
                             "general success [95% interval]", "effort (evaluations at i)"}) {
    header.push_back(column);
  }
  std::vector<std::vector<std::string>> rows;
  for (std::size_t p = 0; p < results.size(); ++p) {
    const study_result& r = results[p];
    std::vector<std::string> row = plan.varied_values(static_cast<int>(p));
    if (plan.varied.empty()) {
      row.push_back(std::to_string(p));
    }
    // There is one success rate per start, so their number is the number of starts.
    row.push_back(std::to_string(r.success_rates.size()));
    row.push_back(share_with_interval(r.successful_runs, r.runs, r.success_interval));
    row.push_back(share_with_interval(r.general_runs, r.runs, r.general_interval));
    // The effort has no value when no generation had a success, which the table shows as "none".
    row.push_back(r.effort ? std::to_string(r.effort->evaluations) + " at " +
                                 std::to_string(r.effort->generation)
                           : std::string("none"));
    rows.push_back(std::move(row));
  }
  // Each column is as wide as its longest cell, heading included. Rows are indexed by the
  // heading's columns, so a row must have at least as many cells as the heading.
  std::vector<std::size_t> widths(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) {
    widths[c] = header[c].size();
    for (const auto& row : rows) {
      widths[c] = std::max(widths[c], row[c].size());
    }
  }
  // The width applies only to the next item written, so it is set again for each cell. The last
  // cell gets width 0, which leaves no trailing blanks.
  const auto line = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      text << (c == 0 ? "" : "  ") << std::left
           << std::setw(c + 1 < cells.size() ? static_cast<int>(widths[c]) : 0) << cells[c];
    }
    text << "\n";
  };
  line(header);
  for (const auto& row : rows) {
    line(row);
  }
  text << "effort: chromosome evaluations I(M, i, z) at z = " << effort_confidence
       << ", minimised over the generation i\n";
  for (std::size_t p = 0; p < results.size(); ++p) {
    const std::string label = plan.point_label(static_cast<int>(p));
    text << "independence" << (label.empty() ? "" : " at " + label) << ": "
         << overlap_text(results[p].overlap) << "\n";
  }
  // With a single point this line would only repeat the one above.
  if (results.size() > 1) {
    text << "independence across the settings: " << overlap_text(overall) << "\n";
  }
  return text.str();
}

}  // namespace stackgep::lab
