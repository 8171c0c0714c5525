/*
 * Maps the program's 64 fixed state codes to names. Five names come from an own-name table; the
 * rest come from the ISO subdivision list, looked up by an ISO code derived from the program code.
 * Each looked-up name is converted from UTF-8 to Windows-1252 and then checked against the name
 * limit. The output follows the order of ProgramStateCodes, so names[i] belongs to codes[i]. A
 * missing subdivision or an overlong name stops the whole build.
 */
#include "data/state_names.h"

#include <QString>
#include <map>

#include "core/text/cp1252.h"

namespace quillo::data {

const std::vector<std::string>& ProgramStateCodes() {
  // Entry i is state number i + 1, so inserting or reordering a code shifts every later state's
  // number.
  static const std::vector<std::string> codes = {
      "AL", "AK", "AB", "AZ", "AR", "BC", "CA", "CO", "CT", "DE", "DC", "FL", "GA",
      "HI", "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MB", "MD", "MA", "MI",
      "MN", "MS", "MO", "MT", "NE", "NV", "NB", "NH", "NJ", "NM", "NY", "NF", "NC",
      "ND", "NT", "NS", "OH", "OK", "ON", "OR", "PA", "PE", "PQ", "RI", "SK", "SC",
      "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "YT", "NU"};
  return codes;
}

namespace {

bool IsCanadian(const std::string& code) {
  // The 13 Canadian codes in the program's spelling, including NF and PQ.
  static const char* const kCanadian[] = {"AB", "BC", "MB", "NB", "NF", "NT", "NS",
                                          "ON", "PE", "PQ", "SK", "NU", "YT"};
  for (const char* canadian : kCanadian) {
    if (code == canadian) return true;
  }
  return false;
}

// The ISO subdivision code of a program state code.
std::string IsoCodeOf(const std::string& code) {
  // NF and PQ are the two program codes that differ from ISO. Any other code only gets a prefix:
  // "ON" gives "CA-ON" and "TX" gives "US-TX".
  if (code == "NF") return "CA-NL";
  if (code == "PQ") return "CA-QC";
  return (IsCanadian(code) ? "CA-" : "US-") + code;
}

// Our names: the older program codes' provinces keep the names their codes
// stand for, and long names are shortened to fit.
const std::map<std::string, std::string>& OwnNames() {
  // These five codes are never looked up in the ISO list, so their ISO entries need not exist.
  static const std::map<std::string, std::string> names = {
      {"DC", "Dist. of Columbia"}, {"NF", "Newfoundland"}, {"NT", "Northwest Terr."},
      {"PE", "Prince Edward Is."}, {"PQ", "Quebec"},
  };
  return names;
}

}  // namespace

bool BuildStateNames(const IsoSubdivisions& subdivisions, std::vector<std::string>& names,
                     std::string* error) {
  // On failure the vector holds the names of the codes before the failing one.
  names.clear();
  for (const auto& code : ProgramStateCodes()) {
    std::string name;
    if (auto own = OwnNames().find(code); own != OwnNames().end()) {
      name = own->second;
    } else {
      auto found = subdivisions.find(IsoCodeOf(code));
      if (found == subdivisions.end()) {
        if (error) *error = "The ISO subdivision list has no " + IsoCodeOf(code) + ".";
        return false;
      }
      // The conversion comes before the length check, so the limit counts single-byte Windows-1252
      // characters, not UTF-8 bytes.
      name = ToCp1252(QString::fromUtf8(found->second.name));
    }
    // A name of 18 characters fails here; 17 fits.
    if (name.size() > kStateNameLimit) {
      if (error) {
        *error = "The state name \"" + name + "\" (" + code + ") is longer than " +
                 std::to_string(kStateNameLimit) + " characters.";
      }
      return false;
    }
    names.push_back(std::move(name));
  }
  return true;
}

}  // namespace quillo::data
