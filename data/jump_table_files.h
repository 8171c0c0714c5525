#pragma once
// The contents of the six jump-table files for a new program folder; the
// files themselves are written by core/files/jump_tables.h.
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/jump_tables.h"
#include "core/rules/taxon_list.h"

namespace quillo::data {

using ::quillo::JumpAlias;
using ::quillo::JumpTables;

// The tables for the family headings of `world`. The text before a heading's
// first comma is what the jump searches, so every entry finds its own
// heading. Where a table has less room than there are families, the
// families with the most species (North American species for the North
// American tables) keep their place.
JumpTables MakeJumpTables(const SpeciesList& world);

}  // namespace quillo::data
