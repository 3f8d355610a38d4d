// An output stream over a file descriptor that remembers why a write failed,
// so a failure can be told with the system's reason (a full disk, a closed
// standard output) rather than as a bare failed stream.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>
#include <string>

namespace stackgep::lab {

class descriptor_buffer : public std::streambuf {
 public:
  // Writes to `descriptor`, which stays open: closing it is the owner's job.
  explicit descriptor_buffer(int descriptor);
  ~descriptor_buffer() override;
  descriptor_buffer(const descriptor_buffer&) = delete;
  descriptor_buffer& operator=(const descriptor_buffer&) = delete;

  // The errno of the first failed write, 0 while none failed.
  [[nodiscard]] int error() const noexcept { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool write_buffered() noexcept;

  int descriptor_;
  int error_ = 0;
  std::array<char, 1 << 16> buffer_{};
};

class descriptor_stream : public std::ostream {
 public:
  explicit descriptor_stream(int descriptor);

  [[nodiscard]] int error() const noexcept { return buffer_.error(); }

 private:
  descriptor_buffer buffer_;
};

// Gives each closed standard descriptor (input, output, error) a stand-in
// that fails every write: /dev/null opened for reading. No file the tool
// opens then takes their numbers, and a write to a closed standard output
// still fails, as the user should hear.
void hold_standard_descriptors() noexcept;

// Why writing to `stream` failed: the system's reason when the stream writes
// to a descriptor and one was given, otherwise a plain "write failed".
[[nodiscard]] std::string write_failure_reason(const std::ostream& stream);

}  // namespace stackgep::lab
