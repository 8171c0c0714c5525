/*
 * Moves checklists between the program and a handheld through outside programs, and imports the
 * ticked rows that come back as sightings. InstallPalmChecklist converts a checklist CSV into a
 * database, queues it with the installer and leaves a read-only copy of its information file in
 * the backup folder. ImportCommand converts a synced database back to CSV for ImportPalmData.
 * ImportPalmData checks the outing rows and every ticked row, builds all the records, asks, then
 * writes them in blocks inside an ImportRun, adding each to the Journal. A Cancel while writing
 * takes them out again through TakeBackImport. PalmImportDone and records_written_ carry the
 * outcome to FinishPalmImport.
 */
#include "exchange/palm_exchange.h"

#include <algorithm>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "core/files/import_run.h"
#include "core/files/sighting_block_adder.h"
#include "core/io/file_lookup.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/geography.h"
#include "core/rules/place_helpers.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"

namespace quillo {
namespace fs = std::filesystem;

namespace {

constexpr const char* kBreak = "\n\r";
// Indexed by outing 0..2 and joined into failure messages: outings 0 and 2 failing give "First
// Third ".
const char* const kOrdinal[3] = {"First ", "Second ", "Third "};

// The field's text cut to `max`, or nothing after the failure message.
std::optional<std::string> Field(const std::vector<PalmField>& fields, size_t index, size_t max) {
  // An index past the end, or a field the reader marked as failed, gives nothing. A `max` of npos
  // keeps the whole text.
  if (index >= fields.size() || !fields[index].ok) return std::nullopt;
  return fields[index].text.substr(0, max);
}

// A missing or unreadable file gives nothing instead of throwing.
std::optional<fs::file_time_type> FileTime(const fs::path& file) {
  std::error_code error;
  const auto time = fs::last_write_time(file, error);
  if (error) return std::nullopt;
  return time;
}

// A file the outside program has just written: there, no older than
// `source`, and not the one that was there before the run.
bool FreshOutput(const fs::path& output, const fs::path& source,
                 const std::optional<fs::file_time_type>& before) {
  // Example: the output was last written at T1 before the run; if the converter exits with status
  // 0 but leaves it untouched, `written` is still T1 and the output is refused. With no earlier
  // file, any time not older than the source passes.
  const auto written = FileTime(output);
  const auto source_time = FileTime(source);
  if (!written || !source_time || *written < *source_time) return false;
  return !before || *written != *before;
}

// The outside program as this system knows it: the one QLOPALM.INI names
// or the one found in its folder; when there is none, the name looked for.
std::string ProgramName(const fs::path& program, const char* looked_for) {
  return program.empty() ? std::string(looked_for) : PathText(program.filename());
}

// The species of the World list by English name (the first entry of a name
// wins; family headings are not in it).
std::unordered_map<std::string, int16_t> SpeciesByName(const AppState& state) {
  // emplace keeps the first number for a repeated name. Names are stored without trailing blanks,
  // and entries with species number 0 are left out.
  std::unordered_map<std::string, int16_t> names;
  names.reserve(static_cast<size_t>(state.WorldList.size()));
  for (const SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number != 0)
      names.emplace(TrimTrailingBlanks(node->record.english_name), node->record.species_number);
  return names;
}

// The place fields' lookups and the region sets of the places met, each
// worked out once per import: the Urals question is asked once per place.
class PlaceChecks {
 public:
  // Every non-empty slot's name maps to its place numbers in slot order, so a name shared by
  // several places lists them all.
  PlaceChecks(AppState& state, UiServices& ui, NationPicker* nations)
      : state_(state), ui_(ui), nations_(nations) {
    for (int slot = 1; slot <= kPlaceSlots; ++slot) {
      const PlaceRecType& place = state.Places[slot];
      if (!place.Empty()) by_name_[place.name].push_back(place.place_number);
    }
  }

  // Empty text or a single blank names no place. With number 0 the first place of that name is
  // written back. Otherwise the number must be one of that name's places. Example: "Lake" held by
  // places 12 and 40 gives 12 for 0, true for 40 and false for 7.
  bool Match(const std::string& text, int& number) const {
    if (text.empty() || text == " ") return false;
    auto it = by_name_.find(text);
    if (it == by_name_.end()) return false;
    if (number == 0) {
      number = it->second.front();
      return true;
    }
    return std::find(it->second.begin(), it->second.end(), number) != it->second.end();
  }

  struct Region {
    bool linked = false;  // under a nation and a continent
    bool ok = false;      // the region set was worked out
    std::string nation = "..";
    CountryDirType dir = kNoDir;
    ContSetType regions = 0;
  };

  // Cached per place number, so BuildConts, and any question it asks, runs once per place. The
  // returned reference stays valid as entries are added, because unordered_map nodes do not move.
  // The row checks keep pointers to it.
  const Region& RegionOf(int place_number) {
    auto it = regions_.find(place_number);
    if (it != regions_.end()) return it->second;
    Region region;
    // With no NationPicker, `ok` stays false and the place is refused like one whose regions could
    // not be worked out.
    region.linked = PalmPlaceNation(state_, place_number);
    if (region.linked && nations_) {
      // A place whose nation the table lacks is refused, not asked about.
      const bool busy = state_.EntryBusy;
      // Restored afterwards, so the caller's EntryBusy is unchanged.
      state_.EntryBusy = true;
      region.ok = BuildConts(state_, ui_, *nations_, region.regions, place_number, region.nation,
                             region.dir);
      state_.EntryBusy = busy;
    }
    return regions_.emplace(place_number, region).first->second;
  }

 private:
  AppState& state_;
  UiServices& ui_;
  NationPicker* nations_;
  std::unordered_map<std::string, std::vector<int16_t>> by_name_;
  std::unordered_map<int, Region> regions_;
};

// Rows checked, or records written, between two moves of the meter and two
// looks at Cancel.
constexpr size_t kProgressStep = 512;

constexpr const char* kImportCancelled = "Import cancelled -- no sighting records were written.";

// The busy window with its meter, and Cancel when `cancellable`, over one
// long stretch of the import, taken down however the stretch ends.
class ImportBusy {
 public:
  // The total is set before the meter is shown. The destructor undoes the steps in reverse, and
  // copying is barred so the window is taken down once. Held in std::optional where it must be
  // closed before a message is shown.
  ImportBusy(UiServices& ui, const char* what, size_t total, bool cancellable = true) : ui_(ui) {
    ui_.WaitOn(what);
    ui_.WaitMeterTotal = static_cast<int64_t>(total);
    ui_.ShowWaitMeter(true);
    ui_.OfferWaitCancel(cancellable);
  }
  ~ImportBusy() {
    ui_.OfferWaitCancel(false);
    ui_.ShowWaitMeter(false);
    ui_.WaitOff();
  }
  ImportBusy(const ImportBusy&) = delete;
  ImportBusy& operator=(const ImportBusy&) = delete;

  // Moves the meter to `done`; true when the user has pressed Cancel.
  bool Step(size_t done) {
    ui_.SetWaitMeter(static_cast<int64_t>(done));
    return ui_.WaitCancelled();
  }

 private:
  UiServices& ui_;
};

}  // namespace

// Example: 120 records, 2 long comments and a Journal in use give four lines: the count, "2
// comments longer than 48 - truncated.", the Cancel note and the Journal note.
std::string PalmWriteQuestionText(size_t records, int long_comments, bool journal_in_use) {
  std::string text = "Ready to write " + std::to_string(records) + " sighting records to Quillo.";
  if (long_comments > 0)
    text += kBreak + std::to_string(long_comments) + " comments longer than 48 - truncated.";
  text +=
      std::string(kBreak) + "Cancel on the busy window stops the writing; nothing is then written.";
  if (journal_in_use) {
    text += std::string(kBreak) +
            "The Journal holds sightings already: clearing it lets it list just your Palm "
            "records.";
  }
  return text;
}

// With an empty Journal only Write and Cancel are offered, and Write keeps the Journal since there
// is nothing to clear. Any answer but a listed Write button, such as a closed dialog, counts as
// Cancel.
PalmWriteAnswer AskPalmWrite(UiServices& ui, size_t records, int long_comments,
                             bool journal_in_use) {
  const std::string text = PalmWriteQuestionText(records, long_comments, journal_in_use);
  if (!journal_in_use) {
    return ui.AskAction(text, {"Write", "Cancel"}) == 0 ? PalmWriteAnswer::kWriteKeepingJournal
                                                        : PalmWriteAnswer::kCancel;
  }
  switch (
      ui.AskAction(text, {"Write, clearing the Journal", "Write, keeping the Journal", "Cancel"})) {
    case 0:
      return PalmWriteAnswer::kWriteClearingJournal;
    case 1:
      return PalmWriteAnswer::kWriteKeepingJournal;
    default:
      return PalmWriteAnswer::kCancel;
  }
}

// `row` is 1..3 and k = row - 1 picks this outing's own column among the three trip columns. All
// fields are read so every failure is reported, but only column k is kept. First half: 0..2 trip
// flags of 1 character, 3 species, 4..6 comments of 48, 7..9 dates of 30. Second half: 0..2 places
// of 36, 3 the code. Each failure message ends with the row number and the half's text.
PalmOuting ParseOutingInfo(UiServices& ui, const PalmHalves& halves, int row, bool day_first,
                           int this_year) {
  PalmOuting outing;
  const int k = row - 1;
  const std::string suffix = std::to_string(row) + " ";
  const auto first = ReadPalmFields(halves.first);
  const auto second = ReadPalmFields(halves.second);
  auto fail = [&](const std::string& message, const std::string& half) {
    ui.ShowInfo(message + suffix + half);
  };
  for (int f = 0; f < 3; ++f)
    if (!Field(first, f, 1))
      fail("Failed parse Trip " + std::to_string(f + 1) + " bool Trip ", halves.first);
  if (!Field(first, 3, 36)) fail("Failed parse Species Trip ", halves.first);
  for (int f = 0; f < 3; ++f) {
    auto comment = Field(first, 4 + f, 48);
    if (!comment)
      fail("Failed parse Comments" + std::to_string(f + 1) + " Trip ", halves.first);
    else if (f == k)
      outing.comment = *comment;
  }
  for (int f = 0; f < 3; ++f) {
    auto date = Field(first, 7 + f, 30);
    if (!date) {
      fail("Failed parse Date" + std::to_string(f + 1) + " Trip ", halves.first);
      // A date field that cannot be read is described as "empty" in this outing's date message.
      if (f == k) outing.date_state = "empty";
    } else if (f == k) {
      outing.date = ParsePalmDate(ui, *date, day_first, this_year, outing.date_state);
    }
  }
  for (int f = 0; f < 3; ++f) {
    auto place = Field(second, f, 36);
    if (!place) {
      fail("Failed parse Place Trip ", halves.second);
    } else if (f == k) {
      std::string text = *place;
      // The place number comes from SplitPlaceNumber. The text as it leaves, cut to 30 characters,
      // is the name matched against the Places table.
      outing.place_number = SplitPlaceNumber(text, 36);
      outing.place = text.substr(0, 30);
    }
  }
  // The code field is kept whole.
  if (auto code = Field(second, 3, std::string::npos))
    outing.code = *code;
  else
    fail("Failed parse Code Trip ", halves.second);
  return outing;
}

// The same rule as PlaceChecks::Match, scanning the slots. With number 0 the first slot of that
// name wins. A nonzero number must belong to a slot of that name. A name found nowhere returns
// false.
bool MatchPlaceName(const AppState& state, const std::string& text, int& place_number) {
  if (text.empty() || text == " ") return false;
  if (place_number == 0) {
    for (int slot = 1; slot <= kPlaceSlots; ++slot) {
      if (!state.Places[slot].Empty() && state.Places[slot].name == text) {
        place_number = state.Places[slot].place_number;
        return true;
      }
    }
  }
  for (int slot = 1; slot <= kPlaceSlots; ++slot)
    if (state.Places[slot].name == text && state.Places[slot].place_number == place_number &&
        place_number != 0)
      return true;
  return false;
}

// Both chain levels 5 and 6 must be set: the place must lie under a nation and a continent.
bool PalmPlaceNation(AppState& state, int place_number) {
  const int slot = FindPlace(state.Places, place_number);
  if (slot == 0) return false;
  const PlaceChainType chain = MakePlaceChain(state.Places, slot);
  return chain[5] != 0 && chain[6] != 0;
}

// Number 0 is never in use.
bool PlaceNumberInUse(const AppState& state, int place_number) {
  return place_number != 0 && FindPlace(state.Places, place_number) != 0;
}

PalmExchange::PalmExchange(AppState& state, UiServices& ui, PalmHooks hooks)
    : state_(state), ui_(ui), hooks_(std::move(hooks)) {}

PalmExchange::~PalmExchange() = default;

// The process bridge holds a reference to settings_, so re-reading here updates what it sees
// without making a new one.
void PalmExchange::ReadSettings() {
  settings_ = ReadPalmSettings(ui_, state_.ProgDir);
}

// A bridge set in bridge_ is used first. Otherwise one ProcessPalmBridge is made on first use and
// kept.
PalmBridge& PalmExchange::Bridge() {
  if (bridge_) return *bridge_;
  if (!process_bridge_) process_bridge_ = std::make_unique<ProcessPalmBridge>(settings_);
  return *process_bridge_;
}

// A nonzero this_year fixes the year used when reading dates; otherwise today's four-digit year is
// used.
int PalmExchange::ThisYear() const {
  if (this_year != 0) return this_year;
  DateRecType today;
  MakeTodayRec(today);
  return today.year4;
}

void PalmExchange::InstallCommand(const std::string& selected,
                                  const std::vector<std::string>& import_names) {
  if (!settings_.FoldersSet()) {
    ui_.ShowMess(std::string("Palm and/or J-File paths missing") + kBreak +
                 "Click the \"Find Required Folders\" button, below");
    return;
  }
  if (selected.empty()) {
    ui_.ShowMess("No Palm Checklist Selected in List -- Please select one");
    return;
  }
  // A selected name that is also in the import list may already hold records on the handheld. The
  // user is only warned here; the next question decides.
  if (std::find(import_names.begin(), import_names.end(), selected) != import_names.end())
    ui_.ShowInfo("Warning: The checklist " + selected + " may already exist on " +
                 "your Palm and may contain records. If it's there, " +
                 "are you sure you want to overwrite it?" + kBreak + "Decision at next dialog...");
  if (!ui_.Confirm("OK to install " + selected + kBreak + "on your Palm device?")) return;
  if (!InstallPalmChecklist(FileInFolder(PalmFolder(), selected + ".CSV")))
    ui_.ShowInfo("Install aborted");
}

// The database goes beside the CSV with the CSV's stem and ".PDB". Its time is taken before the
// converter runs, so FreshOutput can tell a new file from an old one. Returns true once the
// installer has queued the database, even when the information file could not be copied
// afterwards; that failure gets its own message.
bool PalmExchange::InstallPalmChecklist(const fs::path& csv) {
  const std::string base = csv.stem().string();
  const fs::path folder = csv.parent_path();
  const fs::path pdb = folder / (base + ".PDB");
  const fs::path info = FileInFolder(folder, base + ".IFO");
  const auto before = FileTime(pdb);
  const PalmBridgeResult converted = Bridge().CsvToDatabase(csv, pdb, base, info);
  if (!converted.ok) {
    ui_.ShowInfo("JFile " + ProgramName(FindPalmConverter(settings_), "jconv5") +
                 " failed to execute install. " + converted.message);
    return false;
  }
  // The installer is given only a database the converter has just written.
  if (!FreshOutput(pdb, csv, before)) {
    ui_.ShowInfo("The converter did not write a new " + PathText(pdb) + kBreak +
                 "Nothing was sent to the Palm.");
    return false;
  }
  ui_.ShowInfo(std::string("The Palm Installer will display (maybe on your task bar).") + kBreak +
               kBreak + "Click \"Done\" NOT \"Add.\"" + kBreak + kBreak + "Then do a HotSync." +
               kBreak);
  const PalmBridgeResult queued = Bridge().QueueDatabase(pdb);
  if (!queued.ok) {
    ui_.ShowInfo("Palm " + ProgramName(FindPalmInstaller(settings_), "instapp") +
                 " failed to execute. " + queued.message);
    return false;
  }
  // The read-only information file marks the database as importable when a
  // sync brings it back.
  const fs::path marker = FileInFolder(settings_.backup_path, base + ".IFO");
  std::error_code error;
  // A marker left read-only by an earlier install is made writable first, so the copy can
  // overwrite it; any error here is ignored.
  if (fs::exists(marker, error))
    fs::permissions(marker, fs::perms::owner_write, fs::perm_options::add, error);
  // Cleared so a copy failure is judged on its own, not mixed with the permissions call's error.
  error.clear();
  fs::copy_file(info, marker, fs::copy_options::overwrite_existing, error);
  if (error) {
    ui_.ShowMess("Failed to copy " + PathText(info) + " to " + PathText(marker) + " -- " +
                 error.message() + kBreak +
                 "The database will not show in the import list until it is there.");
  } else {
    // Removing every write bit marks the copy as read-only.
    fs::permissions(marker,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, error);
  }
  return true;
}

// Returns true only when the synced database has gone, which asks the caller to refresh its list;
// every other way out returns false. An installed database newer than the synced one, or one with
// no synced copy, brings the warning first.
bool PalmExchange::ImportCommand(const std::string& selected) {
  if (!settings_.FoldersSet()) {
    ui_.ShowMess(std::string("Palm and/or J-File paths missing") + kBreak +
                 "Click the \"Find Required Folders\" button, below.");
    return false;
  }
  if (selected.empty()) {
    ui_.ShowMess(std::string("No Palm Checklist Selected in List") + kBreak +
                 "Please select one to import.");
    return false;
  }
  const fs::path installed = FileInFolder(PalmFolder(), selected + ".PDB");
  const fs::path pdb = FileInFolder(settings_.backup_path, selected + ".PDB");
  const auto installed_time = FileTime(installed);
  const auto synced_time = FileTime(pdb);
  if (installed_time && (!synced_time || *installed_time > *synced_time)) {
    ui_.ShowInfo("It appears that the data for " + selected + " has been " +
                 "imported already  -- or that the checklist has been manually " +
                 "uploaded to the Palm. Decision at the next dialog...");
    if (!ui_.Confirm("Are you sure you want to proceed with an import?")) return false;
  }
  if (!synced_time) {
    ui_.ShowMess(std::string("Requested file has been removed by the Palm device") + kBreak +
                 "The list will be refreshed.");
    return true;
  }
  if (!ui_.Confirm("OK to Import " + selected + " to Quillo?")) return false;
  // The converter writes its CSV beside the synced database in the backup folder. That CSV's time
  // before the run is what FreshOutput compares against.
  const fs::path csv = settings_.backup_path / (selected + ".CSV");
  const auto before = FileTime(csv);
  const PalmBridgeResult converted = Bridge().DatabaseToCsv(pdb, csv);
  if (!converted.ok) {
    ui_.ShowInfo("JFile " + ProgramName(FindPalmConverter(settings_), "jconv5") +
                 " failed to execute. " + converted.message);
    return false;
  }
  // A file of an earlier run would import old ticks again.
  if (!FreshOutput(csv, pdb, before)) {
    ui_.ShowInfo("The converter did not write a new " + PathText(csv) + kBreak +
                 "Nothing was imported.");
    return false;
  }
  ImportPalmData(csv);
  return false;
}

void PalmExchange::ImportPalmData(const fs::path& csv) {
  // The outcome flags are cleared first, so any early return leaves PalmImportDone and
  // records_written_ false. import_path_ is kept for FinishPalmImport.
  state_.PalmImportDone = false;
  import_path_ = csv;
  records_written_ = false;

  std::error_code exists_error;
  if (!fs::exists(csv, exists_error)) {
    ui_.ShowMess("CSV file missing. Can't import.");
    return;
  }
  std::string contents, why;
  if (!ReadWholeFile(csv, contents, &why)) {
    ui_.ShowMess("Cannot read " + PathText(csv) + " -- " + why);
    return;
  }
  std::vector<std::string> lines = SplitLines(contents);
  // The text is no longer needed once split into lines.
  contents.clear();

  // A handheld that sorted the database moves the outing rows; they go back
  // behind the header, the rows before them to the end.
  if (lines.size() >= 2 && !IsPalmMarkerRow(lines[1])) {
    std::vector<PalmHalves> halves;
    halves.reserve(lines.size());
    for (const std::string& line : lines) halves.push_back(SplitPalmLine(line));
    size_t first_marker = 1;
    while (first_marker < halves.size() && !IsPalmMarkerRow(halves[first_marker].first))
      ++first_marker;
    std::vector<std::string> rebuilt;
    rebuilt.reserve(lines.size());
    rebuilt.push_back(JoinPalmHalves(halves[0]));
    for (size_t i = first_marker; i < halves.size(); ++i)
      rebuilt.push_back(JoinPalmHalves(halves[i]));
    for (size_t i = 1; i < first_marker && i < halves.size(); ++i)
      rebuilt.push_back(JoinPalmHalves(halves[i]));
    const std::string text = JoinLinesCrlf(rebuilt);
    ReplaceOptions options;
    options.keep_backup = false;
    if (!ReplaceFileSafely(csv, text, &why, options)) {
      ui_.ShowMess("Failed to rewrite " + PathText(csv) + " in order -- " + why);
      return;
    }
    lines = std::move(rebuilt);
  }

  if (lines.size() < 4 || !std::all_of(lines.begin(), lines.begin() + 4,
                                       [](const std::string& l) { return IsPalmMarkerRow(l); })) {
    ui_.ShowMess(std::string("Severe CSV file format error -- can't import") + kBreak +
                 "Possibly not a Quillo checklist");
    return;
  }

  // Each row's flags are read as quoted one-character fields, so flag k's character sits at 1 +
  // 4k: in "1","0","1" that is positions 1, 5 and 9. Any flag other than '0' marks that outing as
  // used. The scan stops once all three are used.
  bool used[3] = {false, false, false};
  for (size_t i = 4; i < lines.size() && !(used[0] && used[1] && used[2]); ++i) {
    const std::string& line = lines[i];
    if (IsPalmMarkerRow(line)) continue;
    for (int k = 0; k < 3; ++k) {
      const size_t at = 1 + 4 * static_cast<size_t>(k);
      if (at < line.size() && line[at] != '0') used[k] = true;
    }
  }

  const bool day_first = settings_.day_first;
  const int year = ThisYear();
  PalmOuting outings[3];
  for (int k = 0; k < 3; ++k)
    outings[k] = ParseOutingInfo(ui_, SplitPalmLine(lines[1 + k]), k + 1, day_first, year);

  // Only the second outing row's code is compared with the open data set's name; the user may go
  // on anyway.
  if (outings[1].code != state_.DataSetName) {
    ui_.ShowInfo("WARNING: The current data set, " + state_.DataSetName + ", is not the same " +
                 "as the data set this Palm checklist was made in, " + outings[1].code + ".");
    if (!ui_.Confirm("Do you wish to continue?")) return;
  }

  PlaceChecks places(state_, ui_, hooks_.nations);
  // Only used outings are checked. A bad date and a bad place are both reported, but the place's
  // regions are worked out only when the date was good.
  bool outing_ok[3] = {true, true, true};
  for (int k = 0; k < 3; ++k) {
    if (!used[k]) continue;
    PalmOuting& outing = outings[k];
    const std::string name = k == 0 ? "First" : k == 1 ? "Second" : "Third";
    if (outing.date == 0) {
      ui_.ShowMess(name + " Outing Info date " + outing.date_state +
                   (k == 0 ? " invalid" : " invalid."));
      outing_ok[k] = false;
    }
    if (!places.Match(outing.place, outing.place_number)) {
      ui_.ShowMess(name + " Outing Info Place not in Places Table.");
      outing_ok[k] = false;
    } else if (outing_ok[k]) {
      const PlaceChecks::Region& region = places.RegionOf(outing.place_number);
      if (!region.linked) {
        ui_.ShowMess(name + " Outing Info Place not linked to Nation/Continent.");
        outing_ok[k] = false;
      } else if (!region.ok) {
        outing_ok[k] = false;
      } else {
        outing.nation = region.nation;
        outing.dir = region.dir;
        outing.regions = region.regions;
      }
    }
  }
  // Any failed outing stops the import before a row is read. The message names each failed outing,
  // e.g. "First Third Outing Info record(s) invalid."
  if (!(outing_ok[0] && outing_ok[1] && outing_ok[2])) {
    std::string words;
    for (int k = 0; k < 3; ++k)
      if (!outing_ok[k]) words += kOrdinal[k];
    ui_.ShowInfo(words + "Outing Info record(s) invalid." + kBreak +
                 "Fix on your Palm or Places Tables." + kBreak + "HotSync, convert again.");
    return;
  }

  // Every ticked row is checked and turned into its records before anything
  // is written; a Cancel meanwhile leaves nothing to undo.
  const auto species_numbers = SpeciesByName(state_);
  std::vector<SightingRecType> records;
  // For the message of a record the file refuses: species name, outing.
  std::vector<std::pair<std::string, int>> record_species;
  int long_comments = 0;
  // Held in std::optional so the busy window can be closed before the cancel message.
  std::optional<ImportBusy> checking(std::in_place, ui_, wait_stages::kCheckPalmImport,
                                     lines.size());
  for (size_t i = 4; i < lines.size(); ++i) {
    // Every 512th line moves the meter and looks at Cancel. Nothing has been written yet, so
    // stopping needs no undo.
    if (i % kProgressStep == 0 && checking->Step(i)) {
      checking.reset();
      ui_.ShowMess(kImportCancelled);
      return;
    }
    const PalmHalves halves = SplitPalmLine(lines[i]);
    // Marker rows and rows whose tick is not set are skipped.
    if (IsPalmMarkerRow(halves.first) || !IsPalmRowTicked(halves.first)) continue;
    const std::string row_name = "line " + std::to_string(i + 1);
    const auto first = ReadPalmFields(halves.first);
    const auto second = ReadPalmFields(halves.second);
    std::string failed;
    std::string failed_half;
    bool flags[3] = {false, false, false};
    // The fields are read in order, and each later loop runs only while `failed` is empty, so the
    // first failure is the one reported. `failed_half` holds the half whose text the message
    // shows.
    for (int k = 0; k < 3 && failed.empty(); ++k) {
      auto flag = Field(first, k, 1);
      if (!flag) {
        failed = "Failed parse Trip " + std::to_string(k + 1) + " bool ";
        failed_half = halves.first;
      } else {
        flags[k] = *flag != "0";
      }
    }
    std::string species_text;
    if (failed.empty()) {
      if (auto species = Field(first, 3, 40))
        species_text = CleanPalmSpeciesName(*species);
      else
        failed = "Failed parse species ", failed_half = halves.first;
    }
    std::string comments[3], dates[3], place_texts[3];
    for (int k = 0; k < 3 && failed.empty(); ++k) {
      // Comments are read up to 60 characters, so those over 48 can be counted for the question
      // before being cut.
      if (auto comment = Field(first, 4 + k, 60))
        comments[k] = *comment;
      else
        failed = "Failed parse comments ", failed_half = halves.first;
    }
    for (int k = 0; k < 3 && failed.empty(); ++k) {
      if (auto date = Field(first, 7 + k, 30))
        dates[k] = *date;
      else
        failed = "Failed parse date ", failed_half = halves.first;
    }
    for (int k = 0; k < 3 && failed.empty(); ++k) {
      if (auto place = Field(second, k, 36))
        place_texts[k] = *place;
      else
        failed = "Failed parse Place ", failed_half = halves.second;
    }
    // One unreadable row stops the whole import before anything is written.
    if (!failed.empty()) {
      ui_.ShowInfo(failed + failed_half);
      ui_.ShowMess("The " + row_name + " of " + PathText(csv.filename()) +
                   (species_text.empty() ? std::string() : " (" + species_text + ")") +
                   " cannot be read." + kBreak +
                   "Nothing was imported. Correct, then HotSync again.");
      return;
    }
    for (const std::string& comment : comments)
      if (comment.size() > 48) ++long_comments;

    // The name is cut to 36 characters for messages only; the lookup uses the full cleaned text.
    const std::string name = species_text.substr(0, 36);
    auto found = species_numbers.find(species_text);
    if (found == species_numbers.end()) {
      ui_.ShowMess("Invalid species " + name);
      ui_.ShowMess("Can't continue -- Correct, then HotSync again.");
      return;
    }

    // For each ticked column, a date or place given on the row overrides the outing's; `present`
    // marks either. A date reported as "empty" means none was given. Any other zero date is
    // invalid.
    bool sighting_ok[3] = {true, true, true};
    bool present[3] = {false, false, false};
    DateCodeType row_dates[3] = {0, 0, 0};
    int place_numbers[3] = {0, 0, 0};
    const PlaceChecks::Region* row_regions[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < 3; ++k) {
      if (!flags[k]) continue;
      std::string state;
      row_dates[k] = ParsePalmDate(ui_, dates[k], day_first, year, state);
      if (state != "empty") {
        present[k] = true;
        if (row_dates[k] == 0) {
          ui_.ShowMess("Sighting date " + std::to_string(k + 1) + " " + state +
                       (k == 0 ? " invalid" : " invalid."));
          sighting_ok[k] = false;
        }
      }
      place_numbers[k] = SplitPlaceNumber(place_texts[k], 36);
      if (!place_texts[k].empty()) {
        present[k] = true;
        const std::string which = std::to_string(k + 1);
        if (!places.Match(place_texts[k], place_numbers[k])) {
          ui_.ShowMess("Sighting Place " + which + " not in Places Table. " + place_texts[k]);
          sighting_ok[k] = false;
        } else if (sighting_ok[k]) {
          const PlaceChecks::Region& region = places.RegionOf(place_numbers[k]);
          if (!region.linked) {
            ui_.ShowMess("Sighting Place " + which + " not linked to Nation/Continent. " +
                         place_texts[k]);
            sighting_ok[k] = false;
          } else if (!region.ok) {
            sighting_ok[k] = false;
          } else {
            // The pointer points into the PlaceChecks cache, whose entries neither move nor go
            // away during the import.
            row_regions[k] = &region;
          }
        }
      }
    }
    // Any bad column stops the whole import, naming the species and the line.
    if (!(sighting_ok[0] && sighting_ok[1] && sighting_ok[2])) {
      std::string words;
      for (int k = 0; k < 3; ++k)
        if (!sighting_ok[k]) words += kOrdinal[k];
      ui_.ShowInfo(words + " sighting record(s) invalid." + kBreak +
                   "Fix on your Palm or Places Tables." + kBreak + "HotSync, convert again." +
                   kBreak + "(" + name + ", " + row_name + ")");
      return;
    }

    for (int k = 0; k < 3; ++k) {
      if (!flags[k]) continue;
      const PalmOuting& outing = outings[k];
      SightingRecType record;
      record.species = found->second;
      std::string remaining = comments[k].substr(0, 48);
      // The comment is cut to 48 characters first. A leading number, when there is one, becomes
      // the quantity; otherwise the quantity is 1.
      const std::string digits = TakeLeadingQuantity(remaining, 48);
      long quantity = digits.empty() ? 1 : std::stol(digits);
      // Capped so the quantity fits the 16-bit field: 70000 becomes 65534, with a message.
      if (quantity > 65534) {
        ui_.ShowInfo("Quantity " + std::to_string(k + 1) + " > 65,534 -- reset to 65,534" + kBreak +
                     remaining);
        quantity = 65534;
      }
      record.quantity = static_cast<uint16_t>(quantity);
      // The outing's comment comes first, then the row's, joined by a blank. The result is cut to
      // kCommentMax, has its commas restored and is trimmed.
      std::string comment = outing.comment.empty() ? remaining : outing.comment + " " + remaining;
      comment = comment.substr(0, kCommentMax);
      RestorePalmCommas(comment);
      record.comment = TrimBlanks(comment);
      // The row's date is used when given and valid. A row that gave only a place still takes the
      // outing's date.
      record.date = present[k] && row_dates[k] != 0 ? row_dates[k] : outing.date;
      // The row's place and regions are used only when the row named a place that passed its
      // checks; otherwise the outing's are used.
      if (present[k] && row_regions[k]) {
        record.place = static_cast<int16_t>(place_numbers[k]);
        record.nation = row_regions[k]->nation;
        record.dir = row_regions[k]->dir;
        record.regions = row_regions[k]->regions;
      } else {
        record.place = static_cast<int16_t>(outing.place_number);
        record.nation = outing.nation;
        record.dir = outing.dir;
        record.regions = outing.regions;
      }
      // A zero or unknown place number stops the import here. Nothing has been written, since
      // writing starts only after every row is built.
      if (!PlaceNumberInUse(state_, record.place)) {
        ui_.ShowMess("Place bad in " + std::to_string(k + 1) + " " + name + " Place Num " +
                     std::to_string(record.place));
        ui_.ShowMess((present[k] ? place_texts[k] : outing.place) + " Bad. Exiting import.");
        return;
      }
      records.push_back(std::move(record));
      // Kept at the same index as `records`, so a refused record can be named by species and
      // column.
      record_species.emplace_back(name, k + 1);
    }
  }

  // The checking window closes before the question is asked.
  checking.reset();
  // The writing is one unit: cut short, it is undone when the data set is
  // next opened, so that running the import again adds each record once.
  ImportRun run(state_.DataDir);
  // With no records ticked there is nothing to ask about.
  const PalmWriteAnswer answer =
      records.empty() ? PalmWriteAnswer::kCancel
                      : AskPalmWrite(ui_, records.size(), long_comments, !state_.Journal.empty());
  if (answer != PalmWriteAnswer::kCancel) {
    // A cancelled import gives the Journal back as it was before.
    const std::vector<JournalNodeType> journal_before = state_.Journal;
    if (answer == PalmWriteAnswer::kWriteClearingJournal) state_.Journal.clear();
    SightingFile* file = hooks_.sightings;
    std::string run_error;
    // A run is begun only when there is a file and something to write. If it cannot begin, the
    // Journal is put back and nothing is written.
    if (file && !records.empty() &&
        !run.Begin(ImportKind::kHandheld, {import_path_.string()}, {},
                   static_cast<int64_t>(records.size()), false, &run_error)) {
      state_.Journal = journal_before;
      ui_.ShowMess(std::string("The import could not begin:") + kBreak + run_error + kBreak +
                   "No sighting records were written.");
      return;
    }
    // Each record stored: its number and its place in `records`.
    std::vector<std::pair<int32_t, size_t>> stored;
    bool cancelled = false;
    if (file && !records.empty()) {
      // If BeginSightingAdds fails, nothing is stored, records_written_ stays false and the import
      // ends with the no-records message.
      ImportBusy writing(ui_, wait_stages::kWritePalmImport, records.size());
      // A large import has the indexes take its keys in one pass at the close.
      if (file->BeginSightingAdds(static_cast<int64_t>(records.size()))) {
        // The records go in blocks of 64 KB; each stored one joins the
        // Journal and moves the meter, each refused one is named and the
        // others still go in.
        stored.reserve(records.size());
        SightingBlockAdder::Hooks hooks;
        // The index given to Add is the record's place in `records`. Each stored entry therefore
        // pairs the file's record number with the record TakeBackImport must delete. Each stored
        // record is appended to the Journal in the same order.
        hooks.stored = [&](int64_t index, int32_t number, const SightingRecType& r) {
          state_.Journal.push_back({number, r.species, r.place, r.date});
          stored.emplace_back(number, static_cast<size_t>(index));
          records_written_ = true;
        };
        // The message names the refused record's column and species.
        hooks.refused = [&](int64_t index, const SightingRecType&) {
          const auto& [species, row] = record_species[static_cast<size_t>(index)];
          ui_.ShowMess("Add Sighting Failed " + std::to_string(row) + " " + species);
          return true;
        };
        SightingBlockAdder adder(*file, std::move(hooks));
        for (size_t next = 0; next < records.size() && !cancelled; ++next) {
          adder.Add(records[next], static_cast<int64_t>(next));
          // After each block that went in.
          if (adder.Gathered() == 0) cancelled = writing.Step(stored.size());
        }
        // A cancelled import drops what it gathered; the rest goes in.
        if (!cancelled) adder.Flush();
        // A last step shows the final stored count; the sighting file is then closed after the
        // adds.
        writing.Step(stored.size());
        file->CloseSF();
      }
    }
    // When the take-back succeeds, the Journal and flag return to their state before writing. When
    // some records stay, the import goes on as one that wrote them.
    if (cancelled && TakeBackImport(*file, records, stored)) {
      state_.Journal = journal_before;
      records_written_ = false;
      ui_.ShowMess(kImportCancelled);
      return;
    }
  }
  // Reached with nothing stored: the user cancelled, no row was ticked, or every record was
  // refused.
  if (!records_written_) {
    ui_.ShowMess("No sighting records in the database or import aborted.");
    return;
  }
  // PalmImportDone stays set until FinishPalmImport clears it. A non-empty Journal is shown as the
  // Palm listing.
  state_.PalmImportDone = true;
  if (!state_.Journal.empty()) {
    state_.PalmListing = true;
    if (hooks_.ShowJournal) hooks_.ShowJournal();
  }
}

// Returns true when no stored record is left, including when there was none to start with.
// Otherwise it reports how many remain with the ISAM error, and returns false.
bool PalmExchange::TakeBackImport(SightingFile& file, const std::vector<SightingRecType>& records,
                                  std::vector<std::pair<int32_t, size_t>>& stored) {
  if (stored.empty()) return true;
  ImportBusy undoing(ui_, wait_stages::kUndoPalmImport, stored.size(), false);
  const size_t total = stored.size();
  // The records' keys are in the indexes now; their removal is gathered
  // like the adds were and the indexes are written again once, at the close.
  int error = 0;
  // If the removal batch cannot begin, nothing is deleted and every stored record stays.
  if (file.BeginSightingAdds(static_cast<int64_t>(total))) {
    // Newest first, so the free chain hands the slots out in their order.
    while (!stored.empty()) {
      const auto [number, index] = stored.back();
      if (!file.DeleteSightingRecord(records[index], number)) {
        error = engine::IsamError;
        break;
      }
      stored.pop_back();
      // The Journal's last entry is this record's, since the stored hook appended records in the
      // same order they are taken off.
      state_.Journal.pop_back();
      // The meter moves every 512 deletions; this window offers no Cancel.
      if ((total - stored.size()) % kProgressStep == 0) undoing.Step(total - stored.size());
    }
    file.CloseSF();
  } else {
    error = engine::IsamError;
  }
  if (stored.empty()) return true;
  // What stays is what the Journal lists, as after an import that stopped.
  ui_.ShowMess("Import cancelled, but " + std::to_string(stored.size()) + " of the " +
               std::to_string(total) + " sighting records already written to " +
               file.SightFileName() + " could not be taken out again (error " +
               std::to_string(error) + ")." + kBreak +
               "They stay in the sighting file and are listed in the Journal.");
  return false;
}

// Clears the import's done flag, lets the indexes be rebuilt, and deletes the staging file named
// after the imported CSV with ".IMP" (X.CSV gives X.IMP). Only when records were written does it
// offer to install the checklist again from the Palm folder.
void PalmExchange::FinishPalmImport() {
  state_.PalmImportDone = false;
  if (hooks_.RebuildIndexes) hooks_.RebuildIndexes();
  fs::path staging = import_path_;
  staging.replace_extension(".IMP");
  std::error_code error;
  // With no import path nothing is removed. A failed removal is reported, and the rest still runs.
  if (!import_path_.empty() && fs::exists(staging, error) && !fs::remove(staging, error))
    ui_.ShowMess("Failed to delete " + PathText(staging));
  if (!records_written_) return;
  const std::string name = import_path_.stem().string();
  if (!ui_.Confirm(std::string("OK to refresh (delete sightings) of database") + kBreak + name +
                   " on your Palm device?"))
    return;
  // The Palm Operations window may be closed by now: the checklists are
  // listed from the folder.
  const auto names = PalmChecklistNames(PalmFolder());
  // A checklist no longer in the folder cannot be installed again.
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    ui_.ShowMess(name + " isn't in the list. Can't refresh");
    return;
  }
  const fs::path csv = FileInFolder(PalmFolder(), name + ".CSV");
  if (!fs::exists(csv, error)) {
    ui_.ShowMess(PathText(csv) + " missing. Aborting refresh.");
    return;
  }
  if (!InstallPalmChecklist(csv)) ui_.ShowInfo("Install aborted");
}

}  // namespace quillo
