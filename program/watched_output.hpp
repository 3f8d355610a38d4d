// Output that remembers why it failed. The program goes on through a failed
// write exactly as before (the console dialogue and the runs do not change),
// but the first failure and the system's reason are kept, so that the end of
// the program can say what was lost and exit accordingly.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace stackgep {

// Passes every character on to another buffer and keeps the reason of the
// first write or flush that the other buffer refused.
class watched_buffer : public std::streambuf {
 public:
  explicit watched_buffer(std::streambuf* target) noexcept : target_(target) {}

  [[nodiscard]] bool failed() const noexcept { return failed_; }
  // The system's reason for the first failure, "write failed" when it gave
  // none.
  [[nodiscard]] const std::string& reason() const noexcept { return reason_; }
  // Records a failure found outside the buffer, such as a failed close.
  void record_failure(int error_number);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::streambuf* target_;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace stackgep
