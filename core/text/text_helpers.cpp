#include "core/text/text_helpers.h"

#include <cstdio>

namespace quillo {
namespace {
bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t';
}
}  // namespace

std::string TrimLeadingBlanks(const std::string& text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

std::string TrimTrailingBlanks(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string TrimBlanks(const std::string& text) {
  return TrimLeadingBlanks(TrimTrailingBlanks(text));
}

std::string AsciiLower(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
  return text;
}

bool IsAsciiLetter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

std::string StripLineBreaks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char ch : text)
    if (ch != '\r' && ch != '\n') result.push_back(ch);
  return result;
}

std::string RightAligned(long value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
  return buffer;
}

}  // namespace quillo
