/*
 * Checks, over a table of inputs, that PrintableText keeps well-formed visible UTF-8 and writes
 * the other bytes as \x and two lowercase hex digits. A malformed or invisible sequence is escaped
 * byte by byte. Backslashes pass unchanged, which is why escaped output can go through again
 * unaltered.
 */
#include "platform/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

using namespace std::string_literals;

TEST(PrintableTextTest, ShowsEveryByteThatIsNotPrintableTextAsHex) {
  // The s suffix keeps the bytes after the NUL, and literals such as "\x9b" "2J" are split because
  // the hex escape would take the 2 as another digit.
  const struct {
    const char* what;
    std::string text, shown;
  } cases[] = {
      {"plain text", "run 1: score 12, \"opener\" \\ ok", "run 1: score 12, \"opener\" \\ ok"},
      {"terminal escape and bell", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
      {"line breaks and tab", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
      {"NUL and DEL", "a\0b\x7f"s, "a\\x00b\\x7f"},
      {"accents and emoji stay", "caf\xc3\xa9 \xf0\x9f\x8e\xb2", "caf\xc3\xa9 \xf0\x9f\x8e\xb2"},
      {"C1 control (CSI) in UTF-8",
       "a\xc2\x9b"
       "2J",
       "a\\xc2\\x9b2J"},
      {"raw 8-bit CSI",
       "a\x9b"
       "2J",
       "a\\x9b2J"},
      {"right-to-left override", "x\xe2\x80\xaey", "x\\xe2\\x80\\xaey"},
      {"line separator", "x\xe2\x80\xa8y", "x\\xe2\\x80\\xa8y"},
      {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"surrogate half", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"sequence cut short", "\xe2\x82", "\\xe2\\x82"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PrintableText(c.text), c.shown);
    EXPECT_EQ(PrintableText(c.shown), c.shown) << "escaping twice changes nothing";
  }
}

}  // namespace
}  // namespace tw
