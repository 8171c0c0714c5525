#pragma once
// Single bits of the 16-bit checklist flag words; bit n is 2 to the power n.
// Bit numbers outside 0..15 test false and change nothing.
#include <cstdint>

namespace quillo {

inline bool BitTest(uint16_t word, int n) {
  return n >= 0 && n < 16 && ((word >> n) & 1u);
}
inline void BitSet(uint16_t& word, int n) {
  if (n >= 0 && n < 16) word = static_cast<uint16_t>(word | (1u << n));
}
inline void BitClear(uint16_t& word, int n) {
  if (n >= 0 && n < 16) word = static_cast<uint16_t>(word & ~(1u << n));
}
// The lowest set bit; false (and `n` unchanged) when the word is 0.
inline bool FirstBit(uint16_t word, int& n) {
  for (int bit = 0; bit < 16; ++bit) {
    if ((word >> bit) & 1u) {
      n = bit;
      return true;
    }
  }
  return false;
}

}  // namespace quillo
