#include "core/files/banders_codes.h"

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {
namespace {

const char kRemark[] =
    "* Banders' four-letter codes: code, scientific name and English name, tab between";

bool IsCode(const std::string& code) {
  if (code.size() != 4) return false;
  for (char c : code) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

// The line's three fields; false for any other line.
bool ParseLine(const std::string& line, BandersCode& code) {
  const size_t first = line.find('\t');
  if (first == std::string::npos) return false;
  const size_t second = line.find('\t', first + 1);
  if (second == std::string::npos || line.find('\t', second + 1) != std::string::npos) return false;
  code.code = line.substr(0, first);
  code.scientific = line.substr(first + 1, second - first - 1);
  code.english = line.substr(second + 1);
  return IsCode(code.code) && !TrimBlanks(code.scientific).empty() &&
         !TrimBlanks(code.english).empty();
}

}  // namespace

bool ParseBandersCodes(const std::vector<std::string>& lines, std::vector<BandersCode>& codes,
                       std::string* error) {
  codes.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '*') continue;
    BandersCode code;
    if (!ParseLine(line, code)) {
      if (error) {
        *error = "line " + std::to_string(i + 1) +
                 " is not a four-letter code, a scientific name and an English name with a tab "
                 "between them: \"" +
                 line.substr(0, 80) + "\"";
      }
      codes.clear();
      return false;
    }
    codes.push_back(std::move(code));
  }
  return true;
}

std::vector<std::string> BandersCodeLines(const std::vector<BandersCode>& codes) {
  std::vector<std::string> lines = {kRemark};
  for (const BandersCode& code : codes)
    lines.push_back(code.code + "\t" + code.scientific + "\t" + code.english);
  return lines;
}

bool LoadBandersCodes(const std::filesystem::path& folder, std::vector<BandersCode>& codes,
                      std::string* error) {
  codes.clear();
  const std::optional<std::filesystem::path> file =
      FindFileNoCase(folder, file_names::kBandersCodes);
  if (!file) {
    const std::string why = UnreachableReason(folder / file_names::kBandersCodes);
    if (why.empty()) return true;
    if (error) *error = why;
    return false;
  }
  std::string contents;
  if (!ReadWholeFile(*file, contents, error)) return false;
  std::string why;
  if (!ParseBandersCodes(SplitLines(contents), codes, &why)) {
    if (error) *error = PathText(*file) + ": " + why;
    return false;
  }
  return true;
}

bool SaveBandersCodes(const std::filesystem::path& folder, const std::vector<BandersCode>& codes,
                      std::string* error) {
  return SaveTextLines(folder, file_names::kBandersCodes, BandersCodeLines(codes), error);
}

BandersAssignment::BandersAssignment(const SpeciesList& world,
                                     const std::vector<BandersCode>& codes,
                                     bool north_american_only) {
  std::map<std::string, std::string> code_of_scientific;
  std::map<std::string, std::string> code_of_english;  // by the lower-case name
  for (const BandersCode& entry : codes) {
    code_of_scientific.emplace(entry.scientific, entry.code);
    code_of_english.emplace(AsciiLower(entry.english), entry.code);
    codes_.insert(entry.code);
  }
  auto looked_for = [north_american_only](const MasterRecType& record) {
    return !record.IsFamily() && (!north_american_only || record.aba_species);
  };
  std::set<std::string> given;
  // English names first, over the whole list: the code is made from the
  // banders' English name, so where a species was split it belongs to the
  // daughter that kept the name ("Cory's Shearwater"), even when the list
  // still gives the scientific name the other daughter now has.
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    if (!looked_for(node->record)) continue;
    auto named = code_of_english.find(AsciiLower(node->record.english_name));
    if (named == code_of_english.end() || !given.insert(named->second).second) continue;
    code_of_node_[node] = named->second;
  }
  // Then scientific names, for a bird renamed since the list was made.
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    if (!looked_for(node->record) || code_of_node_.contains(node)) continue;
    auto listed = code_of_scientific.find(node->record.genus + " " + node->record.epithet);
    if (listed == code_of_scientific.end() || !given.insert(listed->second).second) continue;
    code_of_node_[node] = listed->second;
  }
}

std::string BandersAssignment::CodeOf(const SpeciesNode* node) const {
  auto found = code_of_node_.find(node);
  return found == code_of_node_.end() ? std::string() : found->second;
}

}  // namespace quillo
