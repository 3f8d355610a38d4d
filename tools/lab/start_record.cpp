/*
 * Turns the outcome of a program start into one line of JSON and back, finds such lines again in
 * files, and appends them to an output. The line is built by hand with the seed, settings and plan
 * ahead of the outcome, and scanning relies on that order: it parses just the part before the
 * outcome and maps the start's index in the plan to a file, offset and length. The outcome itself
 * is parsed when a start is loaded, by reopening the file and reading that range. Scans must
 * therefore come before loads, and the scanned files must stay in place unchanged. Writing drops
 * an unfinished last line when the file is opened and then adds lines one at a time under a lock.
 */
#include "tools/lab/start_record.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "tools/lab/arguments.hpp"
#include "tools/lab/descriptor_stream.hpp"
#include "tools/lab/interruption.hpp"
#include "tools/lab/number_text.hpp"
#include "tools/lab/quoting.hpp"
#include "tools/lab/settings_file.hpp"

namespace stackgep::lab {

namespace {

using json = nlohmann::ordered_json;

// Written as the first member of a line and compared by both scan and parse_record, so a changed
// text makes existing records unreadable.
constexpr std::string_view record_kind = "stackgep-lab start";
// Everything before it names the record: what the store reads of each line
// when it looks for the starts.
constexpr std::string_view outcome_member = ",\"outcome\":";

// Nothing is escaped: the text must hold no quote, backslash or control character, or the line
// stops being valid JSON. It is used for the record kind, chromosomes and outcome names.
void append_quoted(std::string& line, std::string_view text) {
  line += '"';
  line += text;
  line += '"';
}

// `append` is called as append(line, value), which lets the same loop write integers and exact
// floating-point numbers. An empty vector gives "[]".
template <typename Value, typename Append>
void append_array(std::string& line, const std::vector<Value>& values, Append append) {
  line += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) {
      line += ',';
    }
    append(line, values[i]);
  }
  line += ']';
}

// An array of as many values as `values` holds, one per generation.
template <typename Value>
void read_array(const json& from, std::vector<Value>& values) {
  // The size was set when start_outcome was made from the record's own settings, so an array that
  // disagrees with those settings is refused rather than resized.
  if (!from.is_array() || from.size() != values.size()) {
    throw std::invalid_argument("an array of " + std::to_string(values.size()) +
                                " values expected");
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = from[i].get<Value>();
  }
}

// The way back from outcome_name, which record_line uses: both sides must know the same names, or
// a written pass cannot be read.
pass_outcome outcome_named(const std::string& name) {
  for (const pass_outcome_row& row : pass_outcomes) {
    if (row.name == name) {
      return row.outcome;
    }
  }
  throw std::invalid_argument("an unknown pass outcome");
}

// parse_chromosome reports bad text as a usage_error. It is rethrown as std::invalid_argument, the
// exception parse_record promises and load catches.
std::string chromosome_from(const std::string& text, const experiment& e) {
  try {
    return parse_chromosome(text, e);
  } catch (const usage_error& error) {
    throw std::invalid_argument(error.what());
  }
}

std::string named(const std::string& shown, std::uint64_t line_number) {
  return shown + " line " + std::to_string(line_number);
}

}  // namespace

// The order of members is part of the format: scan cuts the line at outcome_member, so whatever
// identifies the start has to be written before it. `plan_text` is inserted as it stands and must
// be JSON on a single line, because a line feed inside it would split the record.
std::string record_line(const study_plan& plan, const std::string& plan_text, int point,
                        const start_outcome& outcome) {
  std::string line;
  // An estimate to avoid repeated growth, not a limit. A plan text of 500 characters with 10
  // passes and 50 runs reserves 128 + 500 + 960 + 2000 = 3588 characters.
  line.reserve(128 + plan_text.size() + outcome.passes.size() * 96 + outcome.runs.size() * 40);
  line += "{\"record\":";
  append_quoted(line, record_kind);
  line += ",\"seed\":";
  append_integer(line, outcome.seed);
  line += ",\"settings\":";
  line += plan.points[static_cast<std::size_t>(point)].settings.dump();
  line += ",\"plan\":";
  line += plan_text;
  line += outcome_member;
  line += "{\"success_count\":";
  append_integer(line, outcome.success_count);
  line += ",\"end_state\":";
  append_integer(line, outcome.end_state);
  line += ",\"draws\":";
  // For readers of the file: parse_record does not take this member back.
  append_integer(line, static_cast<std::int64_t>(outcome.draws()));
  line += ",\"runs\":[";
  for (std::size_t r = 0; r < outcome.runs.size(); ++r) {
    const run_outcome& run = outcome.runs[r];
    line += r == 0 ? "[" : ",[";
    // A run is an array of three: generation, chromosome and the general flag. A run without a
    // perfect chromosome becomes [null,null,false] or [null,null,true], keeping the flag in third
    // place.
    if (run.first_perfect) {
      append_integer(line, run.success_generation);
      line += ',';
      append_quoted(line, std::string_view(run.first_perfect->data(), run.first_perfect->size()));
    } else {
      line += "null,null";
    }
    line += run.general ? ",true]" : ",false]";
  }
  line += "],\"generation_totals\":{\"runs_reached\":";
  const generation_totals& totals = outcome.generations;
  append_array(line, totals.runs_reached, append_integer);
  line += ",\"best_fitness_sum\":";
  append_array(line, totals.best_fitness_sum, append_exact);
  line += ",\"average_fitness_sum\":";
  append_array(line, totals.average_fitness_sum, append_exact);
  line += "},\"passes\":[";
  for (std::size_t p = 0; p < outcome.passes.size(); ++p) {
    const pass_row& pass = outcome.passes[p];
    const pass_statistics& s = pass.statistics;
    // A pass is an array without names, so position carries the meaning: three integers, the
    // outcome's name, five fitness values, two counts and a mean, twelve in all. parse_record
    // reads them by the same positions; a change here needs the same change there.
    line += p == 0 ? "[" : ",[";
    append_integer(line, pass.run);
    line += ',';
    append_integer(line, pass.generation);
    line += ',';
    append_integer(line, pass.pass);
    line += ',';
    append_quoted(line, outcome_name(pass.outcome));
    for (const double value :
         {s.fitness_min, s.fitness_median, s.fitness_max, s.fitness_mean, s.fitness_sd}) {
      line += ',';
      append_exact(line, value);
    }
    line += ',';
    append_integer(line, s.perfect_count);
    line += ',';
    append_integer(line, s.distinct_chromosomes);
    line += ',';
    append_exact(line, s.mean_expressed_size);
    line += ']';
  }
  // Closes the passes, the outcome and the record, in that order. The line feed marks the record
  // as complete; scan passes over a last line that lacks it.
  line += "]}}\n";
  return line;
}

// Reads a whole line, outcome included, and turns the JSON library's exceptions into
// std::invalid_argument, so that malformed text, a missing member and a value of the wrong type
// reach the caller alike.
parsed_record parse_record(std::string_view line) {
  try {
    const json record = json::parse(line);
    if (!record.is_object() || record.value("record", "") != record_kind) {
      throw std::invalid_argument("not a record of a program start");
    }
    json settings = record.at("settings");
    // The experiment comes first because it sizes the per-generation arrays of start_outcome and
    // is needed to parse chromosomes. It must also be built before `settings` is moved from on the
    // next line.
    const experiment e(settings_from_json(settings));
    parsed_record parsed{record.at("plan"), std::move(settings), start_outcome(e)};
    start_outcome& outcome = parsed.outcome;
    outcome.seed = record.at("seed").get<std::uint32_t>();
    const json& o = record.at("outcome");
    outcome.success_count = o.at("success_count").get<int>();
    outcome.end_state = o.at("end_state").get<std::uint32_t>();
    for (const json& run : o.at("runs")) {
      run_outcome r;
      // The size is checked before indexing, since operator[] on a constant JSON array does not
      // check its bounds.
      if (!run.is_array() || run.size() != 3) {
        throw std::invalid_argument("a run of three values expected");
      }
      // A null generation means no perfect chromosome: both fields keep their defaults and the
      // second value is not looked at.
      if (!run[0].is_null()) {
        r.success_generation = run[0].get<int>();
        r.first_perfect = chromosome_from(run[1].get<std::string>(), e);
      }
      r.general = run[2].get<bool>();
      outcome.runs.push_back(r);
    }
    const json& totals = o.at("generation_totals");
    read_array(totals.at("runs_reached"), outcome.generations.runs_reached);
    read_array(totals.at("best_fitness_sum"), outcome.generations.best_fitness_sum);
    read_array(totals.at("average_fitness_sum"), outcome.generations.average_fitness_sum);
    const json& passes = o.at("passes");
    outcome.passes.reserve(passes.size());
    for (const json& p : passes) {
      if (!p.is_array() || p.size() != 12) {
        throw std::invalid_argument("a pass of twelve values expected");
      }
      pass_row row;
      row.run = p[0].get<int>();
      row.generation = p[1].get<int>();
      row.pass = p[2].get<int>();
      row.outcome = outcome_named(p[3].get<std::string>());
      pass_statistics& s = row.statistics;
      s.fitness_min = p[4].get<double>();
      s.fitness_median = p[5].get<double>();
      s.fitness_max = p[6].get<double>();
      s.fitness_mean = p[7].get<double>();
      s.fitness_sd = p[8].get<double>();
      s.perfect_count = p[9].get<int>();
      s.distinct_chromosomes = p[10].get<int>();
      s.mean_expressed_size = p[11].get<double>();
      outcome.passes.push_back(row);
    }
    return parsed;
  } catch (const json::exception& error) {
    throw std::invalid_argument(error.what());
  }
}

// The plan's text is kept beside the plan so that scan can compare each record with it as a
// string. Without a plan both stay unset until the first record is scanned.
record_store::record_store(std::optional<study_plan> plan) : plan_(std::move(plan)) {
  if (plan_) {
    plan_text_ = plan_->to_json().dump();
  }
}

void record_store::scan(const std::string& path, const std::string& shown) {
  // Opening a stream need not set errno, so it is cleared first; otherwise the message could give
  // the reason of some earlier failure.
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) {
    throw usage_error("cannot read the records " + shown + " (" +
                      (errno != 0 ? std::string(std::strerror(errno)) : "open failed") + ")");
  }
  // paths_ and shown_ grow together, so this one number finds both the path to reopen and the name
  // to show.
  const std::size_t file_number = paths_.size();
  paths_.push_back(path);
  shown_.push_back(shown);
  std::uint64_t offset = 0;
  std::uint64_t line_number = 0;
  for (std::string line; std::getline(file, line);) {
    ++line_number;
    const std::uint64_t length = line.size();
    // getline reaches the end of the file only when it finds no line feed, so eof here means the
    // line was not ended. After a final line feed the next getline fails instead and the loop
    // simply stops.
    const bool ended = !file.eof();
    // The offset counts bytes, which is why the file is opened in binary mode. The added 1 is the
    // line feed: a first line of 500 bytes puts the second at offset 501.
    const std::uint64_t at = offset;
    offset += length + 1;
    if (!ended) {
      // The last line has no line feed: a record cut short.
      torn_.push_back(shown);
      break;
    }
    if (line.empty()) {
      continue;
    }
    // Only the part that names the start is read now.
    const std::size_t cut = line.find(outcome_member);
    json head;
    try {
      // Cutting before the outcome leaves the outer object open, hence the added brace. A line
      // without an outcome is parsed whole and then refused below.
      head = json::parse(cut == std::string::npos ? line : line.substr(0, cut) + "}");
    } catch (const json::exception&) {
      throw usage_error(named(shown, line_number) + " is not a record of a program start");
    }
    if (!head.is_object() || head.value("record", "") != record_kind || !head.contains("plan") ||
        !head.contains("settings") || !head.contains("seed") || cut == std::string::npos) {
      throw usage_error(named(shown, line_number) + " is not a record of a program start");
    }
    const std::string plan_text = head["plan"].dump();
    if (!plan_) {
      try {
        plan_ = study_plan::from_json(head["plan"]);
      } catch (const std::invalid_argument& error) {
        throw usage_error(named(shown, line_number) + " holds no plan of a study: " + error.what());
      }
      // Taken from the rebuilt plan rather than the record's text, so the comparison below also
      // checks that the plan survives being read and written again.
      plan_text_ = plan_->to_json().dump();
    }
    if (plan_text != plan_text_) {
      throw usage_error(named(shown, line_number) +
                        " is a record of another study (other seeds, settings or tables): " +
                        printable(plan_text, 160));
    }
    const std::optional<int> point = plan_->point_of(head["settings"]);
    std::optional<std::int64_t> index;
    // The range is checked on 64 bits before narrowing: a seed of 4294967296 would otherwise turn
    // into 0 and pass for another start.
    if (point && head["seed"].is_number_unsigned() &&
        head["seed"].get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
      index = plan_->index_of(*point, head["seed"].get<std::uint32_t>());
    }
    if (!index) {
      throw usage_error(named(shown, line_number) + " records a start outside its own plan");
    }
    const place here{file_number, at, length};
    // emplace keeps the place found first. A repeated start is accepted when its line is the same
    // byte for byte, and refused otherwise.
    const auto [existing, added] = places_.emplace(*index, here);
    if (!added && read_line(existing->second) != line) {
      const study_plan::start_id id = plan_->start_at(*index);
      const std::string label = plan_->point_label(id.point);
      throw usage_error(named(shown, line_number) + " records the start of seed " +
                        std::to_string(id.seed) + (label.empty() ? "" : " at " + label) +
                        " differently from " + shown_[existing->second.file] +
                        "; a start is the same wherever it runs, so one of them is damaged");
    }
  }
  // The loop ends at a read error just as at the end of the file; this tells them apart.
  if (file.bad()) {
    throw io_error("reading the records " + shown + " failed");
  }
}

// Opens the file anew for each call and returns the line without its line feed, as getline gave it
// to scan. A file that has become too short fails here.
std::string record_store::read_line(const place& at) const {
  std::ifstream file(paths_[at.file], std::ios::binary);
  std::string line(at.length, '\0');
  if (!file.seekg(static_cast<std::streamoff>(at.offset)) ||
      !file.read(line.data(), static_cast<std::streamsize>(at.length))) {
    throw io_error("reading the records " + shown_[at.file] + " failed: it changed while read");
  }
  return line;
}

// The index must be one that holds() confirms, as places_.at throws std::out_of_range for others.
// Damage inside an outcome first shows here, because scan did not parse that part.
start_outcome record_store::load(std::int64_t index) const {
  const place& at = places_.at(index);
  try {
    return parse_record(read_line(at)).outcome;
  } catch (const std::invalid_argument& error) {
    throw io_error("reading the records " + shown_[at.file] +
                   " failed: a record is damaged: " + printable(error.what(), 160));
  }
}

record_writer::record_writer(const output_target& target, std::ostream& standard_output, bool& torn)
    : target_(target) {
  torn = false;
  if (target_.kind == target_kind::standard_output) {
    standard_output_ = &standard_output;
    return;
  }
  // A regular file is opened for reading too, since its tail is searched below. O_APPEND puts each
  // write at the current end, and O_NOCTTY keeps a terminal from becoming the controlling one.
  const int flags = target_.kind == target_kind::regular_file
                        ? O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC
                        : O_WRONLY | O_NOCTTY | O_CLOEXEC;
  descriptor_ = ::open(target_.path.c_str(), flags, 0666);
  if (descriptor_ < 0) {
    throw io_error(target_.option + ": writing " + quoted_text(target_.argument) +
                   " failed: " + std::strerror(errno));
  }
  if (target_.kind != target_kind::regular_file) {
    return;
  }
  // A last line cut short by a crash is dropped, back to the last line feed.
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0 || status.st_size == 0) {
    return;
  }
  // `end` is where the part not yet searched stops. The search goes backwards in blocks: a file of
  // 10000 bytes is read from 5904, then from 1808, then from 0, and usually ends in the first
  // block.
  off_t end = status.st_size;
  std::array<char, 4096> block{};
  while (end > 0) {
    const off_t from =
        end > static_cast<off_t>(block.size()) ? end - static_cast<off_t>(block.size()) : 0;
    const ssize_t read =
        ::pread(descriptor_, block.data(), static_cast<std::size_t>(end - from), from);
    if (read != end - from) {
      throw io_error(target_.option + ": reading " + quoted_text(target_.argument) +
                     " failed: " + (read < 0 ? std::strerror(errno) : "it changed while read"));
    }
    for (off_t i = end - 1; i >= from; --i) {
      if (block[static_cast<std::size_t>(i - from)] == '\n') {
        // A line feed as the very last byte means nothing is cut. With 1200 bytes and the last
        // line feed at 999, the file is shortened to 1000.
        if (i + 1 != status.st_size) {
          torn = true;
          if (::ftruncate(descriptor_, i + 1) != 0) {
            throw io_error(target_.option + ": writing " + quoted_text(target_.argument) +
                           " failed: " + std::strerror(errno));
          }
        }
        return;
      }
    }
    end = from;
  }
  // No line feed anywhere: the whole content is one unfinished line.
  torn = true;
  if (::ftruncate(descriptor_, 0) != 0) {
    throw io_error(target_.option + ": writing " + quoted_text(target_.argument) +
                   " failed: " + std::strerror(errno));
  }
}

record_writer::~record_writer() {
  // The descriptor stays -1 when writing to standard output, which belongs to the caller.
  if (descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

void record_writer::append(std::string_view line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // An interruption waits until the line is written whole.
  const auto held = hold_off_interruption();
  // Does not return: the write loop below relies on the throw to leave it after an error.
  const auto failed = [this](const std::string& reason) {
    throw io_error(
        target_.option + ": writing " +
        (target_.argument == "-" ? std::string("standard output") : quoted_text(target_.argument)) +
        " failed: " + reason);
  };
  if (standard_output_ != nullptr) {
    standard_output_->write(line.data(), static_cast<std::streamsize>(line.size()));
    // Flushed per line, so that a failure is reported for the line that met it.
    if (!standard_output_->flush()) {
      failed(write_failure_reason(*standard_output_));
    }
    return;
  }
  struct stat status {};
  // The size before the write is what a failed write is rolled back to; it applies to regular
  // files alone.
  const bool regular =
      target_.kind == target_kind::regular_file && ::fstat(descriptor_, &status) == 0;
  std::size_t written = 0;
  // write may take just part of the line, so the rest is offered again. EINTR means nothing was
  // taken, and the same piece is retried.
  while (written < line.size()) {
    const ssize_t result = ::write(descriptor_, line.data() + written, line.size() - written);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result <= 0) {
      // Saved before ftruncate can overwrite errno. A result of 0 sets no errno, so it is reported
      // as an input/output error.
      const int error = result < 0 ? errno : EIO;
      // No piece of a line stays behind in a file.
      if (regular && ::ftruncate(descriptor_, status.st_size) != 0) {
        errno = error;
      }
      failed(std::strerror(error));
    }
    written += static_cast<std::size_t>(result);
  }
}

}  // namespace stackgep::lab
