#pragma once
// The six jump-table files of the program folder, which let the user jump
// the main list to a family:
//
//   "FAMFILE.QLO"  text, North American families in taxonomic order (50 lines)
//   "ALPHA.QLO"    text, the same alphabetically with common group names (100)
//   "WFAM.QLO"     text, world families of the first half of the alphabet (100)
//   "WFAM2.QLO"    text, world families of the second half (100)
//   "ALIAS.QLO"    30 records of 38 bytes, JumpAliasType
//   "WALIAS.QLO"   47 records of 51 bytes, WorldAliasType
//
// Text lines end in CR LF; only the text before a line's first comma is
// searched. Alias records, no header:
//
//   file         offset  size  field
//   ALIAS.QLO    0       19    short string (18): text as picked in the table
//                19      19    short string (18): text searched instead
//   WALIAS.QLO   0       20    short string (19): text as picked
//                20      31    short string (30): text searched instead
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

struct JumpAlias {
  std::string picked;    // as shown in the table
  std::string searched;  // what the main list is searched for instead
  bool operator==(const JumpAlias&) const = default;
};

inline constexpr size_t kJumpTaxonomicLines = 50;
inline constexpr size_t kJumpTableLines = 100;
inline constexpr size_t kJumpAliasRecords = 30;
inline constexpr size_t kJumpWorldAliasRecords = 47;

struct JumpTables {
  std::vector<std::string> taxonomic;     // at most 50, each at most 40 characters
  std::vector<std::string> alphabetic;    // at most 100, each at most 40
  std::vector<std::string> world_a_to_l;  // at most 100, each at most 40
  std::vector<std::string> world_m_to_z;  // at most 100, each at most 40
  std::vector<JumpAlias> aliases;         // 30
  std::vector<JumpAlias> world_aliases;   // 47
};

std::string AliasFileBytes(const std::vector<JumpAlias>& aliases);
std::string WorldAliasFileBytes(const std::vector<JumpAlias>& aliases);
// The records of an alias file. A short file (an older or damaged copy)
// gives empty entries for the records it lacks, never more than `count`.
std::vector<JumpAlias> ParseAliasFile(const std::string& bytes, size_t count = kJumpAliasRecords);
std::vector<JumpAlias> ParseWorldAliasFile(const std::string& bytes,
                                           size_t count = kJumpWorldAliasRecords);

// Writes the six files into `prog_dir`; false with a message naming the
// file that could not be written.
bool SaveJumpTables(const std::filesystem::path& prog_dir, const JumpTables& tables,
                    std::string* error);

// Reads the six files. False when one is missing (`missing` names the first
// one, in the order FAMFILE, WFAM, ALPHA, WFAM2, ALIAS, WALIAS) or cannot be
// read (`error` names it). Text files with fewer lines leave the tables
// shorter; lines are cut to their table's width.
bool ReadJumpTables(const std::filesystem::path& prog_dir, JumpTables& tables, std::string* missing,
                    std::string* error);

}  // namespace quillo
