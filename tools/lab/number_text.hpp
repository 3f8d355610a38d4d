// Numbers as the tables and records write them: whole numbers in digits,
// doubles in the shortest text that reads back as the same double, appended
// to a line being built.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

namespace stackgep::lab {

inline void append_integer(std::string& line, std::int64_t value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  line.append(buffer.data(), result.ptr);
}

// "30", "0.54", "1e-07": valid in CSV and JSON alike; a value that is not a
// number (never written by a study) as "nan".
inline void append_exact(std::string& line, double value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (result.ec != std::errc()) {
    line += "nan";
    return;
  }
  line.append(buffer.data(), result.ptr);
}

}  // namespace stackgep::lab
