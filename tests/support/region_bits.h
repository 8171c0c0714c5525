#pragma once
#include <initializer_list>

#include "core/rules/regions.h"

namespace quillo::test {

// A region set from its region numbers.
inline ContSetType Bits(std::initializer_list<int> regions) {
  ContSetType set = 0;
  for (int r : regions) Include(set, r);
  return set;
}

}  // namespace quillo::test
