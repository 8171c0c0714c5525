#pragma once
// Trimming of short strings: blanks and tab characters.
#include <string>

namespace quillo {

std::string TrimLeadingBlanks(const std::string& text);
std::string TrimTrailingBlanks(const std::string& text);
std::string TrimBlanks(const std::string& text);
// Removes every CR and LF wherever it stands.
std::string StripLineBreaks(const std::string& text);

}  // namespace quillo
