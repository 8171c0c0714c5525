#pragma once
// Certification of a data set: the master checklist must be in species
// number order, and every sighting must name a species of the active list
// and a place of the places table. Records that do not are counted first,
// the user is warned with the counts, and each is logged in "EXCEPT.ION"
// before it is deleted. The whole deletion runs under the maintenance
// marker (guarded_sighting_run.h); the file as it was is kept as
// "SIGHTING.CRT".
//
// "EXCEPT.ION" (data-set folder, CR LF text, appended by every run that
// deletes): a heading line with the date and time of the run, then two
// lines per deleted record:
//   species part + place part + date, cut to 80 characters, " Indx = " and
//   the key found invalid; species part "*** Bad Species ***  " or the
//   English name and a blank; place part "*** Bad Place *** " or the place
//   name and a blank; date as FormatShortDate gives it
//   two blanks and the record's comment, 82 characters at most
//
// "PFILE.TXT" (data-set folder, CR LF text, written anew by every run):
// "Places Table", an empty line, the place numbers of the 2350 slots each
// followed by ", " (a number only when it differs from the one written
// before, starting from 0), twelve lines "---------", then every distinct
// key of the place index followed by ", ", without a line end.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "checklists/guarded_sighting_run.h"
#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

// What a key validator answers.
enum KeyCheck : int { kKeyValid = 0, kKeyNotNumber = 1, kKeyZero = 2, kKeyUnknown = 3 };

// The species numbers of the active list and the place numbers of the
// places table, for the two validators.
class CertifyKeys {
 public:
  explicit CertifyKeys(const AppState& state);
  int ValidateSpeciesKey(const std::string& key) const;
  int ValidatePlaceKey(const std::string& key) const;

 private:
  std::unordered_set<int> species_;
  std::unordered_set<int> places_;
};

// "m/dd/yyyy" of the log: the month right-aligned in two characters, day
// with two digits, the year from the two-digit year of the code.
std::string FormatShortDate(DateCodeType code);

// The master checklist's order. An entry out of sequence is reported and,
// when it can go without losing anything (no sighting carries its number, or
// the number repeats an earlier entry's), its removal is offered; a removal
// also takes it from the North America list and saves the master checklist.
// `sighting_species` holds the species numbers the sightings carry. True
// when nothing was out of sequence.
bool CheckChecklistSequence(AppState& state, UiServices& ui,
                            const std::set<int16_t>& sighting_species);

enum class InvalidKind { kSpecies, kPlace, kBoth };

struct InvalidSighting {
  int32_t ref = 0;
  InvalidKind kind = InvalidKind::kSpecies;
  std::string key;  // the key the pass found invalid
};

// One walk of the species index and one of the place index, the records
// with an invalid key each once, in the order they are found (species pass
// first). `visited` is told the count of entries walked so far, both walks
// together. False with `error` when the file cannot be read.
bool CollectInvalidSightings(AppState& state, SightingFile& sightings, const CertifyKeys& keys,
                             std::vector<InvalidSighting>& found, std::string* error,
                             const std::function<void(int64_t visited)>& visited = {});

struct CertifyHooks {
  RunCheckpoint checkpoint;
};

// The whole certification; the sighting file's indexes are fresh. False when
// the master checklist is out of sequence, the file cannot be opened, or the
// deletion failed and was undone; true otherwise, also when the user
// declined the warning.
bool CertifyDataSet(AppState& state, UiServices& ui, SightingFile& sightings,
                    const CertifyHooks& hooks = {});

}  // namespace quillo
