/*
 * Validates eBird upload CSV files for tests and returns one message per broken rule, each naming
 * the file, the line (0 for whole-file rules) and the rule. CheckEBirdFiles checks each file as a
 * whole, then splits it on CR LF. Each line is split into RFC 4180 fields by SplitFields and
 * checked field by field with the small helpers. One map shared across all files ties the rows of
 * a checklist together, so those rows must stay in one file and agree on their effort fields. When
 * rows is given, every line that splits into 19 fields is appended to it, even if other rules
 * failed.
 */
#include "tests/exchange/ebird_file_checker.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace quillo::test {
namespace {

std::string Slurp(const std::filesystem::path& file) {
  // Binary mode keeps CR LF pairs intact for the line checks.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes: 0xxxxxxx none, 110xxxxx
    // one, 1110xxxx two, 11110xxx three. Anything else is rejected.
    int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end fails; for example, a two-byte lead at the last index makes i
    // + 1 equal the size.
    if (more < 0 || i + static_cast<size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k) {
      // Every continuation byte must have the form 10xxxxxx.
      if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) >> 6) != 2) return false;
    }
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

// RFC 4180 fields of one line; false when a quote is misplaced.
bool SplitFields(const std::string& line, std::vector<std::string>& fields) {
  // The line is walked once. A quoted field runs to its closing quote, where a doubled quote
  // stands for one, and must then be followed by a comma or the end. An unquoted field may hold no
  // quote at all. For example, a,"b""c", splits into a, b"c and an empty last field, and an empty
  // line gives one empty field.
  fields.clear();
  std::string field;
  size_t i = 0;
  for (;;) {
    field.clear();
    if (i < line.size() && line[i] == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return false;
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      if (i < line.size() && line[i] != ',') return false;
    } else {
      while (i < line.size() && line[i] != ',') {
        if (line[i] == '"') return false;
        field += line[i++];
      }
    }
    fields.push_back(field);
    // A trailing comma causes one more pass that adds an empty last field, so n commas give n + 1
    // fields.
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A plain decimal: optional minus, digits, optional "." and digits.
bool PlainDecimal(const std::string& s, int max_decimals, double& value) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  size_t whole = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++whole;
  // At least one whole digit is required, so ".5" and "-" fail.
  if (whole == 0) return false;
  if (i < s.size()) {
    if (s[i] != '.') return false;
    ++i;
    size_t decimals = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++decimals;
    // A dot needs 1 to max_decimals digits after it and nothing else, so "1." fails; with a limit
    // of 2, "1.25" passes and "1.255" fails. Since the shape is checked first, stod only sees
    // valid text.
    if (decimals == 0 || static_cast<int>(decimals) > max_decimals || i != s.size()) return false;
  }
  value = std::stod(s);
  return true;
}

bool RealDate(const std::string& s) {
  if (s.size() != 10 || s[2] != '/' || s[5] != '/') return false;
  const std::string mm = s.substr(0, 2), dd = s.substr(3, 2), yyyy = s.substr(6);
  if (!AllDigits(mm) || !AllDigits(dd) || !AllDigits(yyyy)) return false;
  const int m = std::stoi(mm), d = std::stoi(dd), y = std::stoi(yyyy);
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Years before 1900 fail. February gets a 29th day only in Gregorian leap years, so 02/29/2000
  // passes and 02/29/1900 fails.
  if (m < 1 || m > 12 || d < 1 || y < 1900) return false;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool StartTime(const std::string& s) {
  // An empty time passes here; whether a row needs one depends on its protocol, which the caller
  // checks.
  if (s.empty()) return true;
  if (s.size() != 5 || s[2] != ':') return false;
  if (!AllDigits(s.substr(0, 2)) || !AllDigits(s.substr(3))) return false;
  return std::stoi(s.substr(0, 2)) <= 23 && std::stoi(s.substr(3)) <= 59;
}

// US states, DC and Canadian provinces and territories as eBird writes them.
const std::set<std::string>& UploadStates() {
  static const std::set<std::string> states = {
      "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID",
      "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO",
      "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA",
      "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "AB",
      "BC", "MB", "NB", "NL", "NS", "NT", "NU", "ON", "PE", "QC", "SK", "YT"};
  return states;
}

// Distance and area: a decimal above 0 in at most 4 characters.
bool Measure(const std::string& s) {
  double value = 0;
  // With at most 4 characters and 2 decimals, "0.25" and "9999" pass, while "12.345" and "0" fail.
  return s.size() <= 4 && PlainDecimal(s, 2, value) && value > 0;
}

}  // namespace

std::vector<std::string> CheckEBirdFiles(const std::vector<std::filesystem::path>& files,
                                         const EBirdCheckOptions& options,
                                         std::vector<EBirdRow>* rows) {
  std::vector<std::string> broken;
  // Checklist -> the file it is in and its fields 11-18.
  std::map<std::string, std::pair<size_t, std::string>> checklists;
  for (size_t f = 0; f < files.size(); ++f) {
    const std::string name = files[f].filename().string();
    const std::string text = Slurp(files[f]);
    auto fail = [&](size_t line, const std::string& rule) {
      broken.push_back(name + " line " + std::to_string(line) + ": " + rule);
    };
    std::string extension = files[f].extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".csv") fail(0, "the file name ends in .csv");
    if (text.size() > 1000000) fail(0, "at most 1,000,000 bytes");
    if (text.empty()) fail(0, "a file holds at least one line");
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) fail(0, "no byte-order mark");
    if (!ValidUtf8(text)) fail(0, "UTF-8");
    // An empty file is already reported, so the final CR LF is checked only on non-empty text.
    if (!text.empty() && (text.size() < 2 || text.substr(text.size() - 2) != "\r\n"))
      fail(0, "the last line ends in CR LF");
    size_t start = 0, number = 0;
    while (start < text.size()) {
      ++number;
      size_t end = text.find("\r\n", start);
      // A last line without CR LF runs to the end of the text. After a final CR LF, start lands
      // exactly on the size, so no empty line is counted after it.
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 2;
      // A lone CR or LF inside a line means the line breaks are wrong, so the rest of that line's
      // checks are skipped.
      if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) {
        fail(number, "lines end in CR LF and hold no other CR or LF");
        continue;
      }
      for (unsigned char c : line) {
        // Tab is below 0x20 and so counts as a control character too; each line is reported at
        // most once for this rule.
        if (c < 0x20 || c == 0x7F) {
          fail(number, "no control character");
          break;
        }
      }
      std::vector<std::string> v;
      if (!SplitFields(line, v)) {
        fail(number, "RFC 4180 quoting");
        continue;
      }
      // The checks below index v[0] to v[18], so a wrong field count skips them all.
      if (v.size() != 19) {
        fail(number, "19 fields, not " + std::to_string(v.size()));
        continue;
      }
      for (const auto& field : v) {
        if (field.find('"') != std::string::npos) fail(number, "no field holds a double quote");
      }
      // A quoted empty pair as field 19 still splits to an empty field, so only this check on the
      // raw line catches it.
      if (line.back() != ',') fail(number, "field 19 is empty, nothing after it");
      if (v[0].empty()) fail(number, "1 English name not empty");
      if (!(v[3] == "X" ||
            (AllDigits(v[3]) && v[3][0] != '0' && v[3].size() <= 5 && std::stol(v[3]) <= 65535))) {
        fail(number, "4 count 1-65535 or X: " + v[3]);
      }
      if (v[5].empty()) fail(number, "6 location not empty");
      if (v[6].empty() != v[7].empty()) fail(number, "7-8 both coordinates or neither");
      if (!v[6].empty()) {
        double lat = 0, lon = 0;
        // Coordinates may carry up to six decimals.
        if (!PlainDecimal(v[6], 6, lat) || lat < -90 || lat > 90)
          fail(number, "7 latitude: " + v[6]);
        if (!PlainDecimal(v[7], 6, lon) || lon < -180 || lon > 180)
          fail(number, "8 longitude: " + v[7]);
      }
      if (!RealDate(v[8])) fail(number, "9 date MM/DD/YYYY: " + v[8]);
      if (!StartTime(v[9])) fail(number, "10 start time HH:MM: " + v[9]);
      if (!v[10].empty() && !UploadStates().count(v[10])) fail(number, "11 state: " + v[10]);
      if (!v[11].empty()) {
        const bool shape = v[11].size() == 2 &&
                           std::isupper(static_cast<unsigned char>(v[11][0])) &&
                           std::isupper(static_cast<unsigned char>(v[11][1]));
        // Any two capitals pass when options.countries is empty; otherwise the code must also be
        // in that set.
        if (!shape || (!options.countries.empty() && !options.countries.count(v[11])))
          fail(number, "12 country ISO 3166-1: " + v[11]);
      }
      static const std::set<std::string> protocols = {"Incidental", "Stationary", "Traveling",
                                                      "Area"};
      if (!protocols.count(v[12])) fail(number, "13 protocol: " + v[12]);
      if (options.raw) {
        if (!v[13].empty()) fail(number, "14 observers empty in RAW mode");
      } else if (!AllDigits(v[13]) || std::stoi(v[13]) < 1 || std::stoi(v[13]) > 99) {
        fail(number, "14 observers 1-99: " + v[13]);
      }
      // Every protocol value but Incidental, even one already reported as unknown, is treated as
      // timed. It then needs a duration of 1 to 1440 minutes and a start time, while Incidental
      // rows leave the duration empty. AllDigits runs first so stoi only sees digits.
      const bool effort = v[12] != "Incidental";
      if (effort) {
        if (!AllDigits(v[14]) || std::stoi(v[14]) < 1 || std::stoi(v[14]) > 1440)
          fail(number, "15 duration 1-1440: " + v[14]);
        if (v[9].empty()) fail(number, "10 a timed protocol has a start time");
      } else if (!v[14].empty()) {
        fail(number, "15 duration empty for Incidental");
      }
      if (v[15] != "Y" && v[15] != "N") fail(number, "16 Y or N");
      if (!v[16].empty() && !Measure(v[16])) fail(number, "17 distance: " + v[16]);
      if (!v[17].empty() && !Measure(v[17])) fail(number, "18 area: " + v[17]);
      if (v[12] == "Traveling" && v[16].empty()) fail(number, "17 Traveling has a distance");
      if (v[12] == "Area" && v[17].empty()) fail(number, "18 Area has an area");
      if (!v[18].empty()) fail(number, "19 empty");
      // Location, coordinates, date and start time form the checklist key. The first row seen with
      // a key records its file index and fields 11-18, and every later row with that key, even
      // from a later file, is compared against them.
      const std::string key = v[5] + "|" + v[6] + "|" + v[7] + "|" + v[8] + "|" + v[9];
      std::string effort_fields;
      for (int k = 10; k <= 17; ++k) effort_fields += v[static_cast<size_t>(k)] + "|";
      auto [it, fresh] = checklists.emplace(key, std::make_pair(f, effort_fields));
      if (!fresh) {
        if (it->second.first != f) fail(number, "a checklist spans two files: " + key);
        if (it->second.second != effort_fields)
          fail(number, "rows of one checklist agree on fields 11-18: " + key);
      }
      // Rows that broke only field rules are still appended here.
      if (rows) rows->push_back(v);
    }
  }
  return broken;
}

}  // namespace quillo::test
