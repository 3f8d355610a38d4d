/*
 * Buffers output for a file descriptor and keeps the errno of the first failed write. overflow and
 * sync both go through write_buffered, which hands over the buffered bytes and starts the buffer
 * afresh; once error_ is set, later calls write nothing and report failure.
 */
#include "tools/lab/descriptor_stream.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace stackgep::lab {

descriptor_buffer::descriptor_buffer(int descriptor) : descriptor_(descriptor) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

descriptor_buffer::~descriptor_buffer() {
  // The result is lost here, so a caller that must know of a failure has to flush before the
  // stream is destroyed.
  write_buffered();
}

bool descriptor_buffer::write_buffered() noexcept {
  const char* from = pbase();
  const char* const end = pptr();
  while (error_ == 0 && from < end) {
    const ssize_t written = ::write(descriptor_, from, static_cast<std::size_t>(end - from));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // Zero counts as an error too, since retrying it could loop forever.
    if (written <= 0) {
      error_ = written < 0 ? errno : EIO;
      break;
    }
    from += written;
  }
  // What could not be written is dropped: after a failure the stream is bad
  // and nothing more reaches the descriptor.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return error_ == 0;
}

descriptor_buffer::int_type descriptor_buffer::overflow(int_type c) {
  if (!write_buffered()) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int descriptor_buffer::sync() {
  return write_buffered() ? 0 : -1;
}

// The base is built before buffer_, so it starts with none; rdbuf then attaches it and clears the
// bad state the null left.
descriptor_stream::descriptor_stream(int descriptor) : std::ostream(nullptr), buffer_(descriptor) {
  rdbuf(&buffer_);
}

void hold_standard_descriptors() noexcept {
  // Ascending order matters: open takes the lowest free number, so lower ones must be filled
  // first.
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
      // The lowest free number, which is this one.
      ::open("/dev/null", O_RDONLY);
    }
  }
}

std::string write_failure_reason(const std::ostream& stream) {
  const auto* buffer = dynamic_cast<const descriptor_buffer*>(stream.rdbuf());
  if (buffer != nullptr && buffer->error() != 0) {
    return std::strerror(buffer->error());
  }
  return "write failed";
}

}  // namespace stackgep::lab
