/*
 * Parses a page-selection text into odd and even flags plus inclusive page ranges, and answers
 * whether a page is selected. ValidPageList only checks the characters, while the constructor
 * skips any character it does not use. Selected returns true if any flag or range matches.
 */
#include "reports/page_selection.h"

#include <cctype>

namespace quillo {

bool ValidPageList(const std::string& text) {
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ',' && c != '-' && c != 'a' &&
        c != 'e' && c != 'o')
      return false;
  }
  return true;
}

namespace {

// The number at `pos`, 0 when there is none; a long run of digits stays large
// instead of overflowing.
int ReadNumber(const std::string& text, size_t& pos) {
  long value = 0;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    // Digits stop counting once the value reaches a million, so "12345678901" reads as 1234567.
    if (value < 1000000) value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  return static_cast<int>(value);
}

}  // namespace

PageSelection::PageSelection(const std::string& text) : text_(text) {
  // An empty text, or any "a" in it, selects every page.
  if (text.empty() || text.find('a') != std::string::npos) return;
  all_ = false;
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == 'o') {
      odd_ = true;
      ++pos;
    } else if (c == 'e') {
      even_ = true;
      ++pos;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      const int first = ReadNumber(text, pos);
      int last = first;
      if (pos < text.size() && text[pos] == '-') {
        ++pos;
        // A range with no end, such as "5-", runs to 1000000.
        last = pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))
                   ? ReadNumber(text, pos)
                   : 1000000;  // "5-": to the end
      }
      ranges_.emplace_back(first, last);
    } else {
      ++pos;
    }
  }
  // A text of only commas and dashes selects nothing particular, so it falls back to all pages.
  if (!odd_ && !even_ && ranges_.empty()) all_ = true;
}

bool PageSelection::Selected(int page) const {
  if (all_) return true;
  if (odd_ && page % 2 == 1) return true;
  if (even_ && page % 2 == 0) return true;
  for (const auto& [first, last] : ranges_)
    if (page >= first && page <= last) return true;
  return false;
}

}  // namespace quillo
