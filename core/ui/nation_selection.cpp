/*
 * Supplies the Nation Selection dialog's content. FillNationList keeps the nations that
 * NationInContinent places under the chosen continent, makes a padded line of each and sorts the
 * lines without regard to case. AcceptNationLine then refuses a chosen line whose code needs a
 * state or province.
 */
#include "core/ui/nation_selection.h"

#include <algorithm>

#include "core/rules/regions.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {

std::vector<std::string> SelectableContinents() {
  // Copies the first nine entries of ContinentNames, so that table must hold at least nine.
  return std::vector<std::string>(ContinentNames.begin(), ContinentNames.begin() + 9);
}

bool NationInContinent(const std::string& continent, const NationRecType& nation) {
  const std::string& code = nation.code;
  if (continent == "Africa") return IsAfricaNation(code);
  if (continent == "Atlantic Ocean") return IsAtlanticNation(code);
  if (continent == "Australasia") return IsAustralasiaNation(code);
  if (continent == "Eurasia") return IsEurasiaNation(code);
  if (continent == "Indian Ocean") return IsIndianOceanNation(code);
  if (continent == "North America") return IsNorthAmericaNation(code);
  if (continent == "Pacific Ocean") return IsPacificNation(code);
  if (continent == "South America") return IsSouthAmericaNation(code);
  if (continent == "South Polar") return IsSouthPolarNation(code);
  // A text naming none of the nine, an empty one included, matches no nation, so FillNationList
  // returns no lines for it.
  return false;
}

std::vector<NationLine> FillNationList(const std::string& continent,
                                       const std::vector<NationRecType>& nations) {
  std::vector<NationLine> lines;
  for (const NationRecType& nation : nations) {
    if (!NationInContinent(continent, nation)) continue;
    NationLine line;
    std::string padded = nation.name;
    // Puts the code at column 20 when the name is shorter: "Chad" (4) gets 15 blanks. A name of 19
    // or more is kept whole, and its code follows it directly.
    if (padded.size() < 19) padded.resize(19, ' ');
    line.text = padded + nation.code;
    // The code and name travel with the line, so a long name cannot shift
    // the code out of its columns.
    line.code = nation.code;
    line.name = TrimBlanks(nation.name.substr(0, 18));
    lines.push_back(line);
  }
  // Sorted as a list box sorts: without regard to case, so "United States"
  // comes before "US Virgin Islands".
  std::stable_sort(lines.begin(), lines.end(), [](const NationLine& a, const NationLine& b) {
    // Compares the capitalised lines byte by byte. stable_sort keeps lines that are equal after
    // capitalisation in the order `nations` gave them.
    return UpperCp1252(a.text) < UpperCp1252(b.text);
  });
  return lines;
}

bool AcceptNationLine(UiServices& ui, const NationLine& line) {
  if (line.code == "US" || line.code == "UH") {
    ui.ShowMess("Assignments to US must include a STATE");
    ui.ShowMess("Please assign to a STATE or a Place linked to a STATE");
    return false;
  }
  if (line.code == "CA") {
    ui.ShowMess("Assignments to Canada must include a Province");
    ui.ShowMess("Please assign to a Province or a Place linked to a Province");
    return false;
  }
  return true;
}

}  // namespace quillo
