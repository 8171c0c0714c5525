/*
 * Reads, writes and checks the lines of "BANDERS.QLO" and decides which species of a master list
 * each banders' code goes to. ParseBandersCodes splits each line into tab fields through ParseLine
 * and rejects the whole file on any bad line. BandersCodeLines writes the same layout back, after
 * a remark line that the parser skips. LoadBandersCodes finds the file in any case and reads a
 * folder without it as no codes. The BandersAssignment constructor makes three passes over the
 * list (English name, then scientific name, then what the bird became), and CodeOf and CodesOf
 * read the codes it recorded for each node.
 */
#include "core/files/banders_codes.h"

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {
namespace {

// Written as the first line; its leading "*" makes ParseBandersCodes skip it on reading.
const char kRemark[] =
    "* Banders' four-letter codes: code, scientific name and English name, tab between";

// Exactly four characters, each 'a' to 'z': "abcd" passes, while "Abcd", "abc1" and "abcde" fail.
bool IsCode(const std::string& code) {
  if (code.size() != 4) return false;
  for (char c : code) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

// "Genus epithet": two words, one blank between.
bool IsScientificName(const std::string& name) {
  // Needs a non-empty genus, a non-empty epithet and no second blank: "Puffinus borealis" passes;
  // "Puffinus", "Puffinus " and "A b c" fail.
  const size_t blank = name.find(' ');
  return blank != std::string::npos && blank > 0 && blank + 1 < name.size() &&
         name.find(' ', blank + 1) == std::string::npos;
}

// The line's three fields, and the fourth when it has one; false for any
// other line.
bool ParseLine(const std::string& line, BandersCode& code) {
  std::vector<std::string> fields;
  size_t start = 0;
  // Splits at every tab and keeps empty fields, so n tabs give n+1 fields; "a\tb\tc" gives three.
  for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  if (fields.size() != 3 && fields.size() != 4) return false;
  code.code = fields[0];
  code.scientific = fields[1];
  code.english = fields[2];
  code.now.clear();
  if (fields.size() == 4) {
    size_t from = 0;
    // Splits the fourth field at each "/"; when no slash is left, substr with npos takes the rest.
    // An empty piece, such as one after a trailing "/", fails IsScientificName and rejects the
    // line.
    for (;;) {
      const size_t slash = fields[3].find('/', from);
      code.now.push_back(fields[3].substr(from, slash - from));
      if (!IsScientificName(code.now.back())) return false;
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
  }
  // The code and names are checked only after they are assigned; on false the caller drops the
  // filled-in entry. Names made only of blanks count as empty.
  return IsCode(code.code) && !TrimBlanks(code.scientific).empty() &&
         !TrimBlanks(code.english).empty();
}

}  // namespace

bool ParseBandersCodes(const std::vector<std::string>& lines, std::vector<BandersCode>& codes,
                       std::string* error) {
  codes.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Empty lines and remark lines are skipped wherever they stand, not only first.
    if (line.empty() || line[0] == '*') continue;
    BandersCode code;
    if (!ParseLine(line, code)) {
      // The line number counts from 1, and at most 80 characters of the line are quoted.
      if (error) {
        *error = "line " + std::to_string(i + 1) +
                 " is not a four-letter code, a scientific name and an English name (and what the "
                 "bird became) with a tab between them: \"" +
                 line.substr(0, 80) + "\"";
      }
      // No partial list survives a bad line.
      codes.clear();
      return false;
    }
    codes.push_back(std::move(code));
  }
  return true;
}

std::vector<std::string> BandersCodeLines(const std::vector<BandersCode>& codes) {
  std::vector<std::string> lines = {kRemark};
  for (const BandersCode& code : codes) {
    std::string line = code.code + "\t" + code.scientific + "\t" + code.english;
    // The first name goes after a tab and the others after "/", the layout ParseLine reads; an
    // entry with no names gives a three-field line.
    for (size_t i = 0; i < code.now.size(); ++i) line += (i == 0 ? "\t" : "/") + code.now[i];
    lines.push_back(std::move(line));
  }
  return lines;
}

// Linear search; on duplicate codes the first entry wins.
const BandersCode* FindBandersCode(const std::vector<BandersCode>& codes, const std::string& code) {
  for (const BandersCode& entry : codes)
    if (entry.code == code) return &entry;
  return nullptr;
}

bool LoadBandersCodes(const std::filesystem::path& folder, std::vector<BandersCode>& codes,
                      std::string* error) {
  codes.clear();
  const std::optional<std::filesystem::path> file =
      FindFileNoCase(folder, file_names::kBandersCodes);
  if (!file) {
    // An empty reason is taken to mean the file is simply absent, which gives true and no codes;
    // any other reason becomes the error.
    const std::string why = UnreachableReason(folder / file_names::kBandersCodes);
    if (why.empty()) return true;
    if (error) *error = why;
    return false;
  }
  std::string contents;
  if (!ReadWholeFile(*file, contents, error)) return false;
  std::string why;
  if (!ParseBandersCodes(SplitLines(contents), codes, &why)) {
    // The parse error gains the file's path in front.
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
    // emplace keeps the first entry on a repeated key; English names are keyed in lower case so
    // that differences of case still match.
    code_of_scientific.emplace(entry.scientific, entry.code);
    code_of_english.emplace(AsciiLower(entry.english), entry.code);
    codes_.insert(entry.code);
  }
  // Families never take a code; with the flag set, only species marked aba_species do.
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
    // A failed insert means an earlier node already took this code, so each code goes to the first
    // node in list order with that English name.
    if (named == code_of_english.end() || !given.insert(named->second).second) continue;
    codes_of_node_[node].push_back(named->second);
  }
  // Then scientific names, for a bird renamed since the list was made.
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    // A node coded by its English name is skipped, so this pass adds at most one code to each
    // node.
    if (!looked_for(node->record) || codes_of_node_.contains(node)) continue;
    auto listed = code_of_scientific.find(node->record.genus + " " + node->record.epithet);
    if (listed == code_of_scientific.end() || !given.insert(listed->second).second) continue;
    codes_of_node_[node].push_back(listed->second);
  }
  // Last, the birds found under neither name go to what they became: the
  // daughters of a split share the code, a lumped bird's code finds the
  // species it joined.
  std::map<std::string, std::vector<const BandersCode*>> became_of_scientific;
  for (const BandersCode& entry : codes) {
    // Only codes no earlier pass gave out are kept, and an entry with no "now" names adds nothing.
    if (given.contains(entry.code)) continue;
    for (const std::string& scientific : entry.now)
      became_of_scientific[scientific].push_back(&entry);
  }
  if (became_of_scientific.empty()) return;
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    if (!looked_for(node->record)) continue;
    auto became = became_of_scientific.find(node->record.genus + " " + node->record.epithet);
    if (became == became_of_scientific.end()) continue;
    // This pass does not mark codes as given, so one code can reach every daughter of a split. A
    // node that already has its own code gets this one appended, which keeps its own code first.
    for (const BandersCode* entry : became->second) codes_of_node_[node].push_back(entry->code);
  }
}

std::string BandersAssignment::CodeOf(const SpeciesNode* node) const {
  auto found = codes_of_node_.find(node);
  // Every vector in the map holds at least one code, because each was created by a push_back.
  return found == codes_of_node_.end() ? std::string() : found->second.front();
}

std::vector<std::string> BandersAssignment::CodesOf(const SpeciesNode* node) const {
  auto found = codes_of_node_.find(node);
  return found == codes_of_node_.end() ? std::vector<std::string>() : found->second;
}

}  // namespace quillo
