// Running a study or sweep, or merging the records of one: which starts run
// here, which were recorded before, where every output goes; the outputs
// themselves are built from the starts in the plan's order, however they
// were obtained, so a run on one machine, resumed runs, shards and merged
// records all give the same files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/lab/lab.hpp"
#include "tools/lab/study_plan.hpp"

namespace stackgep::lab {

struct session_outputs {
  std::optional<std::string> out;  // a folder for the tables, summary.json and plot.svg
  std::optional<std::string> records;
  std::optional<std::string> resume;
  std::optional<std::string> csv;  // a study's long table
  std::optional<std::string> json;
  std::optional<std::string> plot;
};

struct session_options {
  int jobs = 1;
  shard_choice shard;
  bool progress = false;
  bool quiet = false;
  bool error_is_terminal = false;
};

// Runs the plan's starts (those of the shard, less those recorded in
// --resume) and writes the outputs; returns the exit code.
int run_session(const study_plan& plan, const session_options& options,
                const session_outputs& outputs, const lab_streams& streams);

// Builds the outputs of the plan that `records` hold from those records alone.
// Missing starts are refused unless `allow_missing`.
int merge_records(const std::vector<std::string>& records, bool allow_missing,
                  const session_outputs& outputs, const lab_streams& streams);

}  // namespace stackgep::lab
