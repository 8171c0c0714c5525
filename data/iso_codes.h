#pragma once
// Nations and their subdivisions from the iso-codes package's JSON files
// ("iso_3166-1.json", "iso_3166-2.json").
#include <QByteArray>
#include <filesystem>
#include <map>
#include <string>

namespace quillo::data {

// Where Debian's iso-codes package puts its JSON files.
std::filesystem::path DefaultIsoCodesFolder();

// Names are UTF-8, as the files hold them.
struct IsoCountry {
  std::string alpha_2;
  std::string name;
  std::string common_name;  // empty when the file gives none
  // The short name people use: the common name when there is one.
  const std::string& UsualName() const { return common_name.empty() ? name : common_name; }
};

struct IsoSubdivision {
  std::string code;  // "US-AK"
  std::string name;
  std::string type;  // "State", "Province", ...
};

using IsoCountries = std::map<std::string, IsoCountry>;         // by alpha_2
using IsoSubdivisions = std::map<std::string, IsoSubdivision>;  // by code

// False with a message naming `source` when the text is not JSON of the
// expected shape (an object holding the list "3166-1" or "3166-2" of
// objects with the code and name fields).
bool ParseIsoCountries(const QByteArray& json, const std::string& source, IsoCountries& countries,
                       std::string* error);
bool ParseIsoSubdivisions(const QByteArray& json, const std::string& source,
                          IsoSubdivisions& subdivisions, std::string* error);
bool ReadIsoCountries(const std::filesystem::path& file, IsoCountries& countries,
                      std::string* error);
bool ReadIsoSubdivisions(const std::filesystem::path& file, IsoSubdivisions& subdivisions,
                         std::string* error);

}  // namespace quillo::data
