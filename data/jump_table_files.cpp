#include "data/jump_table_files.h"

#include <algorithm>
#include <set>

#include "core/bytes.h"
#include "core/cp1252.h"
#include "core/file_lookup.h"
#include "core/safe_replace.h"
#include "core/text_lines.h"

namespace quillo::data {

namespace {

constexpr size_t kTaxonomicCount = 50;
constexpr size_t kTableCount = 100;
constexpr size_t kAliasCount = 30;
constexpr size_t kWorldAliasCount = 47;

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

bool CaseInsensitiveLess(const std::string& a, const std::string& b) {
  return UpperCp1252(a) < UpperCp1252(b);
}

void SortUnique(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), CaseInsensitiveLess);
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

void Limit(std::vector<std::string>& names, size_t count) {
  if (names.size() > count) names.resize(count);
}

std::string AliasBytes(const std::vector<JumpAlias>& aliases, size_t picked_max,
                       size_t searched_max) {
  const size_t record = picked_max + 1 + searched_max + 1;
  std::string bytes(aliases.size() * record, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (size_t i = 0; i < aliases.size(); ++i) {
    PutShortString(out + i * record, picked_max, aliases[i].picked);
    PutShortString(out + i * record + picked_max + 1, searched_max, aliases[i].searched);
  }
  return bytes;
}

}  // namespace

JumpTables MakeJumpTables(const SpeciesList& world) {
  JumpTables tables;
  std::vector<std::string> world_families;
  for (SpeciesNode* node = world.head(); node; node = node->next) {
    if (!node->record.IsFamily()) continue;
    const std::string& heading = node->record.english_name;
    world_families.push_back(heading);
    if (node->record.aba_species) {
      if (tables.taxonomic.size() < kTaxonomicCount) tables.taxonomic.push_back(heading);
      tables.alphabetic.push_back(heading);
    }
  }
  // The alphabetic table lists what the jump searches, so that names before
  // a comma sort where the user looks for them.
  for (auto& heading : tables.alphabetic) heading = JumpText(heading);
  for (const auto& alias : kNorthAmericanAliases) {
    if (!alias.picked.empty()) tables.alphabetic.push_back(alias.picked);
  }
  SortUnique(tables.alphabetic);
  Limit(tables.alphabetic, kTableCount);

  for (auto& heading : world_families) heading = JumpText(heading);
  SortUnique(world_families);
  for (const auto& name : world_families) {
    char first = static_cast<char>(UpperCp1252(static_cast<unsigned char>(name[0])));
    (first < 'M' ? tables.world_a_to_l : tables.world_m_to_z).push_back(name);
  }
  Limit(tables.world_a_to_l, kTableCount);
  Limit(tables.world_m_to_z, kTableCount);

  tables.aliases.assign(std::begin(kNorthAmericanAliases), std::end(kNorthAmericanAliases));
  tables.world_aliases.assign(kWorldAliasCount, JumpAlias{});
  return tables;
}

std::string AliasFileBytes(const std::vector<JumpAlias>& aliases) {
  return AliasBytes(aliases, 18, 18);
}

std::string WorldAliasFileBytes(const std::vector<JumpAlias>& aliases) {
  return AliasBytes(aliases, 19, 30);
}

bool SaveJumpTables(const std::filesystem::path& prog_dir, const JumpTables& tables,
                    std::string* error) {
  const std::pair<const char*, std::string> files[] = {
      {"FAMFILE.QLO", JoinLinesCrlf(tables.taxonomic)},
      {"ALPHA.QLO", JoinLinesCrlf(tables.alphabetic)},
      {"WFAM.QLO", JoinLinesCrlf(tables.world_a_to_l)},
      {"WFAM2.QLO", JoinLinesCrlf(tables.world_m_to_z)},
      {"ALIAS.QLO", AliasFileBytes(tables.aliases)},
      {"WALIAS.QLO", WorldAliasFileBytes(tables.world_aliases)},
  };
  for (const auto& [name, contents] : files) {
    if (!ReplaceFileSafely(FileInFolder(prog_dir, name), contents, error)) return false;
  }
  return true;
}

}  // namespace quillo::data
