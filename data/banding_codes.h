#pragma once
// Four-letter banding codes in the bird-banding lab's CSV layout: a marker
// column SP, the four-letter code, CONF, COMMONNAME, SCINAME, then the
// six-letter code and its CONF6. A "+" in SP marks a row that is not a
// species (a hybrid, a form, an unidentified bird). The four-letter code is
// found as the column right after SP, whatever its heading says.
#include <filesystem>
#include <string>
#include <vector>

#include "data/csv_table.h"

namespace quillo::data {

struct BandingCode {
  std::string code;        // four letters, lower case, as the band-code files hold them
  std::string common;      // the file's English name (UTF-8)
  std::string scientific;  // "Genus epithet"
};

// The species rows in file order. Rows whose code is not four letters are
// left out: the band-code files hold four-letter codes only.
bool BandingCodesFromTable(const CsvTable& table, const std::string& source,
                           std::vector<BandingCode>& codes, std::string* error);
bool ReadBandingCodes(const std::filesystem::path& file, std::vector<BandingCode>& codes,
                      std::string* error);

}  // namespace quillo::data
