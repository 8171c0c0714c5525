#pragma once
// Trimming of short strings: blanks and tab characters.
#include <string>

namespace quillo {

std::string TrimLeadingBlanks(const std::string& text);
std::string TrimTrailingBlanks(const std::string& text);
std::string TrimBlanks(const std::string& text);
// Removes every CR and LF wherever it stands.
std::string StripLineBreaks(const std::string& text);
// A number in decimal, padded on the left with blanks to `width` characters
// (wider numbers are not cut), as keys and messages write numbers.
std::string RightAligned(long value, int width);

}  // namespace quillo
