#pragma once
// One field of a line of a converted handheld file: text fields in double
// quotes, number fields as bare digits, separated by commas.
#include <cstdint>
#include <string>

namespace quillo {

class UiServices;

// Reads the field that starts at `position` (1-based) and moves `position` to
// the start of the next field. A quoted field comes back in `text`, cut to
// `capacity`; a bare field must be a number that fits 16 bits and comes back
// in `number`. False, after a message naming what is wrong, when the field
// is not readable.
bool GetCSVField(UiServices& ui, const std::string& line, int16_t& position, bool& quoted,
                 size_t capacity, std::string& text, int16_t& number);

}  // namespace quillo
