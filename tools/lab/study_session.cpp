/*
 * Runs a study or sweep plan, or merges recorded starts, and writes the results. Both entry points
 * first resolve the output targets, then build a writer that opens the files, and then hand a
 * schedule and a set of hooks to run_starts. The hooks run or load program starts and pass each
 * outcome to the writer, which adds to per-point totals, cycle stretches and tidy tables. The
 * writer's finish must come last: it summarizes the totals, writes and commits the files, and
 * prints the report. The plan, shard, files and streams are held by reference, so they must
 * outlive the writer.
 */
#include "tools/lab/study_session.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "tools/lab/arguments.hpp"
#include "tools/lab/output_file.hpp"
#include "tools/lab/plot.hpp"
#include "tools/lab/progress.hpp"
#include "tools/lab/quoting.hpp"
#include "tools/lab/start_record.hpp"
#include "tools/lab/study_report.hpp"
#include "tools/lab/sweep_report.hpp"
#include "tools/lab/tidy_tables.hpp"

namespace stackgep::lab {

namespace {

constexpr const char* tool_name = "stackgep-lab";
constexpr const char* records_file_name = "records.jsonl";
// Missing starts named in a message before "and N more".
constexpr int most_missing_named = 5;

// The files of --out DIR, in the order of the requests below.
constexpr std::array<const char*, 8> folder_files = {
    "starts.csv",      "starts.jsonl",      "runs.csv",     "runs.jsonl",
    "generations.csv", "generations.jsonl", "summary.json", "plot.svg"};

// Indexes shared by the requests, the resolved targets and the opened files. With eight folder
// files, slot_folder is 3, slot_records is 11 and slot_count is 12. Records stay after all the
// other outputs because the writer opens exactly the slots below slot_records.
enum request_slot : std::size_t {
  slot_csv,
  slot_json,
  slot_plot,
  slot_folder,  // the first of folder_files
  slot_records = slot_folder + folder_files.size(),
  slot_count,
};

// The --out folder, made when missing (its parent must exist); removed again
// if the work does not start.
class out_folder {
 public:
  // A link to a folder passes, since stat follows links. Only ENOENT leads on to mkdir; any other
  // stat failure is reported as it stands.
  explicit out_folder(const std::string& path) : path_(path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
      if (!S_ISDIR(status.st_mode)) {
        throw usage_error("--out: " + quoted_text(path) + " is not a folder");
      }
      return;
    }
    if (errno != ENOENT) {
      throw usage_error("--out: cannot use " + quoted_text(path) + ": " + std::strerror(errno));
    }
    if (::mkdir(path.c_str(), 0777) != 0) {
      throw usage_error("--out: cannot make the folder " + quoted_text(path) + ": " +
                        std::strerror(errno));
    }
    // Set only when this object made the folder, so one that was there before is left alone by the
    // destructor.
    made_ = true;
  }
  // rmdir removes only an empty folder, so files already left in it keep it in place even when
  // keep was not reached.
  ~out_folder() {
    if (made_ && !kept_) {
      ::rmdir(path_.c_str());
    }
  }
  // A copy would carry made_ along and could remove the folder while the other object still uses
  // it.
  out_folder(const out_folder&) = delete;
  out_folder& operator=(const out_folder&) = delete;

  void keep() noexcept { kept_ = true; }
  [[nodiscard]] std::string file(const char* name) const {
    return (std::filesystem::path(path_) / name).string();
  }

 private:
  std::string path_;
  bool made_ = false;
  bool kept_ = false;
};

// Compares device and inode rather than path text, so a relative path, an absolute path and a link
// to one file all match. A target that does not exist yet matches nothing.
bool same_file(const std::string& a, const output_target& b) {
  struct stat status {};
  return b.exists && ::stat(a.c_str(), &status) == 0 &&
         static_cast<std::uint64_t>(status.st_dev) == b.device &&
         static_cast<std::uint64_t>(status.st_ino) == b.inode;
}

// An empty file does not count as content, so records may go into one that was created beforehand.
bool holds_content(const output_target& target) {
  struct stat status {};
  return target.kind == target_kind::regular_file && target.exists &&
         ::stat(target.path.c_str(), &status) == 0 && status.st_size > 0;
}

// Where the outputs go: every target resolved and checked before any work.
struct session_files {
  // Held here so that an exception after the folder is made unwinds through its destructor, which
  // takes the new folder away again.
  std::optional<out_folder> folder;
  std::vector<std::optional<output_target>> targets;
  bool text_aside = false;  // an output takes standard output
};

void resolve_session(session_files& files, const study_plan& plan, const session_outputs& outputs,
                     bool with_records, std::ostream& error) {
  if (plan.command == "sweep" && outputs.csv) {
    throw usage_error(
        "--csv: the long table of curves is a study's; a sweep's tables are written by --out");
  }
  if (outputs.out) {
    files.folder.emplace(*outputs.out);
  }
  // Slots not filled below keep an empty path, which keeps the positions in files.targets in step
  // with request_slot.
  std::vector<output_request> requests(slot_count, output_request{"", std::nullopt});
  requests[slot_csv] = {"--csv", outputs.csv};
  requests[slot_json] = {"--json", outputs.json};
  requests[slot_plot] = {"--plot", outputs.plot};
  if (files.folder) {
    for (std::size_t f = 0; f < folder_files.size(); ++f) {
      // Positions 4 and 5 of folder_files are generations.csv and generations.jsonl, requested
      // only when the plan has a generation table.
      const bool generations = f == 4 || f == 5;
      if (!generations || plan.generation_table) {
        requests[slot_folder + f] = {"--out", files.folder->file(folder_files[f])};
      }
    }
  }
  if (with_records) {
    // The records go to --records if given, else back into the file being resumed, else into the
    // folder. A merge passes with_records as false and leaves the slot empty.
    if (outputs.records) {
      requests[slot_records] = {"--records", outputs.records};
    } else if (outputs.resume) {
      requests[slot_records] = {"--resume", outputs.resume};
    } else if (files.folder) {
      requests[slot_records] = {"--out", files.folder->file(records_file_name)};
    }
  }
  files.targets = resolve_outputs(requests, error);
  // Refuses to mix a new run's records into an earlier run's file. The one non-empty regular file
  // accepted is the very file named by --resume, whose records the session has already read.
  if (const std::optional<output_target>& records = files.targets[slot_records];
      records && holds_content(*records) &&
      !(outputs.resume && same_file(*outputs.resume, *records))) {
    throw usage_error(records->option + ": " + quoted_text(records->argument) +
                      " holds the records of an earlier run; go on with them by --resume " +
                      quoted_text(records->argument) + ", or give the records another file");
  }
  files.text_aside = takes_standard_output(files.targets);
}

// The statistics, tables and summaries of a plan's starts, taken in order.
class session_outputs_writer {
 public:
  session_outputs_writer(const study_plan& plan, const shard_choice& shard, session_files& files,
                         const lab_streams& streams)
      : plan_(plan), shard_(shard), files_(files), streams_(streams) {
    for (int p = 0; p < static_cast<int>(plan_.points.size()); ++p) {
      experiments_.push_back(plan_.experiment_of(p));
      totals_.emplace_back(experiments_.back());
    }
    for (std::size_t slot = 0; slot < slot_records; ++slot) {
      if (files_.targets[slot]) {
        opened_[slot].emplace(*files_.targets[slot], streams_.output);
      }
    }
    // Pairs a table's CSV slot with the JSONL slot right after it, so runs, with first 2, uses
    // slots 5 and 6. The table is made if either stream is open and is handed null for the other.
    // The pointers lead into opened_, which is filled before this and not changed afterwards.
    const auto table = [this](table_kind kind, std::size_t first) {
      std::ostream* csv = stream(slot_folder + first);
      std::ostream* jsonl = stream(slot_folder + first + 1);
      if (csv != nullptr || jsonl != nullptr) {
        tables_.emplace_back(plan_, kind, csv, jsonl);
      }
    };
    table(table_kind::starts, 0);
    table(table_kind::runs, 2);
    table(table_kind::generations, 4);
  }

  // Changes the totals, stretches and tables without a lock, so calls must come one at a time, in
  // the order the table rows should have.
  void add(std::int64_t index, const start_outcome& outcome) {
    const int point = plan_.start_at(index).point;
    totals_[static_cast<std::size_t>(point)].add(outcome);
    stretches_.push_back({outcome.seed, outcome.draws()});
    for (tidy_table& table : tables_) {
      table.add(point, outcome);
    }
  }

  void finish() {
    std::vector<study_result> results;
    for (std::size_t p = 0; p < totals_.size(); ++p) {
      results.push_back(
          summarize_study(plan_.seeds, totals_[p], experiments_[p], plan_.evaluation));
    }
    // Counts overlaps across the starts of all points together, whereas each study_result covers
    // the starts of its own point.
    const overlap_count overall = count_overlaps(stretches_);
    const bool sweep = plan_.command == "sweep";
    // resolve_session has refused --csv for a sweep, so the first result is the one wanted here.
    if (std::ostream* csv = stream(slot_csv)) {
      write_study_csv(results[0], *csv);
    }
    const std::string summary = summary_json(plan_, shard_, results, overall);
    if (std::ostream* json = stream(slot_json)) {
      *json << (sweep ? summary : study_json(results[0]));
    }
    if (std::ostream* summary_file = stream(slot_folder + 6)) {
      *summary_file << summary;
    }
    // The plot can be asked for twice, by --plot and as plot.svg in the folder, and is drawn once
    // for each. The braces turn slot_plot into std::size_t, since a list of mixed types would not
    // deduce.
    for (const std::size_t slot : {std::size_t{slot_plot}, slot_folder + 7}) {
      if (std::ostream* svg = stream(slot)) {
        if (sweep) {
          write_sweep_plot(plan_, results, *svg);
        } else {
          write_study_plot(results[0], *svg);
        }
      }
    }
    // Commits start only after every table, summary and plot has been written to its stream, so an
    // exception while writing them leaves no file committed.
    for (std::optional<output_file>& file : opened_) {
      if (file) {
        file->commit();
      }
    }
    if (files_.folder) {
      files_.folder->keep();
    }
    // The report moves to the error stream when an output takes standard output, so that it does
    // not land in the middle of that data.
    std::ostream& text = files_.text_aside ? streams_.error : streams_.output;
    if (!shard_.whole()) {
      text << "shard " << shard_.text() << ": " << stretches_.size() << " of the plan's "
           << plan_.start_count() << " program starts\n";
    }
    text << (sweep ? sweep_text(plan_, results, overall) : study_text(results[0]));
  }

 private:
  // Null means the output was not asked for. The slot must be below slot_records, the size of
  // opened_.
  std::ostream* stream(std::size_t slot) {
    return opened_[slot] ? &opened_[slot]->stream() : nullptr;
  }

  const study_plan& plan_;
  const shard_choice& shard_;
  session_files& files_;
  const lab_streams& streams_;
  std::array<std::optional<output_file>, slot_records> opened_;
  std::vector<tidy_table> tables_;
  std::vector<experiment> experiments_;
  std::vector<study_totals> totals_;
  std::vector<cycle_stretch> stretches_;
};

void tell_torn(const record_store& store, std::ostream& error) {
  for (const std::string& shown : store.torn_lines()) {
    error << tool_name << ": note: the last line of " << shown
          << " was cut short (the run that wrote it was stopped while writing it); that start "
             "is taken as not recorded\n";
  }
}

}  // namespace

int run_session(const study_plan& plan, const session_options& options,
                const session_outputs& outputs, const lab_streams& streams) {
  std::optional<record_store> resumed;
  // The earlier records are read before any output is resolved or opened, because the same file
  // may be opened for writing further down.
  if (outputs.resume) {
    resumed.emplace(plan);
    resumed->scan(*outputs.resume, quoted_text(*outputs.resume));
  }
  const bool with_records = outputs.records || outputs.resume || outputs.out;
  // Declared before the writer, so on an exception the writer's files are destroyed first and the
  // folder's removal is tried after them.
  session_files files;
  resolve_session(files, plan, outputs, with_records, streams.error);
  if (resumed) {
    tell_torn(*resumed, streams.error);
  }

  std::optional<record_writer> records;
  if (const std::optional<output_target>& target = files.targets[slot_records]) {
    bool torn = false;
    records.emplace(*target, streams.output, torn);
    // With --resume, tell_torn has already reported the cut line, so this note is left to runs
    // without it.
    if (torn && !resumed) {
      streams.error << tool_name << ": note: " << quoted_text(target->argument)
                    << " ended in a line cut short, which was removed\n";
    }
  }
  session_outputs_writer writer(plan, options.shard, files, streams);

  // Shards are numbered from 1 and indexes from 0: shard 2 of 3 gives first 1 and step 3.
  start_schedule schedule;
  schedule.first = options.shard.number - 1;
  schedule.step = options.shard.count;
  schedule.count = options.shard.share_of(plan.start_count());
  std::int64_t to_run = schedule.count;
  if (resumed) {
    schedule.recorded = [&resumed](std::int64_t index) { return resumed->holds(index); };
    // Counts only this shard's starts that are not recorded yet, as the total of the progress
    // line. A share of 10 with 4 recorded gives 6.
    to_run = 0;
    for (std::int64_t p = 0; p < schedule.count; ++p) {
      to_run += resumed->holds(schedule.index_at(p)) ? 0 : 1;
    }
  }
  // Per-pass detail is collected only if the plan has a generation table and there are records or
  // a folder to put it in.
  const start_detail detail =
      plan.generation_table && (records || outputs.out) ? start_detail::passes : start_detail::runs;
  // Dumped once here, because every record line is given the same text.
  const std::string plan_text = plan.to_json().dump();

  std::optional<progress_line> line;
  std::mutex progress_mutex;
  std::int64_t done = 0;
  if (!options.quiet && (options.progress || options.error_is_terminal)) {
    line.emplace(streams.error, to_run, options.error_is_terminal);
  }
  start_hooks hooks;
  // Built once per point and only read afterwards, so the run hook can use them from several jobs
  // without a lock.
  std::vector<experiment> experiments;
  for (int p = 0; p < static_cast<int>(plan.points.size()); ++p) {
    experiments.push_back(plan.experiment_of(p));
  }
  hooks.run = [&plan, &experiments, detail](std::int64_t index) {
    const study_plan::start_id id = plan.start_at(index);
    return study_program_start(id.seed, experiments[static_cast<std::size_t>(id.point)],
                               plan.evaluation, detail);
  };
  // The record is appended before the count goes up, so progress does not run ahead of the
  // records. The lock covers the counter and the line together, which keeps the numbers shown in
  // order.
  hooks.finished = [&](std::int64_t index, const start_outcome& outcome) {
    if (records) {
      records->append(record_line(plan, plan_text, plan.start_at(index).point, outcome));
    }
    if (line) {
      const std::lock_guard<std::mutex> lock(progress_mutex);
      line->update(++done);
    }
  };
  // Dereferences resumed, so it may be called only for a resumed session; schedule.recorded is
  // likewise set only then.
  hooks.load = [&resumed](std::int64_t index) { return resumed->load(index); };
  hooks.in_order = [&writer](std::int64_t index, start_outcome&& outcome) {
    writer.add(index, outcome);
  };
  run_starts(schedule, options.jobs, hooks);
  if (line) {
    line->finish();
  }
  writer.finish();
  return 0;
}

int merge_records(const std::vector<std::string>& records, bool allow_missing,
                  const session_outputs& outputs, const lab_streams& streams) {
  record_store store;
  for (const std::string& path : records) {
    if (path == "-") {
      throw usage_error("RECORDS: merge reads record files, not standard input");
    }
    // A path that cannot be examined counts as not a folder here and goes on to the scan.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
      throw usage_error("RECORDS: " + quoted_text(path) + " is a folder");
    }
    store.scan(path, quoted_text(path));
  }
  // The plan comes from the records themselves, so without any record there is nothing to merge.
  if (!store.plan()) {
    throw usage_error("RECORDS: no records in " + std::to_string(records.size()) + " file" +
                      (records.size() == 1 ? "" : "s"));
  }
  const study_plan& plan = *store.plan();
  const std::int64_t missing = plan.start_count() - store.size();
  // Checked before resolve_session, so a refused merge makes no output folder.
  if (missing > 0 && !allow_missing) {
    std::string named;
    int listed = 0;
    for (std::int64_t index = 0; index < plan.start_count() && listed < most_missing_named;
         ++index) {
      if (!store.holds(index)) {
        const study_plan::start_id id = plan.start_at(index);
        const std::string label = plan.point_label(id.point);
        if (listed > 0) {
          named += "; ";
        }
        named += "seed " + std::to_string(id.seed);
        if (!label.empty()) {
          named += " at " + label;
        }
        ++listed;
      }
    }
    // With 8 starts missing, five are named and "and 3 more" follows; with 5 or fewer all are
    // named and nothing is added.
    if (missing > listed) {
      named += "; and " + std::to_string(missing - listed) + " more";
    }
    throw usage_error("RECORDS: " + std::to_string(missing) + " of the " +
                      std::to_string(plan.start_count()) +
                      " program starts of the study are not recorded (" + named +
                      "); run them (--resume) or merge what there is with --allow-missing");
  }
  session_files files;
  resolve_session(files, plan, outputs, false, streams.error);
  tell_torn(store, streams.error);
  if (missing > 0) {
    streams.error << tool_name << ": note: " << missing << " of the " << plan.start_count()
                  << " program starts are not recorded; the outputs "
                  << "hold the " << store.size() << " that are\n";
  }
  const shard_choice whole;
  session_outputs_writer writer(plan, whole, files, streams);
  // Every index is either recorded or skipped, the two tests being opposites, so nothing is left
  // to run. That is why no run hook is set and one job is enough.
  start_schedule schedule;
  schedule.count = plan.start_count();
  schedule.recorded = [&store](std::int64_t index) { return store.holds(index); };
  schedule.skipped = [&store](std::int64_t index) { return !store.holds(index); };
  start_hooks hooks;
  hooks.load = [&store](std::int64_t index) { return store.load(index); };
  hooks.in_order = [&writer](std::int64_t index, start_outcome&& outcome) {
    writer.add(index, outcome);
  };
  run_starts(schedule, 1, hooks);
  writer.finish();
  return 0;
}

}  // namespace stackgep::lab
