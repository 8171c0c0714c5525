/*
 * Converts between the program folder's six jump-table files and a JumpTables value. Text tables
 * are split into lines, cut to a row count and a width, and joined again with CR LF. Alias files
 * are fixed-size records, each holding a picked text and a searched text as short strings. Saving
 * replaces the files one at a time.
 */
#include "core/files/jump_tables.h"

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/text/bytes.h"

namespace quillo {
namespace {

// Text limits of the short-string fields: ALIAS.QLO uses 18 for both texts; WALIAS.QLO uses 19 for
// the picked text and 30 for the searched one.
constexpr size_t kAliasText = 18;
constexpr size_t kWorldPickedText = 19;
constexpr size_t kWorldSearchedText = 30;
constexpr size_t kTaxonomicWidth = 40;
// Family names are shown whole ("Australo-Papuan Bellbirds"); the jump
// searches at most the first 36 characters of a line.
constexpr size_t kTableWidth = 40;

std::string AliasBytes(const std::vector<JumpAlias>& aliases, size_t picked_max,
                       size_t searched_max) {
  // Each field takes its limit plus one byte. A record is therefore 18+1+18+1 = 38 bytes for
  // ALIAS.QLO and 19+1+30+1 = 51 for WALIAS.QLO.
  const size_t record = picked_max + 1 + searched_max + 1;
  // The output holds exactly one record per alias, and any bytes the short strings leave unwritten
  // stay zero.
  std::string bytes(aliases.size() * record, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (size_t i = 0; i < aliases.size(); ++i) {
    PutShortString(out + i * record, picked_max, aliases[i].picked);
    PutShortString(out + i * record + picked_max + 1, searched_max, aliases[i].searched);
  }
  return bytes;
}

std::vector<JumpAlias> ParseAliases(const std::string& bytes, size_t count, size_t picked_max,
                                    size_t searched_max) {
  const size_t record = picked_max + 1 + searched_max + 1;
  // The result always has `count` entries. Bytes past `count` records are ignored, and records the
  // bytes lack stay as empty aliases.
  std::vector<JumpAlias> aliases(count);
  // A trailing part-record is read as far as it goes, zero-filled.
  for (size_t i = 0; i < count && i * record < bytes.size(); ++i) {
    std::string image = bytes.substr(i * record, record);
    // Pads a short last piece to a full record, so both short-string reads stay inside the image.
    image.resize(record, '\0');
    const auto* in = reinterpret_cast<const uint8_t*>(image.data());
    aliases[i].picked = GetShortString(in, picked_max);
    aliases[i].searched = GetShortString(in + picked_max + 1, searched_max);
  }
  return aliases;
}

std::vector<std::string> CutLines(const std::string& contents, size_t count, size_t width) {
  std::vector<std::string> lines = SplitLines(contents);
  // Rows beyond the table's count are dropped, while a file with fewer rows gives a shorter table.
  if (lines.size() > count) lines.resize(count);
  for (std::string& line : lines) {
    if (line.size() > width) line.resize(width);
  }
  return lines;
}

}  // namespace

std::string AliasFileBytes(const std::vector<JumpAlias>& aliases) {
  return AliasBytes(aliases, kAliasText, kAliasText);
}

std::string WorldAliasFileBytes(const std::vector<JumpAlias>& aliases) {
  return AliasBytes(aliases, kWorldPickedText, kWorldSearchedText);
}

std::vector<JumpAlias> ParseAliasFile(const std::string& bytes, size_t count) {
  return ParseAliases(bytes, count, kAliasText, kAliasText);
}

std::vector<JumpAlias> ParseWorldAliasFile(const std::string& bytes, size_t count) {
  return ParseAliases(bytes, count, kWorldPickedText, kWorldSearchedText);
}

bool SaveJumpTables(const std::filesystem::path& prog_dir, const JumpTables& tables,
                    std::string* error) {
  const std::pair<const char*, std::string> files[] = {
      {file_names::kFamilies, JoinLinesCrlf(tables.taxonomic)},
      {file_names::kFamiliesAlphabetic, JoinLinesCrlf(tables.alphabetic)},
      {file_names::kWorldFamiliesAToL, JoinLinesCrlf(tables.world_a_to_l)},
      {file_names::kWorldFamiliesMToZ, JoinLinesCrlf(tables.world_m_to_z)},
      {file_names::kAliases, AliasFileBytes(tables.aliases)},
      {file_names::kWorldAliases, WorldAliasFileBytes(tables.world_aliases)},
  };
  for (const auto& [name, contents] : files) {
    // Files are replaced in the array's order. A failure stops at that file, and the files before
    // it have already been replaced.
    if (!ReplaceFileSafely(FileInFolder(prog_dir, name), contents, error)) return false;
  }
  return true;
}

bool ReadJumpTables(const std::filesystem::path& prog_dir, JumpTables& tables, std::string* missing,
                    std::string* error) {
  const char* const order[] = {file_names::kFamilies,
                               file_names::kWorldFamiliesAToL,
                               file_names::kFamiliesAlphabetic,
                               file_names::kWorldFamiliesMToZ,
                               file_names::kAliases,
                               file_names::kWorldAliases};
  std::string contents[6];
  // Every file is found and read before any table is set. A missing or unreadable file therefore
  // returns with `tables` unchanged.
  for (size_t i = 0; i < 6; ++i) {
    auto path = FindFileNoCase(prog_dir, order[i]);
    if (!path) {
      if (missing) *missing = order[i];
      return false;
    }
    if (!ReadWholeFile(*path, contents[i], error)) return false;
  }
  // Indexes follow the `order` array rather than the saving order: 1 is the first world table and
  // 2 the alphabetic one.
  tables.taxonomic = CutLines(contents[0], kJumpTaxonomicLines, kTaxonomicWidth);
  tables.world_a_to_l = CutLines(contents[1], kJumpTableLines, kTableWidth);
  tables.alphabetic = CutLines(contents[2], kJumpTableLines, kTableWidth);
  tables.world_m_to_z = CutLines(contents[3], kJumpTableLines, kTableWidth);
  // Both alias files are parsed with their default counts of 30 and 47 records.
  tables.aliases = ParseAliasFile(contents[4]);
  tables.world_aliases = ParseWorldAliasFile(contents[5]);
  return true;
}

}  // namespace quillo
