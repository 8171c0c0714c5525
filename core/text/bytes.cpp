/*
 * Reads and writes short strings in packed records: a length byte, then a fixed room of characters
 * padded with zeros or blanks.
 */
#include "core/text/bytes.h"

#include <algorithm>
#include <cstring>

namespace quillo {

std::string GetShortString(const uint8_t* p, size_t capacity) {
  size_t length = std::min<size_t>(p[0], capacity);
  return std::string(reinterpret_cast<const char*>(p + 1), length);
}

void PutShortString(uint8_t* p, size_t capacity, const std::string& text) {
  // The length byte cannot exceed 255, so a larger capacity still writes at most 255 characters.
  size_t length = std::min(text.size(), std::min<size_t>(capacity, 255));
  p[0] = static_cast<uint8_t>(length);
  std::memcpy(p + 1, text.data(), length);
  std::memset(p + 1 + length, 0, capacity - length);
}

void PutBlankPaddedShortString(uint8_t* p, size_t capacity, const std::string& text) {
  PutShortString(p, capacity, text);
  // The length actually written is read back, so the blanks start right after a text that may have
  // been cut.
  const size_t length = p[0];
  std::memset(p + 1 + length, ' ', capacity - length);
}

}  // namespace quillo
