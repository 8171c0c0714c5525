/*
 * Reads a banding-lab CSV into four-letter species codes and converts them to the program's
 * BandersCode entries, with English names in Windows-1252. For each code whose bird the taxonomy
 * no longer lists by either name, it looks for what the bird became. ReadBandingCodes parses the
 * file and hands the table to BandingCodesFromTable, and BandersCodesOf re-encodes the names.
 * NoteWhatBirdsBecame then compares names through FoldedName and Epithet, trying SplitInto before
 * LumpedInto.
 */
#include "data/banding_codes.h"

#include <QString>
#include <set>

#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"

namespace quillo::data {

bool BandingCodesFromTable(const CsvTable& table, const std::string& source,
                           std::vector<BandingCode>& codes, std::string* error) {
  codes.clear();
  if (!RequireColumns(table, {"SP", "COMMONNAME", "SCINAME"}, source, error)) return false;
  const int sp = table.Column("SP");
  // RequireColumns has confirmed SP, so sp is at least 0; whether the header reaches sp + 1 is
  // checked next.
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
    // Only the leading ASCII letters are taken, and the first other character ends the code.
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

namespace {

// A name as the rules compare it: lower case, hyphens as blanks, one blank
// between words. Windows-1252 or UTF-8 alike.
std::string FoldedName(const std::string& name) {
  std::string folded;
  for (char ch : AsciiLower(name)) {
    if (ch == '-') ch = ' ';
    // A blank is skipped at the start or after another blank, so runs collapse to one, and
    // trailing blanks are trimmed below: "Black-capped  Chickadee " gives "black capped
    // chickadee".
    if (ch == ' ' && (folded.empty() || folded.back() == ' ')) continue;
    folded.push_back(ch);
  }
  while (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

// "Astur gentilis/atricapillus" -> "Astur gentilis", "Astur atricapillus";
// "Accipiter nisus/Astur gentilis" keeps each genus.
std::vector<std::string> SlashSpecies(const std::string& scientific) {
  std::vector<std::string> species;
  std::string genus;
  size_t from = 0;
  for (;;) {
    const size_t slash = scientific.find('/', from);
    // When no slash is left, slash - from is past the end and substr takes the rest of the string.
    const std::string part = scientific.substr(from, slash - from);
    const size_t blank = part.find(' ');
    // A part with no blank is a bare epithet that takes the last genus seen. Such a part at the
    // start, or an empty part as in "A b//c", makes the whole result empty.
    if (blank == std::string::npos) {
      if (genus.empty() || part.empty()) return {};
      species.push_back(genus + " " + part);
    } else {
      genus = part.substr(0, blank);
      species.push_back(part);
    }
    if (slash == std::string::npos) return species;
    from = slash + 1;
  }
}

std::string Epithet(const std::string& scientific) {
  // Everything after the first blank, so "Acanthis flammea hornemanni" gives "flammea hornemanni";
  // a name with no blank gives an empty string.
  const size_t blank = scientific.find(' ');
  return blank == std::string::npos ? std::string() : scientific.substr(blank + 1);
}

// The species of the split `bird` became, from the taxonomy's slashes.
std::vector<std::string> SplitInto(const Taxonomy& taxonomy, const std::set<std::string>& species,
                                   const BandersCode& bird) {
  const std::string name = FoldedName(bird.english);
  const std::string epithet = Epithet(bird.scientific);
  for (const TaxonomyOtherRow& slash : taxonomy.slashes) {
    // The taxonomy's UTF-8 name is brought to Windows-1252 so it folds and compares like the
    // banders' name.
    const std::string english = FoldedName(ToCp1252(QString::fromUtf8(slash.english)));
    const size_t mark = english.find('/');
    // Only rows whose first word holds the slashed modifiers qualify, as in "eurasian/american
    // goshawk". The shared name is what follows the first blank after the slash.
    if (mark == std::string::npos || english.substr(0, mark).find(' ') != std::string::npos)
      continue;
    const size_t blank = english.find(' ', mark);
    if (blank == std::string::npos) continue;
    const std::string shared = english.substr(blank + 1);
    // The bird's folded name must equal the shared name or end with it as a whole word: "northern
    // goshawk" ends with " goshawk".
    if (name != shared && !name.ends_with(" " + shared)) continue;
    const std::vector<std::string> members = SlashSpecies(slash.scientific);
    if (members.size() < 2) continue;
    bool all_species = true, has_epithet = false;
    for (const std::string& member : members) {
      all_species = all_species && species.contains(member);
      has_epithet = has_epithet || Epithet(member) == epithet;
    }
    // Every member must be a species of the taxonomy, and one must share the bird's epithet:
    // Accipiter gentilis matches Astur gentilis.
    if (all_species && has_epithet) return members;
  }
  return {};
}

// The species the lumped `bird` joined, from the taxonomy's groups and forms.
std::string LumpedInto(const Taxonomy& taxonomy, const BandersCode& bird) {
  const size_t blank = bird.scientific.find(' ');
  const std::string genus = bird.scientific.substr(0, blank);
  const std::string epithet = Epithet(bird.scientific);
  for (const TaxonomyOtherRow& group : taxonomy.groups) {
    std::string scientific = group.scientific;
    std::erase(scientific, '[');
    std::erase(scientific, ']');
    const size_t first = scientific.find(' ');
    // second is the blank after the species epithet; a group name of fewer than three words is
    // skipped.
    const size_t second = first == std::string::npos ? first : scientific.find(' ', first + 1);
    if (second == std::string::npos || scientific.substr(0, first) != genus) continue;
    // The third word, up to the next blank, holds the slashed subspecies. "Acanthis flammea
    // hornemanni/exilipes" gives "hornemanni/exilipes", whose first part matches the epithet of
    // Acanthis hornemanni.
    const std::string subspecies =
        scientific.substr(second + 1, scientific.find(' ', second + 1) - second - 1);
    size_t from = 0;
    for (;;) {
      const size_t slash = subspecies.find('/', from);
      if (subspecies.substr(from, slash - from) == epithet) return group.species;
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
  }
  return {};
}

}  // namespace

void NoteWhatBirdsBecame(const Taxonomy& taxonomy, std::vector<BandersCode>& banders) {
  // English names are compared lower-cased, scientific names exactly.
  std::set<std::string> english, scientific;
  for (const TaxonomyFamily& family : taxonomy.families) {
    for (const TaxonomySpecies& species : family.species) {
      english.insert(AsciiLower(species.english));
      scientific.insert(species.scientific);
    }
  }
  for (BandersCode& bird : banders) {
    // now is cleared first, so a second call keeps no earlier answer.
    bird.now.clear();
    if (english.contains(AsciiLower(bird.english)) || scientific.contains(bird.scientific))
      continue;
    // The split rule wins; the lump rule is tried only when it finds nothing.
    bird.now = SplitInto(taxonomy, scientific, bird);
    if (!bird.now.empty()) continue;
    if (std::string joined = LumpedInto(taxonomy, bird); !joined.empty()) bird.now = {joined};
  }
}

}  // namespace quillo::data
