/*
 * Small routines on Windows-1252 bytes used by keys, messages and checks. They trim blanks and
 * tabs, change ASCII case, remove or blank line breaks and control bytes, and format and parse
 * decimal numbers. Each returns a new string. Control bytes are judged through Cp1252ToUnicode, so
 * a byte of the 0x80 row counts as a control only when it has no table entry.
 */
#include "core/text/text_helpers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "core/text/cp1252.h"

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

bool IsControlByte(unsigned char byte) {
  const char32_t code = Cp1252ToUnicode(byte);
  // A defined byte of the 0x80 row maps above 0x9F and is not a control; an undefined one maps to
  // itself and is.
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

std::string OneLineText(std::string text) {
  for (char& ch : text)
    if (IsControlByte(static_cast<unsigned char>(ch))) ch = ' ';
  return text;
}

std::string RightAligned(long value, int width) {
  // Written by hand rather than with snprintf: reindexing builds three keys
  // per record with it. The same text as "%*ld" in a 32-byte buffer.
  constexpr size_t kMaxText = 31;
  char digits[24];
  // Twenty-four bytes hold any long in decimal with its sign, so the error result is not checked.
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<size_t>(end - digits);
  // A negative width pads on the right: 42 with width -6 gives "42" followed by four blanks.
  const size_t padded =
      width < 0 ? static_cast<size_t>(-static_cast<long>(width)) : static_cast<size_t>(width);
  std::string text;
  text.reserve(std::max(padded, length));
  if (width > 0 && padded > length) text.append(padded - length, ' ');
  text.append(digits, length);
  if (width < 0 && padded > length) text.append(padded - length, ' ');
  // Matches the 32-byte buffer: 42 with width 40 is 38 blanks and "42", cut to its first 31
  // characters, all blanks.
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

bool ParseWholeNumber(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes a leading minus but not a plus, so the plus is skipped here. A lone "+" then
  // fails as empty.
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  auto [end, error] = std::from_chars(first, last, value);
  // Requiring end == last refuses trailing characters, as in "12a". A value beyond 32 bits gives
  // result_out_of_range.
  return error == std::errc() && end == last;
}

std::string WithThousands(long value) {
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  // Commas go in from the right: 1234567 takes one at position 4, then at position 1, giving
  // "1,234,567".
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<size_t>(at), ",");
  return value < 0 ? "-" + digits : digits;
}

std::string CountedText(int64_t count, const char* one, const char* many) {
  // Only a count of exactly 1 takes the singular; 0 takes the plural.
  return WithThousands(static_cast<long>(count)) + " " + (count == 1 ? one : many);
}

std::string JoinedWithAnd(const std::vector<std::string>& parts) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) {
    // " and " is used only before the last of two or more parts; an empty list gives an empty
    // text.
    if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

}  // namespace quillo
