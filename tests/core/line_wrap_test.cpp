/*
 * Checks WrapAtBlanks and ExpandTabs. A table of cases fixes the wrapping rules: text that fits
 * comes back as is, a break falls at the last blank that fits, blanks at a break are dropped, the
 * first line keeps its indent, and a word wider than a line is cut into width-sized pieces. A long
 * generated paragraph checks that wrapping loses no word and ends no line early.
 */
#include "core/text/line_wrap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillo {
namespace {

using Lines = std::vector<std::string>;

TEST(WrapAtBlanks, BreaksAtBlanksAndBreaksOnlyWordsThatFitNoLine) {
  struct Case {
    const char* name;
    std::string text;
    size_t width;
    Lines lines;
  };
  const Case cases[] = {
      {"fits, kept exactly", "a b  ", 5, {"a b  "}},
      {"empty", "", 5, {""}},
      {"at the last blank that fits", "aaaa bbbb cccc", 9, {"aaaa bbbb", "cccc"}},
      {"a blank right after a full line", "aaaaaaaaa bbb", 9, {"aaaaaaaaa", "bbb"}},
      {"blanks at a break are dropped", "aaaa    bbbb", 6, {"aaaa", "bbbb"}},
      {"the first line keeps its indent", "   aaaa bbbb", 8, {"   aaaa", "bbbb"}},
      {"a word longer than a line", "abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},
      {"a long word after a short one", "ab cdefghijkl", 5, {"ab", "cdefg", "hijkl"}},
      {"blanks past the end", "aaaa      ", 5, {"aaaa"}},
      {"blanks alone", std::string(12, ' '), 5, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapAtBlanks(c.text, c.width), c.lines);
  }
}

// Every word of a long paragraph comes back, in order, in lines that fit.
TEST(WrapAtBlanks, AParagraphJoinsBackWhole) {
  std::string paragraph;
  // Words of 1 to 13 copies of one letter, cycling through a to z, joined by single blanks until
  // the text reaches 3900 characters.
  for (int n = 0; paragraph.size() < 3900; ++n)
    paragraph += (n ? " " : "") + std::string(static_cast<size_t>(1 + n % 13), 'a' + n % 26);
  const Lines lines = WrapAtBlanks(paragraph, 124);
  ASSERT_GE(lines.size(), 32u);
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 124u);
    // A line ends early only when the next word would not have fitted.
    if (i + 1 < lines.size()) {
      // find returns npos when the next line is a single word, so min falls back to that line's
      // whole length.
      const size_t next_word = std::min(lines[i + 1].find(' '), lines[i + 1].size());
      EXPECT_GT(lines[i].size() + 1 + next_word, 124u) << lines[i];
    }
    joined += (i ? " " : "") + lines[i];
  }
  EXPECT_EQ(joined, paragraph);
}

TEST(ExpandTabs, ToTheNextStop) {
  EXPECT_EQ(ExpandTabs("ab\tc"), "ab      c");
  EXPECT_EQ(ExpandTabs("\t"), std::string(8, ' '));
  EXPECT_EQ(ExpandTabs("12345678\tx"), "12345678" + std::string(8, ' ') + "x");
  EXPECT_EQ(ExpandTabs("no tabs"), "no tabs");
}

}  // namespace
}  // namespace quillo
