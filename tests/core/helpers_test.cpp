/*
 * Checks the small text helpers: 16-bit flag words that ignore bit numbers outside 0 to 15,
 * trimming of blanks and tabs and removal of line breaks, and conversion between Windows-1252
 * bytes and Unicode, including upper-casing.
 */
#include <gtest/gtest.h>

#include "core/text/cp1252.h"
#include "core/text/flag_words.h"
#include "core/text/text_helpers.h"

namespace quillo {
namespace {

TEST(FlagWords, BitsZeroToFifteenOnly) {
  uint16_t word = 0;
  for (int n : {0, 7, 15}) {
    BitSet(word, n);
    EXPECT_TRUE(BitTest(word, n));
  }
  // Bits 0, 7 and 15 are 0x0001 + 0x0080 + 0x8000, which is 0x8081.
  EXPECT_EQ(word, 0x8081);
  // An out-of-range bit number leaves the word unchanged, and testing it is false even on 0xFFFF.
  for (int n : {16, 20, 31, -1}) {
    uint16_t before = word;
    BitSet(word, n);
    BitClear(word, n);
    EXPECT_EQ(word, before);
    EXPECT_FALSE(BitTest(0xFFFF, n));
  }
  BitClear(word, 0);
  int first = -1;
  EXPECT_TRUE(FirstBit(word, first));
  EXPECT_EQ(first, 7);
  // With no bit set, FirstBit returns false and leaves its out-value at 42.
  first = 42;
  EXPECT_FALSE(FirstBit(0, first));
  EXPECT_EQ(first, 42);
}

TEST(Trim, BlanksAndTabs) {
  EXPECT_EQ(TrimBlanks(" \t a b\t "), "a b");
  EXPECT_EQ(TrimBlanks(" \t\t "), "");
  EXPECT_EQ(TrimLeadingBlanks("\t x "), "x ");
  EXPECT_EQ(TrimTrailingBlanks(" x \t"), " x");
  EXPECT_EQ(StripLineBreaks("a\r\nb\n\rc\n"), "abc");
}

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
  // All 256 bytes decode to a single character and encode back to the same byte.
  for (int byte = 0; byte < 256; ++byte) {
    std::string one(1, static_cast<char>(byte));
    QString text = FromCp1252(one);
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(ToCp1252(text), one) << byte;
  }
}

TEST(Cp1252, TheRowOfPrintingCharacters) {
  EXPECT_EQ(Cp1252ToUnicode(0x80), U'\u20AC');
  EXPECT_EQ(Cp1252ToUnicode(0x9F), U'\u0178');
  EXPECT_EQ(Cp1252ToUnicode(0x81), U'\u0081');
  EXPECT_EQ(Cp1252ToUnicode(0xE9), U'\u00E9');
  // A character the code page cannot hold is written as '?'.
  EXPECT_EQ(ToCp1252(QString::fromUtf8("Caf\u00e9 \u2014 \u0141")), "Caf\xE9 \x97 ?");
}

TEST(Cp1252, UpperCase) {
  EXPECT_EQ(UpperCp1252(std::string("abc xyz")), "ABC XYZ");
  EXPECT_EQ(UpperCp1252(std::string("\xE9\xF6\xFE\xFF\x9A\x9C\x9E")),
            "\xC9\xD6\xDE\x9F\x8A\x8C\x8E");
  // Division sign, sharp s and micro sign have no capital here.
  EXPECT_EQ(UpperCp1252(std::string("\xF7\xDF\xB5")), "\xF7\xDF\xB5");
}

}  // namespace
}  // namespace quillo
