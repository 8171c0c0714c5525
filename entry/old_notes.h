#pragma once
// The field notes of older versions, "FLDNOTES.QLO", and their one-time move
// into the note file. The old file is a plain file of 1,220-byte records:
//
//   offset       size  field
//   61 x (i-1)      1  line i's length (1..20); above 60 only in a damaged file
//   61 x (i-1) + 1 60  line i's characters
//
// A record's position (0, 1, 2, ...) is its note number; record 0 holds no
// note. A line whose first character is #255 is unused. Once converted the
// old file is kept as "OLDNOTES.QLO".
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace quillo {

struct AppState;
class NoteEngineCalls;
struct NoteRecType;
class UiServices;

inline constexpr int kOldNoteLines = 20;
inline constexpr int kOldNoteLineMax = 60;
inline constexpr size_t kOldNoteRecSize = kOldNoteLines * (kOldNoteLineMax + 1);  // 1,220

// One old record as note `number`: lengths above 60 are reported (with the
// record and line) and clamped, trailing blanks removed, unused lines left
// empty.
void OldRecordToNote(std::span<const uint8_t, kOldNoteRecSize> old_record, int32_t number,
                     NoteRecType& note, UiServices& ui);

// Moves every note of "FLDNOTES.QLO" into a new "FNOTES.DAT" under its old
// number and keeps the old file as "OLDNOTES.QLO" (replacing one that is
// there). On any failure the new note files are removed again and the old
// file keeps its name, so the next attempt starts afresh; false then.
// `calls` (tests) replaces the engine calls that store the notes.
bool ConvertOldNotes(const std::filesystem::path& data_dir, UiServices& ui,
                     NoteEngineCalls* calls = nullptr);

// What the note editor does while AppState::CheckOldNotes is set: nothing
// when there is no old file; a warning when both note files exist; else the
// conversion. CheckOldNotes is cleared once the check found no conflict and
// the conversion (if any) succeeded. False when the editor must not open.
bool CheckForOldNotes(AppState& state, UiServices& ui);

}  // namespace quillo
