#pragma once
// Records keep the bytes they were read with, so that saving a file we did
// not change gives back the very same bytes, including whatever an older
// version left behind the end of a short string.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text/bytes.h"

namespace quillo {

// Writes `text` into the short-string field at `p` unless the field already
// holds exactly that text; then its bytes, unused room included, stay.
inline void KeepOrPutShortString(uint8_t* p, size_t capacity, const std::string& text) {
  if (GetShortString(p, capacity) == text) return;
  PutShortString(p, capacity, text);
}

}  // namespace quillo
