#include "data/jump_table_files.h"

#include <algorithm>
#include <set>

#include "core/text/cp1252.h"

namespace quillo::data {

namespace {

constexpr size_t kTaxonomicCount = kJumpTaxonomicLines;
constexpr size_t kTableCount = kJumpTableLines;
constexpr size_t kAliasCount = kJumpAliasRecords;
constexpr size_t kWorldAliasCount = kJumpWorldAliasRecords;

// Group names people look for that are not family headings; the alias table
// turns each into a text that finds its family.
const JumpAlias kNorthAmericanAliases[kAliasCount] = {
    {"Blackbirds", "Troupials"},
    {"Sparrows", "Sparrows"},  // the program searches "Sparrows" here
    {"Cowbirds", "Troupials"},
    {"Grackles", "Troupials"},
    {"Orioles", "Troupials"},
    {"Swans", "Ducks"},
    {"Geese", "Ducks"},
    {"Meadowlarks", "Troupials"},
    {"Phalaropes", "Wilson's Phalarope"},
    {"Titmice", "Chickadees"},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"Terns", "Terns"},  // the program searches "Gull-billed Tern" here
    {"Warblers", "New World Warblers"},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"Grosbeaks", "Cardinals"},
    {"", ""},
    {"", ""},
    {"", ""},
    {"Juncos", "Dark-eyed Junco"},
    {"Towhees", "Sparrows"},
};

std::string JumpText(const std::string& heading) {
  return heading.substr(0, heading.find(','));
}

// A family's name as the tables hold it, short enough (19 characters) for
// the grid's columns, in whole words by which the jump's substring search
// still finds the family: the group before " and " ("Falcons" of "Falcons
// and Caracaras"), else its last words ("New World Parrots"). A name with
// neither stays as it is, and the grid widens for it.
std::string FitJumpName(const std::string& name) {
  constexpr size_t kWidth = 19;
  if (name.size() <= kWidth) return name;
  const size_t and_at = name.find(" and ");
  if (and_at != std::string::npos && and_at > 0 && and_at <= kWidth && name[and_at - 1] == 's')
    return name.substr(0, and_at);
  std::string tail;
  for (size_t blank = name.rfind(' '); blank != std::string::npos && blank > 0;
       blank = name.rfind(' ', blank - 1)) {
    const std::string words = name.substr(blank + 1);
    if (words.size() > kWidth) break;
    if (words.find(' ') != std::string::npos && words.rfind("and ", 0) != 0) tail = words;
  }
  return tail.empty() ? name : tail;
}

bool CaseInsensitiveLess(const std::string& a, const std::string& b) {
  return UpperCp1252(a) < UpperCp1252(b);
}

void SortUnique(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), CaseInsensitiveLess);
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

struct Family {
  std::string heading;
  int species = 0;
  int north_american = 0;
};

// At most `count` families, those with the most species by `size` (the
// earlier one of equal size), in their original order.
std::vector<Family> KeepLargest(const std::vector<Family>& families, size_t count,
                                int Family::*size) {
  if (families.size() <= count) return families;
  std::vector<size_t> order(families.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return families[a].*size > families[b].*size; });
  order.resize(count);
  std::sort(order.begin(), order.end());
  std::vector<Family> kept;
  for (size_t i : order) kept.push_back(families[i]);
  return kept;
}

}  // namespace

JumpTables MakeJumpTables(const SpeciesList& world) {
  // Each family with its number of species, and of North American species.
  std::vector<Family> families;
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    if (node->record.IsFamily()) {
      families.push_back({node->record.english_name, 0, 0});
    } else if (!families.empty()) {
      ++families.back().species;
      if (node->record.aba_species) ++families.back().north_american;
    }
  }
  std::vector<Family> north_american;
  for (const auto& family : families) {
    if (family.north_american > 0) north_american.push_back(family);
  }

  JumpTables tables;
  for (const auto& family : KeepLargest(north_american, kTaxonomicCount, &Family::north_american)) {
    tables.taxonomic.push_back(family.heading);
  }
  // The alphabetic table lists what the jump searches, so that names before
  // a comma sort where the user looks for them; the group names that the
  // alias table resolves come on top of the families.
  size_t alias_names = 0;
  for (const auto& alias : kNorthAmericanAliases) alias_names += alias.picked.empty() ? 0 : 1;
  for (const auto& family :
       KeepLargest(north_american, kTableCount - alias_names, &Family::north_american)) {
    tables.alphabetic.push_back(FitJumpName(JumpText(family.heading)));
  }
  for (const auto& alias : kNorthAmericanAliases) {
    if (!alias.picked.empty()) tables.alphabetic.push_back(alias.picked);
  }
  SortUnique(tables.alphabetic);

  std::vector<Family> first_half, second_half;
  for (auto family : families) {
    family.heading = FitJumpName(JumpText(family.heading));
    char first = static_cast<char>(UpperCp1252(static_cast<unsigned char>(family.heading[0])));
    (first < 'M' ? first_half : second_half).push_back(family);
  }
  for (const auto& family : KeepLargest(first_half, kTableCount, &Family::species)) {
    tables.world_a_to_l.push_back(family.heading);
  }
  for (const auto& family : KeepLargest(second_half, kTableCount, &Family::species)) {
    tables.world_m_to_z.push_back(family.heading);
  }
  SortUnique(tables.world_a_to_l);
  SortUnique(tables.world_m_to_z);

  tables.aliases.assign(std::begin(kNorthAmericanAliases), std::end(kNorthAmericanAliases));
  tables.world_aliases.assign(kWorldAliasCount, JumpAlias{});
  return tables;
}

}  // namespace quillo::data
