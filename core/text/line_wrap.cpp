#include "core/text/line_wrap.h"

namespace quillo {

std::vector<std::string> WrapAtBlanks(const std::string& text,
                                      const std::function<bool(const std::string&)>& fits) {
  if (fits(text)) return {text};
  std::vector<std::string> lines;
  std::string rest = text;
  while (!rest.empty()) {
    if (fits(rest)) {
      lines.push_back(rest);
      break;
    }
    // The longest head that fits; one character at least, so the text moves on.
    size_t head = 1;
    size_t low = 1, high = rest.size() - 1;
    while (low <= high) {
      const size_t middle = low + (high - low) / 2;
      if (fits(rest.substr(0, middle))) {
        head = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    size_t cut = head;
    if (rest[head] != ' ') {
      // The line is full inside a word: it ends at the blank before it.
      const size_t blank = rest.find_last_of(' ', head - 1);
      if (blank != std::string::npos) cut = blank;
    }
    size_t end = cut;
    while (end > 0 && rest[end - 1] == ' ') --end;
    size_t next = cut;
    while (next < rest.size() && rest[next] == ' ') ++next;
    if (end > 0) lines.push_back(rest.substr(0, end));
    rest.erase(0, next);
  }
  // A line of blanks alone still takes its line.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

std::vector<std::string> WrapAtBlanks(const std::string& text, size_t width) {
  return WrapAtBlanks(text, [width](const std::string& line) { return line.size() <= width; });
}

std::string ExpandTabs(const std::string& text, size_t every) {
  if (text.find('\t') == std::string::npos || every == 0) return text;
  std::string result;
  result.reserve(text.size() + every);
  for (char ch : text) {
    if (ch == '\t') {
      result.append(every - result.size() % every, ' ');
    } else {
      result.push_back(ch);
    }
  }
  return result;
}

}  // namespace quillo
