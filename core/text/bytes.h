#pragma once
// Little-endian integers in packed records. Every file format of the program
// is little-endian and packed, so records are read and written field by field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

inline uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int16_t GetI16(const uint8_t* p) {
  return static_cast<int16_t>(GetU16(p));
}
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(GetU32(p));
}

inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutI16(uint8_t* p, int16_t v) {
  PutU16(p, static_cast<uint16_t>(v));
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutI32(uint8_t* p, int32_t v) {
  PutU32(p, static_cast<uint32_t>(v));
}

// A short string of capacity N occupies N + 1 bytes: a length byte and room
// for N characters. A length byte above N read from a file is clamped to N:
// a damaged record must never make us read past the field.
std::string GetShortString(const uint8_t* p, size_t capacity);
// Writes at most `capacity` characters of `text`; the unused room is zeroed.
void PutShortString(uint8_t* p, size_t capacity, const std::string& text);
// The same with the unused room filled with blanks, for the fields whose
// layout asks for blanks there (place names, lifted comments). Readers take
// the length byte and accept either padding.
void PutBlankPaddedShortString(uint8_t* p, size_t capacity, const std::string& text);

}  // namespace quillo
