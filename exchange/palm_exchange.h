#pragma once
// The exchange with the handheld: a checklist is converted and queued for
// the next sync; a database come back from it is converted to text, checked
// in full, and its ticked rows become sighting records in one open of the
// sighting file, listed in the Journal. The indexes and marks are rebuilt
// when that listing closes (FinishPalmImport).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/nation_selection.h"
#include "core/ui/ui_services.h"
#include "exchange/palm_bridge.h"
#include "exchange/palm_parsing.h"
#include "exchange/palm_settings.h"

namespace quillo {

struct PalmHooks {
  SightingFile* sightings = nullptr;
  // Asked when a place's nation is not in the nation table.
  NationPicker* nations = nullptr;
  // The main window's Journal command (opens the listing of the Journal).
  std::function<void()> ShowJournal;
  // The main window's "Rebuild Sighting File Indexes".
  std::function<void()> RebuildIndexes;
};

// One outing-info row: outing k's date, place, comment, and the region set
// of its place once checked.
struct PalmOuting {
  DateCodeType date = 0;
  std::string date_state;
  std::string place;
  int place_number = 0;
  std::string nation = "..";
  CountryDirType dir = kNoDir;
  ContSetType regions = 0;
  std::string comment;
  std::string code;
};

// Parses outing-info row `row` (1-3) for outing `row`. A field that cannot be
// read is reported and left empty.
PalmOuting ParseOutingInfo(UiServices& ui, const PalmHalves& halves, int row, bool day_first,
                           int this_year);

// The place number of a place field: with a number, the slot must carry both
// that name and number; without one, the first slot of that name.
bool MatchPlaceName(const AppState& state, const std::string& text, int& place_number);
// Whether the place lies under a nation and a continent.
bool PalmPlaceNation(AppState& state, int place_number);
bool PlaceNumberInUse(const AppState& state, int place_number);

enum class PalmWriteAnswer { kWriteClearingJournal, kWriteKeepingJournal, kCancel };
// The one question before the records are written: how many, how many
// comments were cut, and whether to write them (clearing the Journal first,
// when it holds records, so that it lists just these) or cancel. Cancel is
// its default and its Esc.
std::string PalmWriteQuestionText(size_t records, int long_comments, bool journal_in_use);
PalmWriteAnswer AskPalmWrite(UiServices& ui, size_t records, int long_comments,
                             bool journal_in_use);

class PalmExchange {
 public:
  PalmExchange(AppState& state, UiServices& ui, PalmHooks hooks);
  ~PalmExchange();

  PalmHooks& Hooks() { return hooks_; }
  PalmSettings& Settings() { return settings_; }
  void ReadSettings();
  std::filesystem::path PalmFolder() const { return PalmFolderOf(state_.ProgDir); }
  // The bridge to the outside programs; null puts back the one that runs them.
  void SetBridge(PalmBridge* bridge) { bridge_ = bridge; }
  PalmBridge& Bridge();

  // "Install New Checklist on Your Palm Device" with the selected checklist
  // ("" for none) and the names in the import list.
  void InstallCommand(const std::string& selected, const std::vector<std::string>& import_names);
  // Converts the checklist `csv` and queues its database; true when both
  // programs succeeded.
  bool InstallPalmChecklist(const std::filesystem::path& csv);

  // "Import Palm Data to Quillo" with the selected database. True when the
  // import list should be refreshed (the database is gone).
  bool ImportCommand(const std::string& selected);
  // Imports the converted file `csv`; reports everything itself.
  void ImportPalmData(const std::filesystem::path& csv);
  // After the Journal listing of an import closed.
  void FinishPalmImport();

  const std::filesystem::path& ImportPath() const { return import_path_; }
  bool RecordsWritten() const { return records_written_; }
  // The year a date of 1920 stands for; 0 means this year.
  int this_year = 0;

 private:
  int ThisYear() const;
  // After a Cancel during the writing: takes the records stored so far
  // (their numbers and places in `records`) out of the file again, and
  // their Journal entries. False when some could not be, after saying so:
  // those stay, listed as after an import that stopped.
  bool TakeBackImport(SightingFile& file, const std::vector<SightingRecType>& records,
                      std::vector<std::pair<int32_t, size_t>>& stored);

  AppState& state_;
  UiServices& ui_;
  PalmHooks hooks_;
  PalmSettings settings_;
  std::unique_ptr<ProcessPalmBridge> process_bridge_;
  PalmBridge* bridge_ = nullptr;
  std::filesystem::path import_path_;
  bool records_written_ = false;
};

}  // namespace quillo
