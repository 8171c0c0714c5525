#pragma once
// The mass place change: every sighting assigned directly to one place (the
// current place), optionally only those whose comment holds a key word,
// moves to another place with that place's nation code, part of nation and
// region set; the key word may be deleted and a new one added. The run is
// guarded like every bulk change of the sighting file
// (guarded_sighting_run.h): copies first, and a failure or a crash is undone.
#include <cstdint>
#include <string>
#include <vector>

#include "checklists/guarded_sighting_run.h"
#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/nation_selection.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_work.h"

namespace quillo {

// A key word as the comment holds it: a leading and a trailing blank added
// where missing; empty stays empty.
std::string PadKeyWord(const std::string& word);

// Whether `comment` holds the padded key word as a word of its own, whatever
// the letter case.
bool CommentHasKeyWord(const std::string& comment, const std::string& padded_key_word);

struct CommentRebuild {
  std::string comment;
  // The new key word would have made the comment longer than its 80
  // characters, so it was left out; nothing else of the comment is cut.
  bool key_word_left_out = false;
};

// The comment of a moved record: the current key word deleted (with the
// blank after it) when `delete_current`, the new key word appended, leading
// and trailing blanks and tabs removed.
CommentRebuild RebuildComment(const std::string& comment, const std::string& current_key_word,
                              bool delete_current, const std::string& new_key_word);

// The dialog's choices (its globals).
struct MassPlaceChoice {
  int16_t SwapCurrentPlace = 0;
  int16_t SwapNewPlace = 0;
  std::string SwapCurrentKeyWord;  // padded; empty = none
  std::string SwapNewKeyWord;      // padded; empty = none
  bool delete_current = false;
  // The upper case of SwapCurrentKeyWord, which the listing searches for.
  std::string SwapKeyPattern() const;
};

// Why `place` cannot be the current place ("Z-LIST"), empty when it can.
std::string CurrentPlaceRefusal(const AppState& state, int place);
// Why `place` cannot be the new place: "Z-LIST", an area ("[" names), a
// place not linked to a nation. Empty when it can.
std::string NewPlaceRefusal(const AppState& state, int place);

struct MassPlaceResult {
  bool done = false;  // false: nothing changed (refused, failed and undone)
  int64_t modified = 0;
  // "date comment" of each record moved without its new key word.
  std::vector<std::string> left_out;
};

// The walk and the writes, after the question: the new place's nation and
// regions come from BuildConts (the Russia question asked once), then the
// place's records are found, the file copied and the records moved under
// one meter of the busy window, which names each stage. No marks, no
// closing message.
MassPlaceResult RunMassPlaceChange(AppState& state, UiServices& ui, SightingFile& sightings,
                                   NationPicker& picker, const MassPlaceChoice& choice,
                                   const RunCheckpoint& checkpoint = {});

// Execute: the checks, the question, the run and the marks under one meter,
// and the count. `follow` is told the meter and the stage from the run's
// first moment to its end.
void ExecuteMassPlaceChange(AppState& state, UiServices& ui, SightingFile& sightings,
                            NationPicker& picker, const MassPlaceChoice& choice,
                            const WaitWorkFollower& follow = {});

}  // namespace quillo
