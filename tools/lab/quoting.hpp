// Echoing what the user typed in a one-line message: every message that shows
// an argument goes through these, so a terminal escape, a stray byte or a
// 100 KB value never reaches the screen as it came.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace stackgep::lab {

// Characters of a value shown before it is cut.
inline constexpr std::size_t most_quoted_characters = 80;

// `text` between `quote` marks: control characters (C0, DEL and C1) and bytes
// that are not UTF-8 written as \xNN (\n, \r, \t as such), the quote mark and
// the backslash escaped. A value of more than about 80 characters is cut,
// followed by "..." and its length in bytes.
[[nodiscard]] std::string quoted_text(std::string_view text, char quote = '"');

// The same escaping without quote marks, for a whole message that may hold
// arguments (the parser's own); cut after `most` characters with "...".
[[nodiscard]] std::string printable(std::string_view text, std::size_t most = 240);

}  // namespace stackgep::lab
