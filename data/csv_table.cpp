/*
 * Parses CSV text in one pass, byte by byte, into a CsvTable. The first kept record becomes the
 * header, and each later one becomes a row along with the line it began on. ReadCsvFile reads the
 * file whole and hands it to ParseCsv. Callers then find columns by exact header name through
 * RequireColumns and CsvTable::Column.
 */
#include "data/csv_table.h"

#include "core/io/safe_replace.h"

namespace quillo::data {

int CsvTable::Column(std::string_view name) const {
  // When a name repeats in the header, the first match wins.
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return static_cast<int>(i);
  }
  return -1;
}

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string Where(const std::string& source, int line) {
  return source + ", line " + std::to_string(line) + ": ";
}

}  // namespace

bool ParseCsv(std::string_view text, const std::string& source, CsvTable& table,
              std::string* error) {
  table = CsvTable{};
  // The UTF-8 byte-order mark is dropped so that it does not become part of the first header name.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  std::vector<std::string> record;
  std::string field;
  bool in_quotes = false;
  bool field_was_quoted = false;
  bool record_has_content = false;
  int line = 1;
  // record_line stays at the line where a record began, while line also counts breaks inside
  // quoted fields, so messages about a row point to its start.
  int record_line = 1;

  auto end_record = [&]() -> bool {
    record.push_back(std::move(field));
    field.clear();
    field_was_quoted = false;
    // A record of one empty unquoted field is an empty line and is dropped; a line holding only ""
    // or only a comma is kept.
    bool keep = record_has_content || record.size() > 1;
    if (keep) {
      if (table.header.empty()) {
        table.header = std::move(record);
      } else if (record.size() > table.header.size()) {
        SetError(error, Where(source, record_line) + std::to_string(record.size()) +
                            " fields where the header names " +
                            std::to_string(table.header.size()) + ".");
        return false;
      } else {
        // Publishers leave out empty fields at the end of a row.
        record.resize(table.header.size());
        table.rows.push_back(std::move(record));
        table.row_lines.push_back(record_line);
      }
    }
    record.clear();
    record_has_content = false;
    return true;
  };

  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_quotes) {
      if (c == '"') {
        // Inside quotes a doubled quote stands for one quote; a single quote closes the field, and
        // after it only a comma or a line end may follow.
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          in_quotes = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    switch (c) {
      case '"':
        // A quote opens a field only at its start, so a field such as ab"c fails here.
        if (!field.empty() || field_was_quoted) {
          SetError(error, Where(source, line) + "a quote inside an unquoted field.");
          return false;
        }
        in_quotes = true;
        field_was_quoted = true;
        record_has_content = true;
        break;
      case ',':
        record.push_back(std::move(field));
        field.clear();
        field_was_quoted = false;
        record_has_content = true;
        break;
      case '\r':
        // CR LF counts as one break: the CR is skipped and the LF ends the record, while a lone CR
        // ends the record itself.
        if (i + 1 < text.size() && text[i + 1] == '\n') break;  // CR LF: the LF ends it
        [[fallthrough]];
      case '\n':
        if (!end_record()) return false;
        ++line;
        record_line = line;
        break;
      default:
        if (field_was_quoted) {
          SetError(error, Where(source, line) + "text after the closing quote of a field.");
          return false;
        }
        field += c;
        record_has_content = true;
    }
  }
  if (in_quotes) {
    SetError(error, Where(source, record_line) + "a quoted field is never closed.");
    return false;
  }
  // The last record needs no line break after it; a file that ends in one adds only an empty
  // record, which end_record drops.
  if (!end_record()) return false;
  if (table.header.empty()) {
    SetError(error, source + ": the file is empty; a header line is needed.");
    return false;
  }
  return true;
}

bool ReadCsvFile(const std::filesystem::path& file, CsvTable& table, std::string* error) {
  std::string text;
  std::string read_error;
  if (!ReadWholeFile(file, text, &read_error)) {
    // A read failure that brings no message of its own gets a general one naming the file.
    SetError(error, read_error.empty() ? "Cannot read " + file.string() : read_error);
    return false;
  }
  return ParseCsv(text, file.string(), table, error);
}

bool RequireColumns(const CsvTable& table, const std::vector<std::string_view>& names,
                    const std::string& source, std::string* error) {
  for (auto name : names) {
    if (table.Column(name) < 0) {
      SetError(error, source + ": the column " + std::string(name) + " is missing.");
      return false;
    }
  }
  return true;
}

}  // namespace quillo::data
