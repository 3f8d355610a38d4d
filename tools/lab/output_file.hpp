// Output files that appear whole or not at all and never replace what is not
// a regular file: where each output option's bytes go is decided, checked
// and compared with the other options before any work starts.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stackgep::lab {

// An input/output failure after the work started; the message names the file
// and the system's reason.
class io_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class target_kind {
  standard_output,  // "-", or the file or pipe standard output already writes to
  regular_file,     // written beside under a temporary name and renamed onto it
  direct,           // a character device or a FIFO: written as it is, never replaced
};

// Where one output option's bytes go.
struct output_target {
  std::string option;    // "--csv"
  std::string argument;  // as given
  target_kind kind = target_kind::standard_output;
  // The file itself: symbolic links are followed to their final target, so a
  // link stays a link and what it points to receives the content.
  std::filesystem::path path;
  bool exists = false;
  // Where it exists: what makes two names the same file.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t hard_links = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Decides where `argument` ("-" for standard output) sends the bytes of
// `option`. Throws usage_error for a target that may not be written: a folder,
// a missing or unwritable folder, a read-only file (refused for the
// superuser too, who could write it: a file without any write permission is
// kept as it is), a block device, a socket.
[[nodiscard]] output_target resolve_output(std::string_view option, const std::string& argument);

// Throws usage_error when two targets are the same file: one device and inode,
// the same path where the file does not exist yet, or standard output twice.
void require_distinct(std::span<const output_target> targets);

[[nodiscard]] bool takes_standard_output(std::span<const output_target> targets) noexcept;

// One output option of a subcommand and its value, when given.
struct output_request {
  std::string_view option;
  std::optional<std::string> argument;
};

// Resolves the output options that were given, refuses two that name the same
// file, and tells on `error` of a file whose other hard links will keep the
// old bytes; all before any work. The result holds a target per request, none
// where the option was not given.
[[nodiscard]] std::vector<std::optional<output_target>> resolve_outputs(
    std::span<const output_request> requests, std::ostream& error);
[[nodiscard]] std::vector<std::optional<output_target>> resolve_outputs(
    std::initializer_list<output_request> requests, std::ostream& error);

[[nodiscard]] bool takes_standard_output(const std::vector<std::optional<output_target>>& targets);

class temporary_file;

// The bytes of one output. A regular file is written to a new temporary file
// in the same folder, with the mode (and, for the superuser, the owner) of the
// file it replaces, and renamed onto it on commit; until then the target is
// untouched, and an abandoned or interrupted output leaves nothing behind.
// Standard output is written as it goes; a device or FIFO is opened now
// (which waits for a FIFO's reader) and written as it is.
class output_file {
 public:
  enum class start { empty, with_existing_content };

  // `with_existing_content` begins a regular file's new version with its
  // current bytes, for a file that is appended to. Throws usage_error when the
  // target may not be written, io_error for any other failure.
  output_file(const output_target& target, std::ostream& standard_output,
              start beginning = start::empty);
  ~output_file();
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  [[nodiscard]] std::ostream& stream() noexcept { return *stream_; }

  // The temporary file of a regular target, for writers that take a file name.
  [[nodiscard]] std::optional<std::string> temporary_path() const;

  // Makes the output final; throws io_error naming the file and the reason
  // when any write, the flush, the close or the rename failed.
  void commit();

  [[nodiscard]] const output_target& target() const noexcept { return target_; }

 private:
  [[noreturn]] void fail(int error) const;

  output_target target_;
  std::unique_ptr<temporary_file> temporary_;
  int descriptor_ = -1;
  std::unique_ptr<std::ostream> own_stream_;
  std::ostream* stream_ = nullptr;
};

// A file of the tool's own, removed when it goes and on interruption.
class temporary_file {
 public:
  // Creates "<name>.tmp-<process>-<n>" in `folder`, exclusively, with `mode`
  // (the umask applies). Throws std::system_error.
  temporary_file(const std::filesystem::path& folder, const std::string& name, mode_t mode);
  ~temporary_file();
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;

  [[nodiscard]] int descriptor() const noexcept { return descriptor_; }
  [[nodiscard]] const std::string& path() const noexcept { return path_; }

  // Closes the descriptor; returns 0 or the errno of the failure.
  int close() noexcept;
  // Renames onto `target`; returns 0 or the errno of the failure.
  int rename_onto(const std::filesystem::path& target) noexcept;

 private:
  std::string path_;
  int descriptor_ = -1;
  bool renamed_ = false;
};

// Writes what `descriptor` holds from its start to `out`; returns 0 or the
// errno of a failed read.
int copy_content(int descriptor, std::ostream& out);

}  // namespace stackgep::lab
