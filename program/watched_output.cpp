/*
 * Stores no characters itself: overflow, xsputn and sync each hand their work to the target at
 * once and record a refusal.
 */
#include "program/watched_output.hpp"

#include <cerrno>
#include <cstring>

namespace stackgep {

void watched_buffer::record_failure(int error_number) {
  if (!failed_) {
    failed_ = true;
    reason_ = error_number != 0 ? std::strerror(error_number) : "write failed";
  }
}

watched_buffer::int_type watched_buffer::overflow(int_type c) {
  // Eof carries no character, so nothing is sent and success is reported.
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  // Cleared so that an older error is not taken for this write's reason.
  errno = 0;
  if (target_ == nullptr || traits_type::eq_int_type(target_->sputc(traits_type::to_char_type(c)),
                                                     traits_type::eof())) {
    record_failure(errno);
    return traits_type::eof();
  }
  return c;
}

std::streamsize watched_buffer::xsputn(const char* text, std::streamsize count) {
  errno = 0;
  const std::streamsize written = target_ == nullptr ? 0 : target_->sputn(text, count);
  // A short count is a failure too: 3 of 5 characters taken records one and returns 3.
  if (written != count) {
    record_failure(errno);
  }
  return written;
}

int watched_buffer::sync() {
  errno = 0;
  if (target_ == nullptr || target_->pubsync() != 0) {
    record_failure(errno);
    return -1;
  }
  return 0;
}

}  // namespace stackgep
