#pragma once
// What the linkage view shows for the chain in state.LinkChain: the name of
// the chain's place at each level, and a line naming the lowest one.
#include <array>
#include <string>

#include "core/app_state.h"

namespace quillo {

struct LinkageView {
  std::array<std::string, kPlaceLevels + 1> names;  // by level 1..6; empty where none
  std::string label;  // the lowest place's name + " : Place # " + its number
};

LinkageView MakeLinkageView(const AppState& state);

}  // namespace quillo
