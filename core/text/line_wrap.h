#pragma once
// Breaking a long line of text into shorter ones at its blanks, and tabs
// turned into blanks, for field notes stored by the line and printed lines.
#include <functional>
#include <string>
#include <vector>

namespace quillo {

// The lines `text` takes when each must be accepted by `fits` (a length or
// a printed width; a longer piece never fits when a shorter one does not):
// broken at blanks, which are dropped at the break; a word that fits no
// line alone is broken where the line is full. A text that fits is one
// line, kept exactly; an empty text is one empty line.
std::vector<std::string> WrapAtBlanks(const std::string& text,
                                      const std::function<bool(const std::string&)>& fits);
// The same for a length: lines of at most `width` characters.
std::vector<std::string> WrapAtBlanks(const std::string& text, size_t width);

// Each tab replaced by the blanks up to the next tab stop, one every
// `every` characters.
std::string ExpandTabs(const std::string& text, size_t every = 8);

}  // namespace quillo
