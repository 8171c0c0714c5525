#pragma once
// "Import Records from Stream": the stream's records become sightings of the
// open data set, their species and places matched by name, their notes added
// to its note file, with the same marks and Journal entries as a sighting
// entered by hand. A record's comment and note take the rule of typed text:
// each control character in them (a tab, a line break, an escape code) is
// stored as a blank, and the closing message counts the records that held
// one. The sighting file and the note file are opened once for
// the whole import; the grid and the counts are brought up to date at its
// end (and after each record shown for confirmation).
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

class NoteEngineCalls;

struct StreamImportHooks {
  // Shows one record for confirmation (with the lifer flag); false when the
  // user cancelled it. The record may come back changed.
  std::function<bool(SightingRecType& record, bool lifer)> confirm;
  // Releases the Fix buttons.
  std::function<void()> clear_fix_buttons;
  // The info panel's running number.
  std::function<void(int number)> show_number;
  // The grid, the caption's counts and the selection info.
  std::function<void()> refresh;
  // Tests fail chosen steps through these; null for the real calls.
  SightingEngineCalls* engine_calls = nullptr;
  NoteEngineCalls* note_calls = nullptr;
};

struct StreamImportResult {
  bool ran = false;  // the import started adding records
  int added = 0;
  int skipped = 0;  // failed the check, cancelled or refused
};

// Up to this many records are always shown one by one for confirmation.
constexpr int kStreamImportAlwaysConfirmed = 10;

enum class StreamImportQuestion { kImportAll, kConfirmEach, kCancel };
// The one question before the import: the count of records it adds (and of
// those left out for their problems), and whether to import them all at
// once, confirm each, or cancel. Cancel is its default and its Esc; with
// few records the choice is between confirming each and cancelling.
std::string StreamImportQuestionText(int count, int left_out);
StreamImportQuestion AskStreamImport(UiServices& ui, int count, int left_out);

StreamImportResult InsertRecordsFromStream(AppState& state, UiServices& ui,
                                           const StreamImportHooks& hooks);

}  // namespace quillo
