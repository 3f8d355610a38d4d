#include "tools/lab/quoting.hpp"

#include <array>
#include <cstdint>

namespace stackgep::lab {

namespace {

// The length of the UTF-8 sequence that starts `text`, or 0 when it is not
// one: overlong forms, surrogates and values beyond U+10FFFF are refused.
std::size_t utf8_sequence(std::string_view text) noexcept {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t value = 0;
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) {
      return 0;
    }
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  constexpr std::array<std::uint32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  return length;
}

void append_byte_escape(std::string& out, unsigned char byte) {
  constexpr std::string_view digits = "0123456789abcdef";
  out += "\\x";
  out += digits[byte >> 4];
  out += digits[byte & 0x0Fu];
}

// Appends the escaped form of the character at the start of `text` and
// returns how many bytes it took.
std::size_t append_escaped(std::string& out, std::string_view text, char quote) {
  const char c = text.front();
  const std::size_t length = utf8_sequence(text);
  if (length == 1) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      append_byte_escape(out, byte);
    } else {
      if (quote != '\0' && (c == quote || c == '\\')) {
        out += '\\';
      }
      out += c;
    }
    return 1;
  }
  if (length == 0) {
    append_byte_escape(out, static_cast<unsigned char>(c));
    return 1;
  }
  // C1 controls, U+0080..U+009F, act on some terminals as escapes do.
  if (length == 2 && static_cast<unsigned char>(c) == 0xC2 &&
      static_cast<unsigned char>(text[1]) < 0xA0) {
    append_byte_escape(out, 0xC2);
    append_byte_escape(out, static_cast<unsigned char>(text[1]));
    return 2;
  }
  out.append(text.substr(0, length));
  return length;
}

// Escapes characters of `text` until `most` characters are written; returns
// the bytes consumed.
std::size_t escape_into(std::string& out, std::string_view text, char quote, std::size_t most) {
  std::size_t at = 0;
  for (std::size_t written = 0; at < text.size() && written < most; ++written) {
    at += append_escaped(out, text.substr(at), quote);
  }
  return at;
}

}  // namespace

std::string quoted_text(std::string_view text, char quote) {
  std::string out(1, quote);
  const std::size_t consumed = escape_into(out, text, quote, most_quoted_characters);
  out += quote;
  if (consumed < text.size()) {
    out += "... (" + std::to_string(text.size()) + " bytes)";
  }
  return out;
}

std::string printable(std::string_view text, std::size_t most) {
  std::string out;
  if (escape_into(out, text, '\0', most) < text.size()) {
    out += "...";
  }
  return out;
}

}  // namespace stackgep::lab
