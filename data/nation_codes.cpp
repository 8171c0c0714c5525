/*
 * Builds the nation table from NationSources. Each nation keeps its own name or, when that is
 * empty, takes the ISO country's usual name converted to Windows-1252. Names are checked against
 * the length limit, sorted without regard to case, and refused when two are the same.
 */
#include "data/nation_codes.h"

#include <QString>
#include <algorithm>

#include "core/text/cp1252.h"

namespace quillo::data {

bool BuildNationNames(const IsoCountries& countries, std::vector<NationName>& nations,
                      std::string* error) {
  nations.clear();
  for (const auto& source : NationSources()) {
    NationName nation{source.code, source.name};
    // An empty own name means the name is looked up by the source's ISO code.
    if (nation.name.empty()) {
      auto found = countries.find(source.iso);
      if (found == countries.end()) {
        if (error) {
          *error = std::string("The ISO country list has no code ") + source.iso +
                   " (nation code " + source.code + ").";
        }
        return false;
      }
      // Converted so that the name is one byte per character in the stored encoding.
      nation.name = ToCp1252(QString::fromUtf8(found->second.UsualName()));
    }
    // The length is measured in bytes after conversion, so a Windows-1252 character counts as one.
    if (nation.name.size() > kNationNameLimit) {
      if (error) {
        *error = "The name \"" + nation.name + "\" of nation " + nation.code + " is longer than " +
                 std::to_string(kNationNameLimit) + " characters; give it a short name.";
      }
      return false;
    }
    nations.push_back(std::move(nation));
  }
  // Sorting by upper-cased names places names that differ only in case next to each other, where
  // the loop below catches them.
  std::sort(nations.begin(), nations.end(), [](const NationName& a, const NationName& b) {
    return UpperCp1252(a.name) < UpperCp1252(b.name);
  });
  // Places find their nation by name, so a name must not stand for two codes.
  for (size_t i = 1; i < nations.size(); ++i) {
    if (UpperCp1252(nations[i].name) == UpperCp1252(nations[i - 1].name)) {
      if (error) {
        *error = "Nations " + nations[i - 1].code + " and " + nations[i].code +
                 " have the same name \"" + nations[i].name + "\".";
      }
      return false;
    }
  }
  return true;
}

}  // namespace quillo::data
