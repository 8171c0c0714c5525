/*
 * Splits one field off a comma-separated line and reports every problem through UiServices
 * messages. It turns stray double quotes in a copy of the line into apostrophes. It then copies
 * characters up to the next comma outside quotes. Finally it either drops the closing quote of a
 * text field or checks the digits of a number field. Callers walk a line by passing the returned
 * position back in.
 */
#include "core/text/csv_field.h"

#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {
bool GetCSVField(UiServices& ui, const std::string& line, int16_t& position, bool& quoted,
                 size_t capacity, std::string& text, int16_t& number) {
  const long length = static_cast<long>(line.size());
  const long start_position = position;
  if (start_position < 1 || length < start_position) {
    ui.ShowInfo("Exceeded length of record");
    return false;
  }
  // This is only a warning, and reading goes on with a bare first field.
  if (start_position == 1 && line[0] != '"') ui.ShowInfo("Not start at quote");
  // 1-based access, with a blank outside the line.
  auto at = [&](const std::string& s, long i) { return i >= 1 && i <= length ? s[i - 1] : ' '; };
  quoted = at(line, start_position) == '"';

  // A double quote inside a text (not next to a comma, not at either end) is
  // taken as an apostrophe.
  std::string work = line;
  for (long i = start_position + 1; i < length; ++i) {
    // The neighbours are tested in the unchanged line. The scan skips the field's first and the
    // line's last character. For example, "ab"c",1 yields the text ab'c.
    if (work[i - 1] == '"' && at(line, i - 1) != ',' && at(line, i + 1) != ',') work[i - 1] = '\'';
  }

  bool in_quotes = quoted;
  long i = quoted ? start_position + 1 : start_position;
  std::string field;
  for (; i <= length; ++i) {
    char ch = work[i - 1];
    if (ch == ',' && !in_quotes) break;
    if (ch == '"') {
      // A quote closes the field only at the end of the line or before a comma; any other quote is
      // reported but still copied.
      if (i == length || at(work, i + 1) == ',') {
        in_quotes = false;
      } else {
        ui.ShowInfo(std::string("Possible invalid ") + '"' + " in comment");
        ui.ShowInfo(line);
      }
    }
    field.push_back(ch);
    if (i > 255) ui.ShowInfo("Exceeded 255, iteration " + RightAligned(i, 4));
  }
  const long next = i + 1;
  // The next field starts after the comma. The value is capped at 32767 so it fits int16_t.
  position = static_cast<int16_t>(next > 32767 ? 32767 : next);

  if (quoted) {
    if (field.empty() || field.back() != '"') {
      ui.ShowInfo(std::string("Element missing ") + '"' + " -  " + line);
      return false;
    }
    field.pop_back();
    // The closing quote is already gone, so the cut keeps the first `capacity` characters of the
    // text itself.
    text = field.substr(0, capacity);
    return true;
  }
  for (size_t k = 0; k < field.size(); ++k) {
    char ch = field[k];
    if (ch >= '0' && ch <= '9') continue;
    ui.ShowInfo("Non-numeric in N field, I = " +
                RightAligned(start_position + static_cast<long>(k), 4) + " " + std::string(1, ch));
    ui.ShowInfo("Length " + RightAligned(static_cast<long>(field.size()), 4) + " contains !" +
                field + "!");
    ui.ShowInfo(line);
    if (ch == '\r') ui.ShowInfo("SX[N] = chr(13)");
    if (ch == '\n') ui.ShowInfo("SX[N] = chr(10)");
    return false;
  }
  // An empty field, or one too large for the 16-bit number it fills, is refused.
  if (field.empty() || field.size() > 5 || std::stol(field) > 32767) {
    ui.ShowInfo("N element not numeric - " + field);
    ui.ShowInfo(line);
    return false;
  }
  number = static_cast<int16_t>(std::stol(field));
  return true;
}

}  // namespace quillo
