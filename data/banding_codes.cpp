#include "data/banding_codes.h"

#include <QString>

#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"

namespace quillo::data {

bool BandingCodesFromTable(const CsvTable& table, const std::string& source,
                           std::vector<BandingCode>& codes, std::string* error) {
  codes.clear();
  if (!RequireColumns(table, {"SP", "COMMONNAME", "SCINAME"}, source, error)) return false;
  const int sp = table.Column("SP");
  const int code_column = sp + 1;
  if (code_column >= static_cast<int>(table.header.size())) {
    if (error) *error = source + ": no four-letter code column follows the column SP.";
    return false;
  }
  const int common = table.Column("COMMONNAME");
  const int scientific = table.Column("SCINAME");
  for (const auto& row : table.rows) {
    if (row[sp] == "+") continue;
    BandingCode code;
    for (char c : row[code_column]) {
      if (!IsAsciiLetter(c)) break;
      code.code += c;
    }
    code.code = AsciiLower(code.code);
    // The program's band-code files hold four-letter codes only; the few
    // shorter codes of the list (a two-letter name gives a two-letter code)
    // cannot be searched there.
    if (code.code.size() != 4 || row[code_column].size() != 4) continue;
    code.common = row[common];
    code.scientific = row[scientific];
    codes.push_back(std::move(code));
  }
  return true;
}

bool ReadBandingCodes(const std::filesystem::path& file, std::vector<BandingCode>& codes,
                      std::string* error) {
  CsvTable table;
  if (!ReadCsvFile(file, table, error)) return false;
  return BandingCodesFromTable(table, file.string(), codes, error);
}

std::vector<BandersCode> BandersCodesOf(const std::vector<BandingCode>& codes) {
  std::vector<BandersCode> banders;
  banders.reserve(codes.size());
  for (const BandingCode& entry : codes)
    banders.push_back({entry.code, ToCp1252(QString::fromUtf8(entry.common)), entry.scientific});
  return banders;
}

}  // namespace quillo::data
