#pragma once
// The listing window's note scan: every field note of the data set shown in
// turn, in number order, and each one shown copied into "NOTEFILE.TXT" in the
// data-set folder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "entry/field_notes.h"

namespace quillo {

struct AppState;
class UiServices;

// Shows note `number` in the field-note window while the scan is on; `note`
// receives the note as it was read (number 0 when it could not be read).
// Delete and then Cancel in that window turn AppState::NoteFromListing off,
// which ends the scan.
using ShowScannedNote = std::function<void(int32_t number, NoteRecType& note)>;

// The lines one note adds to the scan file: an empty line, each non-empty
// line of the note, an empty line, and a rule of 45 "=".
void AppendScannedNote(const NoteRecType& note, std::vector<std::string>& lines);

// Asks first; walks the note file's index, so numbers above 2000 are shown
// too and a number without a note opens no window. The file is written when
// the scan ends, also when it was ended early. False when nothing was written.
bool ScanFieldNotes(AppState& state, UiServices& ui, const ShowScannedNote& show);

}  // namespace quillo
