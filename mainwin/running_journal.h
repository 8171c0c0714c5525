#pragma once
// "RUNNING JOURNAL.TXT" in the data-set folder: when the option is on, the
// Journal is appended to it as text each time the data set is closed or
// switched, so the file becomes a history of every entry session. The file
// only grows; it is never shortened or rewritten.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

class NoteFile;

// The padding after a column text of `length` characters in a column of
// `width`: a blank, dots, a blank, so the next column starts at width + 2;
// just two blanks for a longer text.
std::string DotPad(int width, int length);

// The lines a new file starts with.
std::vector<std::string> RunningJournalHeader();

// The English names the Journal's entries were recorded under. A run that
// gives the species new numbers which the list in memory does not carry (the
// master checklist update, a renumbering left unfinished) keeps these before
// its window opens, so that the entries are written under those names
// afterwards. Kept per species, so that they cost what the species cost:
// each entry's species number then (two bytes) and each species' name once.
class JournalSpeciesNames {
 public:
  // The name the entry at `position` of the Journal was recorded under;
  // empty for a species the World list lacked.
  const std::string& NameAt(size_t position) const;
  // The Journal's length when they were kept.
  size_t size() const { return species_.size(); }

 private:
  friend JournalSpeciesNames JournalNamesNow(const AppState& state);
  std::vector<int16_t> species_;                    // each entry's species number
  std::unordered_map<int16_t, std::string> names_;  // each of those species' name
};
JournalSpeciesNames JournalNamesNow(const AppState& state);

// The two lines of one Journal entry from its sighting record (the file
// `sightings` is open). False, with nothing written, when the record cannot
// be read (after a message) or no longer holds the sighting the entry was
// made for (`stale` then set, no message). The species is named
// `species_name` when given, else from the World list.
bool FormatJournalEntry(AppState& state, UiServices& ui, SightingFile& sightings,
                        const JournalNodeType& node, std::string& line1, int32_t& note_number,
                        std::string& line2, bool* stale = nullptr,
                        const std::string* species_name = nullptr);

// The note lines written under an entry: seven blanks before each line, then
// an empty line; nothing for note 0 or a note that cannot be read.
std::vector<std::string> JournalNoteLines(NoteFile& notes, int32_t note_number);

// Appends the Journal when the option is on and the Journal holds entries.
// `today` is the date in the system's short form that opens the entry. The
// entries are read back under the busy window with its meter. The species
// are named as in `names` when given (kept for the Journal as it still is),
// else as the World list names them now. False when the file could not be
// written (after a message naming it).
bool WriteRunningJournal(AppState& state, UiServices& ui, SightingFile& sightings,
                         const std::string& today, const JournalSpeciesNames* names = nullptr);

// The system's short form of today's date.
std::string TodayShortDate();

// The Options menu item "Write to Running Journal on Close": asks, flips the
// option on Yes, and says that the setting is kept.
void WriteRunClick(AppState& state, UiServices& ui);

}  // namespace quillo
