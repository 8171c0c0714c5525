#include "data/north_american_band_codes.h"

#include <map>

#include "checklists/band_codes.h"

namespace quillo::data {

namespace {

constexpr size_t kSharedNameMax = 28;
constexpr size_t kSharedNamesPerCode = 3;

bool IsPlainCode(const std::string& code) {
  if (code.size() != 4) return false;
  for (char c : code) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

NorthAmericanBandCodeLines MakeNorthAmericanBandCodeLines(const SpeciesList& world,
                                                          const std::vector<BandingCode>& banding) {
  std::map<std::string, std::string> code_of_scientific;
  for (const auto& entry : banding) code_of_scientific.emplace(entry.scientific, entry.code);

  NorthAmericanBandCodeLines lines;
  lines.codes.push_back("* North American band codes, one code and English name a line");
  lines.shared.push_back("* Band codes that several North American species share");
  std::map<std::string, std::vector<std::string>> names_of_code;
  std::vector<std::string> code_order;
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    const MasterRecType& record = node->record;
    if (record.IsFamily() || !record.aba_species) continue;
    auto listed = code_of_scientific.find(record.genus + " " + record.epithet);
    std::string code = listed != code_of_scientific.end()
                           ? listed->second
                           : Lower(MakeBandCode(record.english_name));
    if (!IsPlainCode(code)) continue;
    lines.codes.push_back(code + " " + record.english_name);
    auto& names = names_of_code[code];
    if (names.empty()) code_order.push_back(code);
    names.push_back(record.english_name);
  }
  for (const auto& code : code_order) {
    std::vector<std::string> names;
    for (const auto& name : names_of_code[code]) {
      if (name.size() <= kSharedNameMax && names.size() < kSharedNamesPerCode)
        names.push_back(name);
    }
    if (names_of_code[code].size() < 2 || names.size() < 2) continue;
    lines.shared.push_back(code + " " + names[0]);
    lines.shared.push_back(names[1]);
    lines.shared.push_back(names.size() > 2 ? names[2] : "-");
  }
  return lines;
}

}  // namespace quillo::data
