#pragma once
// Checks of a record file's structure from inside the engine, for tests: the
// invariants of every index tree and of the free chains.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/isam.h"

namespace quillo::engine::test {

// Empty when index key_nr of the open file f is sound: every page but the
// root holds half to all of its items, keys are in order (by RefNr too where
// duplicates are allowed), the entry count matches, all leaves lie at one
// depth, every page 1 to last is either reachable exactly once or on the free
// chain exactly once, and the free count matches.
std::string CheckIndex(IsamFile f, int key_nr);
// Empty when the data file's free chain is sound and holds the counted records.
std::string CheckDataChain(IsamFile f);

// Item counts of the pages of each level, from the root down.
std::vector<std::vector<int>> TreeShape(IsamFile f, int key_nr);
int32_t IndexLastPage(IsamFile f, int key_nr);

}  // namespace quillo::engine::test
