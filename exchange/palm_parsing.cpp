/*
 * Reads lines of the handheld's checklist file. SplitPalmLine masks commas inside fields as
 * kPalmComma and cuts the line after its tenth separator. ReadPalmFields then splits a half into
 * its quoted fields, and RestorePalmCommas turns the masks back into commas. The remaining
 * functions each take a single row or field text apart into flags, a date code, a place number, a
 * species name or a leading quantity; most of them trim blanks first and several cut their input
 * to a given length.
 */
#include "exchange/palm_parsing.h"

#include <algorithm>

#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {

// A comma directly after a double quote is taken as a separator and any other comma as part of a
// field, so in "a,b","c" the first comma is masked and the second stays. The tenth separator is
// still pushed into the first half, because commas is 9 at that moment.
PalmHalves SplitPalmLine(const std::string& line) {
  PalmHalves halves;
  halves.first.reserve(line.size());
  char previous = ' ';
  int commas = 0;
  for (char ch : line) {
    if (ch == ',' && previous != '"') ch = kPalmComma;
    previous = ch;
    (commas < 10 ? halves.first : halves.second).push_back(ch);
    if (ch == ',') ++commas;
  }
  // The tenth separating comma ends the first half.
  if (!halves.first.empty() && halves.first.back() == ',') halves.first.pop_back();
  return halves;
}

std::string JoinPalmHalves(const PalmHalves& halves) {
  // Puts back the separator that SplitPalmLine popped; with an empty second half nothing is added.
  if (halves.second.empty()) return halves.first;
  return halves.first + "," + halves.second;
}

// Positions are 1-based, so has(14, "**") compares from index 13. The column checks assume
// one-character flag fields: three "0", fill columns 1-12 and the name's opening quote is column
// 13. Each size test keeps the whole compared text inside the line.
bool IsPalmMarkerRow(const std::string& line) {
  auto has = [&line](size_t position, const char* text) {
    return line.compare(position - 1, std::char_traits<char>::length(text), text) == 0;
  };
  if (line.size() >= 5 && has(2, " 1\",")) return true;  // the header
  if (line.size() >= 4 && has(2, "X\",")) return true;
  if (line.size() >= 15 && has(14, "**")) return true;   // a family row
  if (line.size() >= 16 && has(14, "!!!")) return true;  // an outing-info row
  return false;
}

// Quotes 1, 3 and 5 open the three flag fields, and only the character after each is looked at. So
// "01" counts as not ticked while "10" is ticked. Reaching quote 7, which opens the name field,
// ends the search.
bool IsPalmRowTicked(const std::string& first_half) {
  int quotes = 0;
  for (size_t i = 0; i < first_half.size(); ++i) {
    if (first_half[i] != '"') continue;
    ++quotes;
    if (quotes == 7) return false;
    if (quotes % 2 == 1) {
      const char next = i + 1 < first_half.size() ? first_half[i + 1] : ',';
      if (next != '0' && next != ',') return true;
    }
  }
  return false;
}

std::vector<PalmField> ReadPalmFields(const std::string& half) {
  std::vector<PalmField> fields;
  size_t position = 0;
  while (position < half.size()) {
    PalmField field;
    if (half[position] != '"') {
      const size_t comma = half.find(',', position);
      field.text = half.substr(position, comma == std::string::npos ? comma : comma - position);
      fields.push_back(field);
      if (comma == std::string::npos) break;
      position = comma + 1;
      continue;
    }
    size_t close = std::string::npos;
    // A closing quote is one followed by a comma or by the end of the half; quotes elsewhere stay
    // in the text and become apostrophes below.
    for (size_t j = position + 1; j < half.size(); ++j) {
      if (half[j] == '"' && (j + 1 == half.size() || half[j + 1] == ',')) {
        close = j;
        break;
      }
    }
    if (close == std::string::npos) {
      field.text = half.substr(position);
      fields.push_back(field);
      break;
    }
    field.ok = true;
    field.text = half.substr(position + 1, close - position - 1);
    std::replace(field.text.begin(), field.text.end(), '"', '\'');
    fields.push_back(field);
    // Skips the closing quote and its comma. A trailing comma therefore yields no empty field.
    position = close + 2;
  }
  return fields;
}

// Example with day_first: "15.03.2024" has its dots made slashes (changed is 2) and splits into
// "15", "03" and "2024". The swap gives month 3 and day 15, and the code is (2024 - 1930) * 10000
// + 315 = 940315. A valid code is at least 101, so 0 never stands for a date.
DateCodeType ParsePalmDate(UiServices& ui, const std::string& raw, bool day_first, int this_year,
                           std::string& state) {
  state.clear();
  std::string text = TrimBlanks(raw);
  if (text.empty() || text == "####") {
    state = "empty";
    return 0;
  }
  int changed = 0;
  for (char& ch : text) {
    if (ch == '-' || ch == '.') {
      ch = '/';
      ++changed;
    }
  }
  const bool digits_and_slashes = std::all_of(
      text.begin(), text.end(), [](char ch) { return ch == '/' || (ch >= '0' && ch <= '9'); });
  // Dashes and dots must make exactly two separators, so "3-15/2024" is a format error.
  if (!digits_and_slashes || (changed > 0 && changed != 2)) {
    state = "format";
    return 0;
  }
  // Each part keeps only its first 2, 2 or 4 digits: "123/4/2024" reads month 12. Digits after a
  // third slash go to the year.
  std::string parts[3];
  const size_t kept[3] = {2, 2, 4};
  int part = 0;
  for (char ch : text) {
    if (ch == '/') {
      if (part < 2) ++part;
      continue;
    }
    if (parts[part].size() < kept[part]) parts[part].push_back(ch);
  }
  static const char* const kPartNames[3] = {"Month error with ", "Day error with ",
                                            "Year error with "};
  for (int k = 0; k < 3; ++k) {
    if (parts[k].empty()) {
      ui.ShowMess(kPartNames[k] + parts[k] + " " + text);
      state = "format";
      return 0;
    }
  }
  int month = std::stoi(parts[0]);
  int day = std::stoi(parts[1]);
  int year = std::stoi(parts[2]);
  if (day_first) std::swap(month, day);
  if (month < 1 || month > 12) {
    state = "month range";
    return 0;
  }
  // The leap-day test uses the year as written, before the 1920 substitution, so "2/29/1920"
  // passes. A two-digit year such as "24" fails the year range below.
  const bool day_bad = day < 1 || day > 31 ||
                       ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) ||
                       (month == 2 && (day > 29 || (day > 28 && year % 4 != 0)));
  if (day_bad) {
    state = "day range";
    return 0;
  }
  if (year == 1920) year = this_year;
  if (year < 1930 || year > 2029) {
    state = "year range";
    return 0;
  }
  return (year - 1930) * 10000 + month * 100 + day;
}

// Scans at most the last 6 characters from the end, gathering up to 5 digits or '%' and skipping
// anything else. A blank met after a leading '%' cuts the text there. With "%12345", the five
// places fill with digits, no '%' leads, and the result is 0 with the text kept whole. A '%' with
// no blank in range still gives its number, but the text keeps the "%".
int SplitPlaceNumber(std::string& text, size_t max_length) {
  text = TrimBlanks(text).substr(0, max_length);
  if (text.empty() || text == "[Empty]" || text == "####") {
    text.clear();
    return 0;
  }
  std::string code;
  const size_t stop = text.size() > 6 ? text.size() - 6 : 0;
  for (size_t i = text.size(); i > stop; --i) {
    const char ch = text[i - 1];
    if ((ch >= '0' && ch <= '9') || ch == '%') {
      if (code.size() < 5) code.insert(code.begin(), ch);
    } else if (ch == ' ' && !code.empty() && code[0] == '%') {
      text.erase(i - 1);
      break;
    }
  }
  if (code.empty() || code[0] != '%') return 0;
  int number = 0;
  for (size_t i = 1; i < code.size(); ++i) number = number * 10 + (code[i] - '0');
  return number;
}

std::string CleanPalmSpeciesName(const std::string& text) {
  std::string name = TrimBlanks(text);
  size_t start = 0;
  while (start < name.size()) {
    const char ch = name[start];
    // Skipping goes on past blanks between these characters, so "!!! FIRST OUTING INFO" becomes
    // "FIRST OUTING INFO".
    if (ch != ' ' && ch != '\'' && ch != '!' && ch != '.' && ch != static_cast<char>(149)) break;
    ++start;
  }
  return name.substr(start);
}

// The comment is trimmed and cut even when no digit leads. Only the first 6 characters are
// scanned: "1234567 birds" gives "123456" and leaves "7 birds".
std::string TakeLeadingQuantity(std::string& comment, size_t max_length) {
  std::string digits;
  comment = TrimBlanks(comment).substr(0, max_length);
  if (comment.empty() || comment[0] < '0' || comment[0] > '9') return digits;
  size_t taken = 0;
  while (taken < comment.size() && taken < 6) {
    const char ch = comment[taken];
    if (ch >= '0' && ch <= '9') {
      digits.push_back(ch);
    } else if (ch != ',' && ch != kPalmComma) {
      break;
    }
    ++taken;
  }
  comment = TrimBlanks(comment.substr(taken)).substr(0, max_length);
  return digits.substr(0, 6);
}

// ReadPalmFields keeps the masks in its texts; this turns them back into commas.
void RestorePalmCommas(std::string& text) {
  std::replace(text.begin(), text.end(), kPalmComma, ',');
}

}  // namespace quillo
