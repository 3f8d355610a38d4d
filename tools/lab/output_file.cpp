#include "tools/lab/output_file.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "tools/lab/arguments.hpp"

namespace stackgep::lab {

namespace {

// Unique among the temporary files of this process, even for one target
// named twice.
std::filesystem::path temporary_beside(const std::filesystem::path& target) {
  static std::atomic<int> counter{0};
  std::filesystem::path temporary = target;
  temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return temporary;
}

std::string reason(int error_number) {
  return error_number != 0 ? std::string(std::strerror(error_number)) : "write failed";
}

}  // namespace

output_file::output_file(std::filesystem::path target, std::string_view option)
    : target_(std::move(target)), temporary_(temporary_beside(target_)), option_(option) {
  const std::string cannot_write =
      option_ + ": cannot write \"" + target_.string() + "\"; expected a writable file path";
  std::error_code ignored;
  if (target_.empty() || std::filesystem::is_directory(target_, ignored)) {
    throw usage_error(cannot_write + " (it is a folder)");
  }
  errno = 0;
  stream_.open(temporary_, std::ios::binary | std::ios::trunc);
  if (!stream_.is_open()) {
    throw usage_error(cannot_write + " (" + reason(errno) + ")");
  }
}

output_file::~output_file() {
  if (!committed_) {
    stream_.close();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

void output_file::commit() {
  stream_.flush();
  const bool written = static_cast<bool>(stream_);
  stream_.close();
  std::error_code renamed;
  if (written && !stream_.fail()) {
    std::filesystem::rename(temporary_, target_, renamed);
  }
  if (!written || stream_.fail() || renamed) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    committed_ = true;
    throw usage_error(option_ + ": cannot write \"" + target_.string() + "\" (" +
                      (renamed ? renamed.message() : std::string("write failed")) + ")");
  }
  committed_ = true;
}

}  // namespace stackgep::lab
