/*
 * Streams the outcome of each start into one table, as a CSV line and a JSON object built side by
 * side. The constructor writes the CSV heading; after that each call of add produces the rows that
 * the kind of table asks for. A row is opened with the setting columns and the seed, filled field
 * by field, then closed and written. The line buffers and the scratch text are members reused from
 * row to row, so one table must not be filled from two threads at once.
 */
#include "tools/lab/tidy_tables.hpp"

#include "tools/lab/number_text.hpp"

namespace stackgep::lab {

namespace {

// The columns of each table after the settings.
const std::vector<std::string>& own_columns(table_kind kind) {
  // These names make the CSV heading, while the values and the JSON keys come from the calls in
  // add. The two must keep the same order and spelling, or the CSV values end up under the wrong
  // heading. The lists are built once, on first use, which is why a reference can be returned.
  static const std::vector<std::string> starts = {
      "seed",         "completed_runs", "successful_runs", "success_rate",
      "general_runs", "draws",          "end_state"};
  static const std::vector<std::string> runs = {
      "seed", "run", "success", "success_generation", "first_perfect_chromosome", "general"};
  static const std::vector<std::string> generations = {"seed",
                                                       "run",
                                                       "generation",
                                                       "pass",
                                                       "outcome",
                                                       "fitness_min",
                                                       "fitness_median",
                                                       "fitness_max",
                                                       "fitness_mean",
                                                       "fitness_sd",
                                                       "perfect_count",
                                                       "distinct_chromosomes",
                                                       "mean_expressed_size"};
  switch (kind) {
    case table_kind::starts:
      return starts;
    case table_kind::runs:
      return runs;
    case table_kind::generations:
      // Leaving the switch instead of returning here gives the function a return value on every
      // path.
      break;
  }
  return generations;
}

// A CSV field that holds a comma, a quote or a line break is quoted.
void append_csv_text(std::string& line, std::string_view text) {
  // Text without a special character goes out as it is, so ordinary values carry no quotes.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    line += text;
    return;
  }
  line += '"';
  for (const char c : text) {
    line += c;
    // A quote inside a quoted field is written twice: a"b becomes "a""b".
    if (c == '"') {
      line += '"';
    }
  }
  line += '"';
}

// A setting's value in JSON: a whole number as a number, anything else as a
// string (setting values hold digits and commas only).
void append_json_value(std::string& line, std::string_view text) {
  // JSON allows no leading zero, so 0 and 10 become numbers but 007 stays a string, as do an empty
  // value and a list such as 1,2. The text is not escaped, which relies on setting values having
  // no quote or backslash.
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
                      (text.size() == 1 || text[0] != '0');
  if (digits) {
    line += text;
  } else {
    line += '"';
    line += text;
    line += '"';
  }
}

}  // namespace

std::vector<std::string> table_columns(const study_plan& plan, table_kind kind) {
  std::vector<std::string> columns = plan.columns;
  const std::vector<std::string>& own = own_columns(kind);
  columns.insert(columns.end(), own.begin(), own.end());
  return columns;
}

// The plan is kept by reference and the streams by pointer, so they must outlive the table.
tidy_table::tidy_table(const study_plan& plan, table_kind kind, std::ostream* csv,
                       std::ostream* jsonl)
    : plan_(plan), kind_(kind), csv_(csv), jsonl_(jsonl) {
  // Only CSV needs a heading, since a JSON line names its own values.
  if (csv_ != nullptr) {
    std::string header;
    for (const std::string& column : table_columns(plan_, kind_)) {
      if (!header.empty()) {
        header += ',';
      }
      header += column;
    }
    *csv_ << header << '\n';
  }
}

// Must come first in each row: it clears what the previous row left in the buffers and opens the
// JSON object that end_row closes.
void tidy_table::begin_row(int point, std::uint32_t seed) {
  csv_line_.clear();
  json_line_ = "{";
  const study_point& at = plan_.points[static_cast<std::size_t>(point)];
  for (std::size_t c = 0; c < plan_.columns.size(); ++c) {
    if (c > 0) {
      csv_line_ += ',';
      json_line_ += ',';
    }
    // The CSV text is quoted where needed, while the JSON side decides between a number and a
    // string, so the same value may look different in the two files.
    append_csv_text(csv_line_, at.column_values[c]);
    json_line_ += '"';
    json_line_ += plan_.columns[c];
    json_line_ += "\":";
    append_json_value(json_line_, at.column_values[c]);
  }
  // The seed goes through the common path, which adds the comma after the settings, or none when
  // the plan has no columns.
  integer("seed", seed);
}

// Both texts are appended as given. The caller must pass a CSV text that needs no quoting and a
// complete JSON value, with its own quotes if it is a string.
void tidy_table::field(std::string_view name, std::string_view csv, std::string_view json) {
  // The JSON line starts as a single brace, so a longer one already holds a value and a comma is
  // due. The CSV line follows the same test, which keeps the two in step.
  if (json_line_.size() > 1) {
    csv_line_ += ',';
    json_line_ += ',';
  }
  csv_line_ += csv;
  json_line_ += '"';
  json_line_ += name;
  json_line_ += "\":";
  json_line_ += json;
}

// The digits serve both formats. They are put in scratch_, so whatever it held before is lost.
void tidy_table::integer(std::string_view name, std::int64_t value) {
  scratch_.clear();
  append_integer(scratch_, value);
  field(name, scratch_, scratch_);
}

void tidy_table::number(std::string_view name, double value) {
  scratch_.clear();
  append_exact(scratch_, value);
  field(name, scratch_, scratch_);
}

// Both lines are completed even if one stream is null; only the writing is skipped.
void tidy_table::end_row() {
  csv_line_ += '\n';
  json_line_ += "}\n";
  if (csv_ != nullptr) {
    csv_->write(csv_line_.data(), static_cast<std::streamsize>(csv_line_.size()));
  }
  if (jsonl_ != nullptr) {
    jsonl_->write(json_line_.data(), static_cast<std::streamsize>(json_line_.size()));
  }
}

// Gives one row for a start, one per run or one per pass, depending on the kind. A start without
// runs still has its row in the first table but none in the second.
void tidy_table::add(int point, const start_outcome& outcome) {
  switch (kind_) {
    case table_kind::starts: {
      std::int64_t successful = 0;
      std::int64_t general = 0;
      for (const run_outcome& run : outcome.runs) {
        // Success is read from the presence of a first perfect chromosome, the same test the table
        // of runs uses, so the two tables agree.
        successful += run.first_perfect ? 1 : 0;
        general += run.general ? 1 : 0;
      }
      begin_row(point, outcome.seed);
      integer("completed_runs", static_cast<std::int64_t>(outcome.runs.size()));
      integer("successful_runs", successful);
      // As the program's report writes it.
      number("success_rate", outcome.success_count * 0.01);
      integer("general_runs", general);
      integer("draws", static_cast<std::int64_t>(outcome.draws()));
      integer("end_state", outcome.end_state);
      end_row();
      return;
    }
    case table_kind::runs:
      for (std::size_t r = 0; r < outcome.runs.size(); ++r) {
        const run_outcome& run = outcome.runs[r];
        begin_row(point, outcome.seed);
        // The run number is the position in the outcome, counted from 0.
        integer("run", static_cast<std::int64_t>(r));
        const bool success = run.first_perfect.has_value();
        field("success", success ? "true" : "false", success ? "true" : "false");
        if (success) {
          integer("success_generation", run.success_generation);
          const std::string_view symbols(run.first_perfect->data(), run.first_perfect->size());
          // The CSV field takes the bare symbols and the JSON value needs quotes around them. The
          // quoted text is built after the last call of integer, which would overwrite scratch_.
          scratch_ = "\"";
          scratch_ += symbols;
          scratch_ += '"';
          field("first_perfect_chromosome", symbols, scratch_);
          field("general", run.general ? "true" : "false", run.general ? "true" : "false");
        } else {
          // A failed run still writes all three fields, empty in CSV and null in JSON, so that its
          // row has as many columns as the others.
          field("success_generation", "", "null");
          field("first_perfect_chromosome", "", "null");
          field("general", "", "null");
        }
        end_row();
      }
      return;
    case table_kind::generations:
      // A pass carries its own run, generation and pass number, so these are copied rather than
      // counted here.
      for (const pass_row& pass : outcome.passes) {
        const pass_statistics& s = pass.statistics;
        begin_row(point, outcome.seed);
        integer("run", pass.run);
        integer("generation", pass.generation);
        integer("pass", pass.pass);
        const std::string_view name = outcome_name(pass.outcome);
        scratch_ = "\"";
        // The name is placed between quotes without escaping, so it must hold nothing that JSON
        // would have to escape.
        scratch_ += name;
        scratch_ += '"';
        field("outcome", name, scratch_);
        number("fitness_min", s.fitness_min);
        number("fitness_median", s.fitness_median);
        number("fitness_max", s.fitness_max);
        number("fitness_mean", s.fitness_mean);
        number("fitness_sd", s.fitness_sd);
        integer("perfect_count", s.perfect_count);
        integer("distinct_chromosomes", s.distinct_chromosomes);
        number("mean_expressed_size", s.mean_expressed_size);
        end_row();
      }
      return;
  }
}

}  // namespace stackgep::lab
