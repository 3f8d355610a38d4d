// The tidy tables of a study or sweep, each as CSV and as JSON Lines with the
// same columns: one row per program start, per run and per evaluated pass.
// The plan's setting columns come first, then the seed, which with them is
// the key of a start; a run adds its number, a pass its generation and pass
// number. Rows are written as the starts come, in the plan's order, so a
// table of millions of rows is never held in memory.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/lab/study.hpp"
#include "tools/lab/study_plan.hpp"

namespace stackgep::lab {

enum class table_kind { starts, runs, generations };

// The column names of a table, the plan's setting columns first.
[[nodiscard]] std::vector<std::string> table_columns(const study_plan& plan, table_kind kind);

// Writes the rows of one table to a CSV stream and a JSON Lines stream
// (either may be null). An empty CSV field and a JSON null are a value that
// does not exist: the success generation and first perfect chromosome of a
// run that never succeeded.
class tidy_table {
 public:
  tidy_table(const study_plan& plan, table_kind kind, std::ostream* csv, std::ostream* jsonl);

  // The table's rows of one start.
  void add(int point, const start_outcome& outcome);

 private:
  void begin_row(int point, std::uint32_t seed);
  void end_row();
  // One value: `csv` as the CSV field, `json` as the JSON value.
  void field(std::string_view name, std::string_view csv, std::string_view json);
  void integer(std::string_view name, std::int64_t value);
  void number(std::string_view name, double value);

  const study_plan& plan_;
  table_kind kind_;
  std::ostream* csv_;
  std::ostream* jsonl_;
  std::string csv_line_;
  std::string json_line_;
  std::string scratch_;
};

}  // namespace stackgep::lab
