/*
 * Turns an output argument into a checked target, then writes it so that an existing regular file
 * keeps its earlier content until the new one is complete. resolve_outputs sorts arguments into
 * standard output, regular files and direct targets, and refuses unusable ones with usage_error
 * before anything is created. An output_file then sets up a stream for one target: a regular file
 * is written as a temporary_file in the same folder, the other kinds are written straight.
 * commit() has to come last, since it renames the temporary over the target; without it the
 * temporary is deleted.
 */
#include "tools/lab/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "tools/lab/arguments.hpp"
#include "tools/lab/descriptor_stream.hpp"
#include "tools/lab/interruption.hpp"
#include "tools/lab/quoting.hpp"

namespace stackgep::lab {

namespace {

// As many symbolic links in a row as the system itself follows.
constexpr int most_link_hops = 40;
// The longest file name most file systems take.
constexpr std::size_t longest_name = 255;
// Tested as a whole: mode 0444 has none of these bits and counts as read-only, while 0644 has the
// owner's bit and goes on to the access check.
constexpr mode_t any_write = S_IWUSR | S_IWGRP | S_IWOTH;
// Masks off the file type and the set-id and sticky bits: 0104755 becomes 0755.
constexpr mode_t permission_bits = 0777;

// Errors that mean the target may not be written, as opposed to a failure of
// the system while writing it.
bool is_refusal(int error) noexcept {
  // Decides the exception type in output_file::fail: these errors become a usage_error, while
  // others, such as ENOSPC or EIO, become an io_error.
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case ENXIO:
    case ETXTBSY:
      return true;
    default:
      return false;
  }
}

std::string cannot_write(const output_target& target, const std::string& why) {
  return target.option + ": cannot write " + quoted_text(target.argument) + ": " + why;
}

// Never returns, so callers go on as if the check had passed, and final_path needs no return value
// after it.
[[noreturn]] void refuse(const output_target& target, const std::string& why) {
  throw usage_error(cannot_write(target, why));
}

// 0 when this user may write the file or folder, else the reason: EROFS for
// one without any write permission, which the superuser too leaves alone (a
// read-only mark means "keep it"), else why access is denied.
int write_permission(const std::filesystem::path& path, const struct stat& status,
                     int access) noexcept {
  if ((status.st_mode & any_write) == 0) {
    return EROFS;
  }
  // AT_EACCESS checks with the effective user and group, the ones that a later open uses, rather
  // than the real ones.
  return ::faccessat(AT_FDCWD, path.c_str(), access, AT_EACCESS) == 0 ? 0 : errno;
}

// Keeps what later steps need from one stat: device and inode for same_file, the link count for
// the note in resolve_outputs, and mode, owner and group for the file that replaces this one.
void take_identity(output_target& target, const struct stat& status) noexcept {
  target.exists = true;
  target.device = static_cast<std::uint64_t>(status.st_dev);
  target.inode = static_cast<std::uint64_t>(status.st_ino);
  target.hard_links = static_cast<std::uint64_t>(status.st_nlink);
  target.mode = status.st_mode;
  target.owner = status.st_uid;
  target.group = status.st_gid;
}

// Standard output's own file, where it has one.
bool is_standard_output(const struct stat& status) noexcept {
  struct stat output {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == status.st_dev &&
         output.st_ino == status.st_ino;
}

// Follows the symbolic links that `argument` names, one after the other,
// to the file that receives the bytes (which may not exist yet).
std::filesystem::path final_path(const output_target& target) {
  std::filesystem::path path = target.argument;
  for (int hops = 0;; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      // A missing name is a valid end of the chain, because the file may still have to be created.
      // Other errors, such as a folder that may not be searched, are refused.
      if (errno == ENOENT) {
        return path;
      }
      refuse(target, std::strerror(errno));
    }
    if (!S_ISLNK(status.st_mode)) {
      return path;
    }
    // Checked before following: hops 0 to 39 follow 40 links, and a 41st is refused with ELOOP, so
    // a loop of links ends here.
    if (hops == most_link_hops) {
      refuse(target, std::strerror(ELOOP));
    }
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(path, error);
    if (error) {
      refuse(target, error.message());
    }
    // A relative link counts from the folder that holds the link, not from the working folder: a/b
    // linking to c/d leads to a/c/d.
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
}

// The folder matters even when the file itself is writable, because the temporary is created there
// and then renamed, and both change the folder's entries.
void check_folder(const output_target& target) {
  std::filesystem::path folder = target.path.parent_path();
  // A bare name such as out.csv has no parent path; its folder is the working one.
  if (folder.empty()) {
    folder = ".";
  }
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) {
    refuse(target, std::strerror(errno));
  }
  if (!S_ISDIR(status.st_mode)) {
    refuse(target, std::strerror(ENOTDIR));
  }
  // Creating or renaming an entry takes write permission and search permission on the folder
  // together.
  if (const int error = write_permission(folder, status, W_OK | X_OK); error != 0) {
    refuse(target, "its folder is not writable (" +
                       std::string(error == EROFS ? "read-only" : std::strerror(error)) + ")");
  }
}

// A path of a file that does not exist yet, its folders' links followed.
std::filesystem::path resolved(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) {
    return path.lexically_normal();
  }
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

// Compares by identity where a file exists, so two names joined by a hard or symbolic link count
// as one file. An existing file never equals a missing one, and two missing ones are compared by
// their resolved paths.
bool same_file(const output_target& a, const output_target& b) {
  if (a.kind == target_kind::standard_output && b.kind == target_kind::standard_output) {
    return true;
  }
  if (a.exists || b.exists) {
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
  }
  return resolved(a.path) == resolved(b.path);
}

std::string named(const output_target& target) {
  return target.argument == "-" ? std::string("standard output") : quoted_text(target.argument);
}

std::string file_name_of(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.empty() ? std::string("output") : name;
}

}  // namespace

// Works out the kind and final path of one argument without creating or opening anything. It stops
// at the first reason for refusal, and a target it returns has passed the checks for its kind.
output_target resolve_output(std::string_view option, const std::string& argument) {
  output_target target;
  target.option = option;
  target.argument = argument;
  if (argument == "-") {
    target.kind = target_kind::standard_output;
    struct stat status {};
    // The identity is kept for "-" too, so that same_file can match it with another name of the
    // same terminal or device, which is resolved as a direct target.
    if (::fstat(STDOUT_FILENO, &status) == 0) {
      take_identity(target, status);
    }
    return target;
  }
  if (argument.empty()) {
    refuse(target, "expected a file name, or - for standard output");
  }
  // What the name leads to, as the system opens it: this also reads the links
  // of /dev/stdout and /proc/self/fd, which may lead to a pipe of no name.
  struct stat status {};
  if (::stat(argument.c_str(), &status) != 0) {
    if (errno != ENOENT) {
      refuse(target, std::strerror(errno));
    }
    // A new file, maybe at the end of a link to a name not made yet.
    target.path = final_path(target);
    target.kind = target_kind::regular_file;
    check_folder(target);
    return target;
  }
  take_identity(target, status);
  if (S_ISDIR(status.st_mode)) {
    refuse(target, "it is a folder");
  }
  if (S_ISBLK(status.st_mode) || S_ISSOCK(status.st_mode)) {
    refuse(target, S_ISBLK(status.st_mode) ? "it is a block device" : "it is a socket");
  }
  const bool regular = S_ISREG(status.st_mode);
  // With output redirected to out.csv and out.csv also given as the argument, the bytes go through
  // the descriptor already open. Replacing the file instead would leave standard output writing to
  // the old one, which no longer has that name.
  if ((regular || S_ISFIFO(status.st_mode)) && is_standard_output(status)) {
    target.kind = target_kind::standard_output;
    return target;
  }
  if (const int error = write_permission(argument, status, W_OK); error != 0) {
    refuse(target, error == EROFS ? "the file is read-only" : std::strerror(error));
  }
  // A pipe or character device can't be replaced by a rename, so it is opened and written in
  // place, under the name as given.
  if (!regular) {
    target.kind = target_kind::direct;
    target.path = argument;
    return target;
  }
  // A regular file is replaced in its own folder: where the links lead.
  target.kind = target_kind::regular_file;
  target.path = final_path(target);
  struct stat final_status {};
  // A link under /proc/self/fd can open a file whose link text is not a usable path, for instance
  // once the file was deleted. The path found by reading links must therefore reach the same
  // device and inode that stat saw, or the rename would hit another name.
  if (::stat(target.path.c_str(), &final_status) != 0 || final_status.st_dev != status.st_dev ||
      final_status.st_ino != status.st_ino) {
    refuse(target, "its links do not lead to a file that can be replaced");
  }
  check_folder(target);
  return target;
}

// Compares each target with those before it, so the error is laid on the later option and names
// the earlier one as the holder. With three targets the pairs are 1-0, 2-0 and 2-1.
void require_distinct(std::span<const output_target> targets) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (same_file(targets[i], targets[j])) {
        if (targets[i].argument == "-" && targets[j].argument == "-") {
          throw usage_error(targets[i].option + ": standard output is taken by " +
                            targets[j].option + " already; give each output a file of its own");
        }
        throw usage_error(targets[i].option + ": " + named(targets[i]) + " is the same file as " +
                          targets[j].option + " " + named(targets[j]) +
                          "; give each output a file of its own");
      }
    }
  }
}

bool takes_standard_output(std::span<const output_target> targets) noexcept {
  for (const output_target& target : targets) {
    if (target.kind == target_kind::standard_output) {
      return true;
    }
  }
  return false;
}

// Returns one entry per request in the same order, empty where no argument was given: given,
// absent, given yields three entries with the second empty. Only the given ones are compared with
// each other.
std::vector<std::optional<output_target>> resolve_outputs(std::span<const output_request> requests,
                                                          std::ostream& error) {
  std::vector<std::optional<output_target>> targets;
  std::vector<output_target> given;
  for (const output_request& request : requests) {
    if (request.argument) {
      given.push_back(resolve_output(request.option, *request.argument));
      targets.emplace_back(given.back());
    } else {
      targets.emplace_back();
    }
  }
  require_distinct(given);
  // Comes after require_distinct, so a refused command line prints no note about hard links.
  for (const output_target& target : given) {
    if (target.kind == target_kind::regular_file && target.hard_links > 1) {
      error << "stackgep-lab: note: " << target.option << ": " << quoted_text(target.argument)
            << " has " << target.hard_links
            << " hard links; the new file takes this name only, the other names keep the "
               "earlier content\n";
    }
  }
  return targets;
}

std::vector<std::optional<output_target>> resolve_outputs(
    std::initializer_list<output_request> requests, std::ostream& error) {
  return resolve_outputs(std::span<const output_request>(requests.begin(), requests.size()), error);
}

// Drops the empty entries and asks the span overload, so an output that wasn't requested never
// counts as standard output.
bool takes_standard_output(const std::vector<std::optional<output_target>>& targets) {
  std::vector<output_target> given;
  for (const std::optional<output_target>& target : targets) {
    if (target) {
      given.push_back(*target);
    }
  }
  return takes_standard_output(given);
}

// Creates the file under a name not in use. The lock spans both the creation and
// remember_temporary, so that an interruption held off by it can't fall between them and miss the
// new file.
temporary_file::temporary_file(const std::filesystem::path& folder, const std::string& name,
                               mode_t mode) {
  // Shared by every temporary_file in the process and raised on each try, so the loop moves to a
  // new name after a clash.
  static std::atomic<unsigned> counter{0};
  const auto lock = hold_off_interruption();
  for (;;) {
    const std::string suffix =
        ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // Shortens the name, never the suffix that makes it unique. For process 1234 and counter 0 the
    // suffix .tmp-1234-0 has 11 characters, which leaves 244 for the name.
    const std::string base = name.substr(0, longest_name - suffix.size()) + suffix;
    const std::string path = (folder / base).string();
    // O_EXCL makes the call fail with EEXIST rather than open a file or link that already has this
    // name.
    descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor_ >= 0) {
      path_ = path;
      remember_temporary(path_);
      return;
    }
    // A name left by an earlier process of the same number: take the next.
    if (errno != EEXIST) {
      throw std::system_error(errno, std::generic_category());
    }
  }
}

temporary_file::~temporary_file() {
  close();
  // After a successful rename the content belongs to the target, and there is nothing left to
  // unlink under the temporary name.
  if (!renamed_) {
    const auto lock = hold_off_interruption();
    ::unlink(path_.c_str());
    forget_temporary(path_);
  }
}

// May be called again: the descriptor is set to -1 even when closing fails, so the destructor's
// call after commit() does nothing and can't close a number since given to another file.
int temporary_file::close() noexcept {
  if (descriptor_ < 0) {
    return 0;
  }
  const int result = ::close(descriptor_);
  descriptor_ = -1;
  return result == 0 ? 0 : errno;
}

// Returns 0 or the errno value. On failure renamed_ stays false and the path stays remembered, so
// the destructor still deletes the temporary.
int temporary_file::rename_onto(const std::filesystem::path& target) noexcept {
  const auto lock = hold_off_interruption();
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    return errno;
  }
  renamed_ = true;
  forget_temporary(path_);
  return 0;
}

// Returns 0 at the end of the file or the errno value of a failed read. Failed writes are not
// returned: they stay in the stream's state, and the caller finds them by flushing.
int copy_content(int descriptor, std::ostream& out) {
  std::array<char, 1 << 16> buffer{};
  for (off_t at = 0;;) {
    // Reads at its own offset, leaving the descriptor's position alone. An interrupted read is
    // repeated at the same offset, since `at` grows only after the bytes are written out.
    const ssize_t read = ::pread(descriptor, buffer.data(), buffer.size(), at);
    if (read < 0 && errno == EINTR) {
      continue;
    }
    if (read < 0) {
      return errno;
    }
    if (read == 0) {
      return 0;
    }
    out.write(buffer.data(), read);
    at += read;
  }
}

output_file::output_file(const output_target& target, std::ostream& standard_output,
                         start beginning)
    : target_(target) {
  if (target_.kind == target_kind::standard_output) {
    stream_ = &standard_output;
    return;
  }
  if (target_.kind == target_kind::direct) {
    // Neither O_CREAT nor O_TRUNC: a target that has vanished since the check is refused through
    // fail rather than made anew. O_NOCTTY keeps a terminal opened here from becoming the
    // controlling one.
    descriptor_ = ::open(target_.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor_ < 0) {
      fail(errno);
    }
    struct stat status {};
    if (::fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode)) {
      // Made a regular file since it was checked: never written in place.
      ::close(descriptor_);
      refuse(target_, "it became a regular file while the tool started");
    }
  } else {
    std::filesystem::path folder = target_.path.parent_path();
    // A replacement starts as readable by its owner alone and gets the old file's permissions
    // further down, so a private file isn't exposed meanwhile. A new file asks for 0666, which the
    // umask reduces, to 0644 for a umask of 022.
    const mode_t mode = target_.exists ? S_IRUSR | S_IWUSR : 0666;
    try {
      temporary_ = std::make_unique<temporary_file>(folder.empty() ? "." : folder,
                                                    file_name_of(target_.path), mode);
    } catch (const std::system_error& error) {
      fail(error.code().value());
    }
    descriptor_ = temporary_->descriptor();
    if (target_.exists) {
      // The superuser gives the new file the old one's owner; anyone may keep
      // a group they belong to. Then the mode, which a change of owner clears
      // of set-id bits.
      if (::fchown(descriptor_, target_.owner, target_.group) != 0 &&
          ::fchown(descriptor_, static_cast<uid_t>(-1), target_.group) != 0) {
        errno = 0;
      }
      if (::fchmod(descriptor_, target_.mode & permission_bits) != 0) {
        fail(errno);
      }
    }
  }
  own_stream_ = std::make_unique<descriptor_stream>(descriptor_);
  stream_ = own_stream_.get();
  // Because the regular file is replaced and not appended to, keeping its content means copying it
  // into the temporary first. Later writes then follow it.
  if (beginning == start::with_existing_content && target_.exists &&
      target_.kind == target_kind::regular_file) {
    const int existing = ::open(target_.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (existing < 0) {
      fail(errno);
    }
    const int error = copy_content(existing, *stream_);
    ::close(existing);
    if (error != 0) {
      fail(error);
    }
    // Brings out write errors that copy_content leaves in the stream, such as a full disk, before
    // the caller adds anything.
    if (!stream_->flush()) {
      throw io_error(target_.option + ": writing " + named(target_) +
                     " failed: " + write_failure_reason(*stream_));
    }
  }
}

// The stream goes before the descriptor it writes to. A temporary is closed, and deleted if it was
// never renamed, when the member temporary_ is destroyed after this body.
output_file::~output_file() {
  own_stream_.reset();
  if (target_.kind == target_kind::direct && descriptor_ >= 0) {
    ::close(descriptor_);
  }
}

void output_file::fail(int error) const {
  if (is_refusal(error)) {
    refuse(target_, std::strerror(error));
  }
  throw io_error(target_.option + ": writing " + named(target_) +
                 " failed: " + std::strerror(error));
}

// Has a value just for a regular file; standard output and direct targets have no temporary.
std::optional<std::string> output_file::temporary_path() const {
  if (temporary_) {
    return temporary_->path();
  }
  return std::nullopt;
}

// Throws io_error at the first step that fails. For a regular file the steps are flush, fsync,
// close and rename; a failure in any of them leaves the target as it was, and the temporary goes
// with this object.
void output_file::commit() {
  const auto failed = [this](const std::string& reason) {
    throw io_error(target_.option + ": writing " + named(target_) + " failed: " + reason);
  };
  // Must precede fsync and close, which can't reach bytes still held in the stream's buffer.
  if (!stream_->flush()) {
    failed(write_failure_reason(*stream_));
  }
  if (target_.kind == target_kind::standard_output) {
    return;
  }
  if (target_.kind == target_kind::direct) {
    const int descriptor = descriptor_;
    // Cleared before closing, so that the destructor doesn't close the same number again, even
    // when this close fails and throws.
    descriptor_ = -1;
    if (::close(descriptor) != 0) {
      failed(std::strerror(errno));
    }
    return;
  }
  // On the disk before its name: a crash leaves the old file or the new one.
  if (::fsync(descriptor_) != 0) {
    failed(std::strerror(errno));
  }
  if (const int error = temporary_->close(); error != 0) {
    failed(std::strerror(error));
  }
  if (const int error = temporary_->rename_onto(target_.path); error != 0) {
    failed(std::strerror(error));
  }
}

}  // namespace stackgep::lab
