#pragma once
// The band-code lists read from the four band-code text files.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

// "BANDCODE.QLO" and "WLDCODE.QLO": a code and the species' English name.
struct BandCodeNodeType {
  std::string code;  // four lower-case letters
  std::string name;  // at most 36
  bool operator==(const BandCodeNodeType&) const = default;
};

// "BANDSEL.QLO": a code shared by two or three species.
struct BandSelNodeType {
  std::string code;
  std::string name1, name2, name3;  // at most 28 each; name3 may be empty
  bool operator==(const BandSelNodeType&) const = default;
};

// "WORLDSEL.QLO": one species of a group that shares a code. The group's
// first node carries the code and the number of names in the group.
struct WorldSelNodeType {
  std::string code;  // empty on the group's later nodes
  int16_t count = 0;
  std::string name;  // at most 36
  bool operator==(const WorldSelNodeType&) const = default;
};

// For each letter a..z, the position in the world shared-code list of the
// first node whose code starts with it; -1 when no code does.
using WorldSelIndexType = std::array<int, 26>;

}  // namespace quillo
