#pragma once
// The six jump-table files of the program folder, which let the user jump
// the main list to a family: "FAMFILE.QLO" (North American families in
// taxonomic order), "ALPHA.QLO" (the same alphabetically, with a few common
// group names), "WFAM.QLO" and "WFAM2.QLO" (world families A..L and M..Z)
// and the alias tables "ALIAS.QLO" and "WALIAS.QLO".
#include <filesystem>
#include <string>
#include <vector>

#include "core/rules/taxon_list.h"

namespace quillo::data {

struct JumpAlias {
  std::string picked;    // as shown in the table
  std::string searched;  // what the main list is searched for instead
};

struct JumpTables {
  std::vector<std::string> taxonomic;     // at most 50
  std::vector<std::string> alphabetic;    // at most 100
  std::vector<std::string> world_a_to_l;  // at most 100
  std::vector<std::string> world_m_to_z;  // at most 100
  std::vector<JumpAlias> aliases;         // exactly 30
  std::vector<JumpAlias> world_aliases;   // exactly 47
};

// The tables for the family headings of `world`. The text before a heading's
// first comma is what the jump searches, so every entry finds its own
// heading. Where a table has less room than there are families, the
// families with the most species (North American species for the North
// American tables) keep their place.
JumpTables MakeJumpTables(const SpeciesList& world);

// The alias files' records: 38 bytes (two short strings of 18) and 51 bytes
// (short strings of 19 and 30).
std::string AliasFileBytes(const std::vector<JumpAlias>& aliases);
std::string WorldAliasFileBytes(const std::vector<JumpAlias>& aliases);

// Writes the six files into `prog_dir`; false with a message naming the
// file that could not be written.
bool SaveJumpTables(const std::filesystem::path& prog_dir, const JumpTables& tables,
                    std::string* error);

}  // namespace quillo::data
