#pragma once
// The master checklist update from "MASTER.UPD": the English-name changes of
// a name table, the match of every species with sightings to the new list by
// English name, "UPDEXCEP.TXT" for those without a counterpart, and the
// rewrite of every sighting to the new numbers (sighting_number_rewrite.h). The
// program closes afterwards; the next opening rebuilds the indexes and gives
// the checklist bit words back from "SUBFILE.UPD".
//
// Name table ("NEWNAMES09.QLO", "NEWNAMES10.QLO", "NEWNAMES11.QLO"; the
// highest present is applied), at most 150 records of 82 bytes:
//
//   offset  size  field
//        0    41  old English name, length byte + 40
//       41    41  new English name, length byte + 40 (cut to 36 when applied)
//
// "UPDEXCEP.TXT" (CR LF text): a fixed header, then one line per species
// with sightings but no counterpart: the name, a filler of " ... " that makes
// name and filler 37 characters, the genus, a blank and the epithet.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "checklists/sighting_number_rewrite.h"
#include "core/ui/wait_work.h"

namespace quillo {

constexpr size_t kNameChangeRecSize = 82;
constexpr size_t kNameChangeMax = 150;

using NameChange = std::pair<std::string, std::string>;  // old, new

// The name table to apply: the highest-numbered present, or none.
std::optional<std::filesystem::path> NewestNameTable(const std::filesystem::path& folder);
// Every name table present.
std::vector<std::filesystem::path> NameTables(const std::filesystem::path& folder);

enum class NameTableStatus { kOk, kTooLong, kDamaged };
NameTableStatus ReadNameTable(const std::string& bytes, std::vector<NameChange>& changes,
                              std::string* why);
// The bytes of a table of `changes`, each name cut to its 40 characters; the
// caller keeps to kNameChangeMax records, which is all the update reads.
std::string NameTableBytes(const std::vector<NameChange>& changes);
// The name the program folder builder gives its table: the one applied first.
inline constexpr char kNewestNameTable[] = "NEWNAMES11.QLO";

// Renames every World-list entry (and its copies) whose English name is an
// old name of the table (the first match counts); the number renamed.
int RenameByTable(AppState& state, const std::vector<NameChange>& changes);

// The name-table step with its question and messages. The tables are
// deleted only once the renamed master checklist is saved; true when names
// were changed and saved.
bool ApplyNameChanges(AppState& state, UiServices& ui);

// "MASTER.UPD" checked whole: 110-byte records, at least 44, species
// numbers ascending within 1..32767, length bytes within their fields, no
// blank row and some North American species (what opening it asks for).
// English name -> new number (first entry of a name); false with `why`.
bool ReadUpdateMaster(const std::string& bytes, std::unordered_map<std::string, int16_t>& numbers,
                      std::string* why);

struct UpdateException {
  std::string english_name, genus, epithet;
};

std::string UpdateExceptionsText(const std::vector<UpdateException>& exceptions);

struct UpdatePlan {
  bool allowed = false;
  std::string refusal;
  std::vector<UpdateException> exceptions;
  std::string master_bytes;
  std::unordered_map<int16_t, int16_t> new_numbers;
};

// Every check before the first write (the name tables are applied before).
UpdatePlan PlanUpdate(AppState& state, SightingFile& sightings);

// The records of "SUBFILE.UPD" (only when a checklist slot is used).
std::optional<std::vector<SubFileRecType>> SubFileForUpdate(const AppState& state);

struct UpdateHooks {
  // The rewrite's own percent of the records done.
  std::function<void(int percent)> progress;
  // The meter of the copy and the rewrite, and the stage, as the busy
  // window shows them.
  WaitWorkFollower follow;
  // The update exceptions file is offered to the user; shows it.
  std::function<void(const std::filesystem::path&)> view_text;
  std::function<void(bool)> enable_cancel;
  // After each step of the run ("started", "names", "matched", "ready", then
  // those of the rewrite). Tests stop the run there.
  std::function<void(const std::string& step, int64_t records)> checkpoint;
};

// The Start button: the backup question, the name tables, the match, the
// exceptions or the question to go on, the rewrite and the closing message.
// Sets MasterUpdated when the program must close. From the backup question
// on, "MAINTAIN.RUN" says that an update runs, so that a run cut short is
// told at the next start.
void RunMasterUpdate(AppState& state, UiServices& ui, SightingFile& sightings,
                     const UpdateHooks& hooks);

}  // namespace quillo
