#pragma once
// The text of one field of a comma-separated export line, as the text export
// and the eBird upload file write it: one line a record, so a field carries
// no line break or other control character.
#include <string>

namespace quillo {

// `text` with every double quote made an apostrophe and every control
// character (C0, DEL, and the Windows-1252 codes that stand for C1 controls)
// made a blank. The length stays as it was.
std::string CleanField(const std::string& text);

}  // namespace quillo
