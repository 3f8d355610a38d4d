// Arguments echoed in messages: escaped where a terminal would act on them or
// show garbage, and cut when long.
#include <gtest/gtest.h>

#include "lab_run.hpp"
#include "tools/lab/quoting.hpp"

namespace stackgep::lab::testing {
namespace {

TEST(quoting, escapes_control_bytes_and_invalid_utf8_and_cuts_long_values) {
  struct row {
    const char* shows;
    std::string text;
    std::string quoted;
  };
  const std::string eighty(80, 'a');
  // Each accent takes two bytes, so the string has 81 characters in 162 bytes. The limit of 80
  // characters keeps 160 bytes and never splits a character, while the note after the cut gives
  // the full size in bytes.
  std::string eighty_one_accents;
  for (int i = 0; i < 81; ++i) {
    eighty_one_accents += "\xc3\xa9";
  }
  // The text with a zero byte is given its length, as a plain literal would end at the zero. The
  // C1 row splits its literals because the 2 after \x9b would be read as another hex digit. In an
  // invalid sequence each byte is escaped by itself.
  const row rows[] = {
      {"plain text as it is", "report.txt", "\"report.txt\""},
      {"a terminal escape", "1\x1b[31m", "\"1\\x1b[31m\""},
      {"line end, return, tab", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
      {"a zero byte and DEL", std::string("a\0b\x7f", 4), "\"a\\x00b\\x7f\""},
      {"the quote mark and the backslash", "say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
      {"valid UTF-8 as it is", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"bytes that are no UTF-8", "\xff\xfe", "\"\\xff\\xfe\""},
      {"a sequence cut short", "a\xc3", "\"a\\xc3\""},
      {"an overlong form", "\xc0\xaf", "\"\\xc0\\xaf\""},
      {"a surrogate", "\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},
      {"a C1 control",
       "\xc2\x9b"
       "2J",
       "\"\\xc2\\x9b"
       "2J\""},
      {"80 characters whole", eighty, "\"" + eighty + "\""},
      {"81 characters cut", eighty + "b", "\"" + eighty + "\"... (81 bytes)"},
      {"characters counted, not bytes", eighty_one_accents,
       "\"" + eighty_one_accents.substr(0, 160) + "\"... (162 bytes)"},
      {"empty", "", "\"\""},
  };
  for (const row& r : rows) {
    EXPECT_EQ(quoted_text(r.text), r.quoted) << r.shows;
  }
  // The second argument chooses the quote mark, and it is that mark which gets the backslash.
  EXPECT_EQ(quoted_text("'", '\''), "'\\''");
  // Without quotes around the text a double quote inside needs no escape, but control bytes still
  // do.
  EXPECT_EQ(printable("unknown \x1b[2J \"x\""), "unknown \\x1b[2J \"x\"");
  EXPECT_EQ(printable(std::string(300, 'z'), 10), std::string(10, 'z') + "...");
}

TEST(quoting, every_message_that_echoes_an_argument_escapes_and_cuts_it) {
  // Long enough that an uncut echo would break the limit of 400 bytes below.
  const std::string huge(100000, '7');
  struct row {
    std::vector<std::string> arguments;
    const char* shows;  // in the message
  };
  const row rows[] = {
      {{"replay", "--seed", huge}, "\"... (100000 bytes)"},
      {{"replay", "--seed", "1\x1b[2J"}, "\"1\\x1b[2J\""},
      {{"frob\x1b]0;x\x07"}, "\"frob\\x1b]0;x\\x07\""},
      {{"replay", "--seed", "1", "--col\x1bour"}, "--col\\x1bour"},
      {{"replay", "--seed", "1", "--answer", "\xff"}, "\"\\xff\""},
      {{"study", "--seeds", "1-2", "--jobs", "\xc2\x9b"}, "\"\\xc2\\x9b\""},
      {{"eval", "ARNuuuuuu ACNpppppp Cuuuuuuu\x1b"}, "'\\x1b'"},
      {{"eval", "ARNuuuuuu ACNpppppp Cuuuuuuuu", "--stack", "\x1b"}, "'\\x1b' in \"\\x1b\""},
      {{"replay", "--seed", "1", "--trace", "/no/such\x1b/" + huge}, "--trace: cannot write"},
  };
  for (const row& r : rows) {
    const lab_run run = run_tool(r.arguments);
    SCOPED_TRACE(r.shows);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.error.find(r.shows), std::string::npos) << run.error.substr(0, 400);
    // A line end in an argument must not split the message in two.
    EXPECT_EQ(lines_of(run.error).size(), 1u);
    EXPECT_LT(run.error.size(), 400u);
    // The last byte, the message's own line end, is left out. The cast is needed where char is
    // signed: bytes of UTF-8 from 0x80 up would be negative and fail the comparison.
    for (const char c : run.error.substr(0, run.error.size() - 1)) {
      EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << run.error;
    }
  }
}

}  // namespace
}  // namespace stackgep::lab::testing
