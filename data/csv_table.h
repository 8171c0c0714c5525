#pragma once
// Comma-separated files as the bird-list publishers write them: UTF-8, an
// optional byte-order mark, a header line naming the columns, and fields in
// double quotes where they hold commas, quotes (doubled) or line breaks.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::data {

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  // The line of the file each row starts on (1-based), for messages.
  std::vector<int> row_lines;

  // The position of a column by its header name; -1 when there is none.
  int Column(std::string_view name) const;
};

// Parses the whole text. Empty lines are skipped; a row with fewer fields
// than the header gets empty ones at its end. False with a message naming
// `source` and the line when a quote is left open, a quote stands inside an
// unquoted field, or a row has more fields than the header.
bool ParseCsv(std::string_view text, const std::string& source, CsvTable& table,
              std::string* error);
bool ReadCsvFile(const std::filesystem::path& file, CsvTable& table, std::string* error);

// False with a message naming `source` and the first missing column.
bool RequireColumns(const CsvTable& table, const std::vector<std::string_view>& names,
                    const std::string& source, std::string* error);

}  // namespace quillo::data
