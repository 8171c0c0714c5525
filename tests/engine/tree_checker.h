#pragma once
// Checks of a record file's structure from inside the engine, for tests: the
// invariants of every index tree and of the free chains.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/isam.h"
#include "engine/maintenance.h"

namespace quillo::engine::test {

// Empty when index key_nr of the open file f is sound: every page but the
// root holds half to all of its items, keys are in order (by RefNr too where
// duplicates are allowed), the entry count matches, all leaves lie at one
// depth, every page 1 to last is either reachable exactly once or on the free
// chain exactly once, and the free count matches.
std::string CheckIndex(IsamFile f, int key_nr);
// Empty when the data file's free chain is sound and holds the counted records.
std::string CheckDataChain(IsamFile f);

// The values (the i32 after the engine's link) of the live records of the
// file `name`, opened here, after checking with gtest expectations that it
// opens, that every index is sound and that index k holds exactly the keys
// build_key gives the live records.
std::multiset<int32_t> CheckedLiveValues(const std::string& name, int rec_len, int num_keys,
                                         const IsamBuildKey& build_key);

// Item counts of the pages of each level, from the root down.
std::vector<std::vector<int>> TreeShape(IsamFile f, int key_nr);
int32_t IndexLastPage(IsamFile f, int key_nr);

}  // namespace quillo::engine::test
