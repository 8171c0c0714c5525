#pragma once
// Four-letter banding codes in the bird-banding lab's CSV layout: a marker
// column SP, the four-letter code, CONF, COMMONNAME, SCINAME, then the
// six-letter code and its CONF6. A "+" in SP marks a row that is not a
// species (a hybrid, a form, an unidentified bird). The four-letter code is
// found as the column right after SP, whatever its heading says. A "*" in
// CONF marks a code that departs from the one the English name makes, to
// settle a clash with another bird's code: the code column holds the code to
// use either way. The six-letter codes (made from the scientific name, with
// their own clash mark CONF6) are not used: band codes have four letters.
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/banders_codes.h"
#include "data/csv_table.h"
#include "data/taxonomy.h"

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

// The codes as the program keeps them: English names in Windows-1252.
std::vector<BandersCode> BandersCodesOf(const std::vector<BandingCode>& codes);

// For each banders' bird the taxonomy holds under neither its English nor
// its scientific name, what it became (BandersCode::now):
//   split  the species of the taxonomy's slash row for the birds it became:
//          "Modifier/Modifier Name" where the banders' name ends with Name
//          (blanks and hyphens alike) and one of its species has the bird's
//          epithet ("Eurasian/American Goshawk", Astur gentilis/atricapillus,
//          for Northern Goshawk, Accipiter gentilis);
//   lump   the species of a subspecies group or form of the bird's genus
//          with the bird's epithet among its subspecies ("Redpoll (Hoary)",
//          Acanthis flammea hornemanni/exilipes, for Hoary Redpoll).
// A bird found by neither rule keeps no `now`.
void NoteWhatBirdsBecame(const Taxonomy& taxonomy, std::vector<BandersCode>& banders);

}  // namespace quillo::data
