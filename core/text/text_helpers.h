#pragma once
// Trimming of short strings (blanks and tab characters) and ASCII case.
#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

std::string TrimLeadingBlanks(const std::string& text);
std::string TrimTrailingBlanks(const std::string& text);
std::string TrimBlanks(const std::string& text);
// A-Z to a-z; every other byte, Windows-1252 letters included, as it is.
std::string AsciiLower(std::string text);
bool IsAsciiLetter(char ch);
// Removes every CR and LF wherever it stands.
std::string StripLineBreaks(const std::string& text);
// Whether a Windows-1252 byte is a control character: C0 (tab and line
// breaks among them), DEL, or one of the codes that stand for C1 controls.
bool IsControlByte(unsigned char byte);
// A stored text as it goes out on one line of a file or a window: every
// control character made a blank, the length kept. Records of older data
// sets and record streams may hold tabs, line breaks and escape codes that
// would split a record's line, move its columns or reach a terminal.
std::string OneLineText(std::string text);
// A number in decimal, padded on the left with blanks to `width` characters
// (wider numbers are not cut), as keys and messages write numbers.
std::string RightAligned(long value, int width);
// A whole number in decimal with an optional sign, as a 32-bit signed value;
// false for anything else (empty, letters, too many digits).
bool ParseWholeNumber(const std::string& text, int32_t& value);
// A number with a comma every three digits: 65535 -> "65,535", -5 -> "-5".
std::string WithThousands(long value);
// "1 city", "12 cities": the count and the word that goes with it.
std::string CountedText(int64_t count, const char* one, const char* many);
// "a", "a and b", "a, b and c".
std::string JoinedWithAnd(const std::vector<std::string>& parts);

}  // namespace quillo
