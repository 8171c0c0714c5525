#pragma once
// The state the parts of the program hand to one another: folders, the
// reference tables, the places, the species lists, the band codes and the
// working options. One object, passed by reference; nothing hides in globals.
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/files/band_code_types.h"
#include "core/files/options_types.h"
#include "core/files/place_types.h"
#include "core/files/reference_types.h"
#include "core/rules/dates.h"
#include "core/rules/entry_types.h"
#include "core/rules/listing_criteria.h"
#include "core/rules/regions.h"
#include "core/rules/taxon_list.h"
#include "core/ui/bird_list_events.h"
#include "core/ui/ebird_listing.h"

namespace quillo {

class ReplaceFileCalls;

constexpr size_t kPrintOptSize = 117;

enum ListModeType : uint8_t { kWorldMode = 0, kNorthAmericaMode = 1, kChecklistMode = 2 };

struct AppState {
  // Folders and the open data set.
  std::filesystem::path ProgDir;
  // The folder of the running program file, where the restorer and the
  // converter are looked for first; empty when not known.
  std::filesystem::path ProgramFileFolder;
  std::filesystem::path DataDir;
  std::string DataSetName;

  // Run state.
  bool StartingUp = true;
  // The splash window's Emergency button or "c" during start-up: the first
  // opening rebuilds the sighting indexes and the marks.
  bool RebuildOnOpen = false;
  bool SwitchingDataSet = false;
  bool CloseWithoutQuestions = false;
  // Set once the run must end after an impossible state; see program_end.h.
  bool ProgramEnding = false;
  // Installed by the program: closes the main window without saving.
  std::function<void()> CloseProgram;
  // The main window's view of the species list, told when the list changes.
  SpeciesListEvents* ListEvents = nullptr;
  // The file calls that whole-file saves make; null for the real ones (tests
  // fail chosen steps through it).
  const ReplaceFileCalls* SaveFileCalls = nullptr;
  // A listing holds the sighting file open; scans use it as it is.
  bool ListingOpen = false;
  // The marks are being recomputed at the first opening after an improper exit.
  bool RemarkOnOpen = false;

  // Places.
  PlaceTableType Places{};
  bool PlacesChanged = false;
  PlaceChainType LinkChain{};
  PlaceChainType ReportPlaceChain{};
  std::vector<ZListEntry> ZList;
  // The place the places table handed back; 0 when it was cancelled.
  int16_t CurPlace = 0;
  // The record editor is choosing a place (the places table then applies a
  // sighting's rules, as during EntryBusy).
  bool PlacesFromEditor = false;
  // The Initialize command has the places table open.
  bool InitializeMode = false;
  // The places table's filter: the place whose places are bold (0 = none) and
  // the caption part naming it. Kept from one opening to the next.
  int16_t PlaceFindNumber = 0;
  std::string PlaceFindText;
  // The place numbers a report's or listing's place criterion covers.
  std::vector<int16_t> ColumnListHead;
  // The state (a place number) whose counties the county summary counts; set
  // by the main window before the report runs.
  int16_t CountyState = 0;

  // Reference tables.
  StateNamesType StateNames{};
  StatePlacesType StatePlaces{};
  std::vector<NationRecType> NationTable;  // the records read, at most 253
  RangeNationCodesType RangeNationCodes{};
  CheckSlotsType CheckSlots{};

  // Settings and print preferences.
  OptionsRecType Options;
  IniOptionsType IniOptions;
  std::array<uint8_t, kPrintOptSize> PrintOpts{};
  bool PrintPrefsChanged = false;

  // Field notes. The old note file is looked for until a check finds no
  // conflict; NotePlace is the species of the sighting whose note is edited
  // (0 for trips and places); the stream import sets StreamNoteImport around
  // the notes it adds; NoteFromListing is set while a listing shows notes.
  bool CheckOldNotes = true;
  bool StreamNoteImport = false;
  int16_t NotePlace = 0;
  bool NoteFromListing = false;
  // The main window's ordinary close, which saves what has changed; a step
  // that cannot go on asks for it instead of ending the program abruptly.
  std::function<void()> CloseNormally;
  // Installed by the main window for the checklist code, which sits below the
  // entry windows: the places table as a picker (the place chosen, also left
  // in CurPlace; 0 when cancelled) and the Z-LIST window.
  std::function<int()> PickPlace;
  std::function<void()> ShowZListWindow;
  // The listing of one place's records holding a key word (the mass place
  // change's View); false when the listing failed.
  std::function<bool(int16_t place, const std::string& key_word)> ListPlaceRecords;
  // The desktop's opening of a local file (a text file in its viewer); false
  // when the desktop could not open it.
  std::function<bool(const std::filesystem::path&)> OpenLocal;
  // The same, falling back on the program's own reader when the desktop has
  // no program for the file; false after one message naming the file when
  // neither can show it. `in_reader` (may be null) tells where it went.
  std::function<bool(const std::filesystem::path&, bool* in_reader)> OpenDocument;
  // Prints the data set's "NATLIST.TXT" through the report engine (print
  // options first): `lines` written, the report's title. Not set while no
  // report engine is installed; the nation list's Print then stays disabled.
  std::function<void(int lines, const std::string& title)> PrintNationList;
  // The species asked about by the Range button is looked at in the world
  // context (the band-code set choice), not the North America one.
  bool StatusWorldContext = false;

  // Subspecies: support on, a failure seen since the data set opened, the
  // plain text removed after a build, and the dialog's button reading "OK".
  bool SubspeciesOK = true;
  bool SubspeciesFailed = false;
  bool DeleteSsdAfterBuild = true;
  bool PickSubspecies = false;

  // Species lists. ListHead..ListTail is the active list.
  SpeciesList WorldList;
  SpeciesList NAList;
  SpeciesList CLList;
  ListModeType ListMode = kWorldMode;
  SpeciesNode* ListHead = nullptr;
  SpeciesNode* ListTail = nullptr;
  SpeciesNode* SavedListHead = nullptr;
  SpeciesNode* SavedListTail = nullptr;
  // Species number to node of the active list (family rows are not in it).
  std::unordered_map<int16_t, SpeciesNode*> MasterIndex;
  int ActiveNodeCount = 0;
  int NANodeCount = 0;
  int16_t SpeciesCount = 0;
  int16_t SeenCount = 0;
  int16_t NASeenCount = 0;
  int16_t NASpeciesCount = 0;
  int16_t CLSpeciesCount = 0;
  int16_t CLSeenCount = 0;
  int16_t CLEndemicCount = 0;
  bool MasterChanged = false;
  bool MasterDirty = false;
  // The date Fix button is down. Index rebuilds leave it alone; listings and
  // reports release the Fix buttons themselves.
  bool FixDate = false;

  // The invoked checklist: its area place's name and number (0 when none).
  bool CLInvoked = false;
  bool CLMarking = false;
  // A mark was toggled while a checklist was marked (kept until the run ends).
  bool MarksToggled = false;
  // The main list picks a species for the listing criteria; PickedNode is
  // the node picked (null while none).
  bool ListPickMode = false;
  SpeciesNode* PickedNode = nullptr;
  std::string CLName;
  int16_t CLPlace = 0;
  int CLSlot = 0;
  int CLBit = 0;
  uint16_t CLBitWord = 0;
  int CLListCount = 0;

  // Checklist maintenance state read by the core.
  bool RangeDataLoaded = false;
  // The range data in file order, species names adjusted to the master
  // checklist; empty without range data.
  std::vector<RangeNodeType> RangeList;
  // The master checklist was updated from an update file; the program closes.
  bool MasterUpdated = false;
  // The nation checklist certification wrote "INMASTER.TXT" / "INRANGES.TXT".
  bool InMasterMismatch = false;
  bool InRangesMismatch = false;
  // The species endemic to the ABA area, read from "EABA.QLO" when the range
  // data are loaded; empty otherwise.
  AbaAreaListType AbaAreaList;
  // The checklist status window: other states shown too, and the window was
  // last closed by its Show All button.
  bool StatusShowAll = false;
  bool StatusChanged = false;
  // The checklist status window changed a nation list.
  bool NatListChanged = false;
  bool ScanRunning = false;
  // A sighting is being entered (the nation of an unlinked place is not asked).
  bool EntryBusy = false;

  // Sighting entry. The values of the last entry are the defaults of the next
  // and are reused unchanged while the matching Fix button is down; they
  // survive data-set switches. CurNation, CurDir and CurConts belong to
  // CurPlace. FixDate (above) with FixPlace and FixComment are the Fix
  // buttons as the entry found them.
  DateCodeType CurDate = 0;
  DateRecType SightDateRec;
  std::string CurComment;  // at most 80
  std::string CurNation = "..";
  CountryDirType CurDir = kNoDir;
  ContSetType CurConts = 0;
  bool FixPlace = false;
  bool FixComment = false;
  // A sighting was recorded since the Fix buttons were last released.
  bool FixAllowed = false;
  KeptEntryState KeptEntry;
  // Hand-over values between the entry and its dialogs: the fixed comment's
  // typed part goes at its end; the species the comment entry offers
  // subspecies of; the comment entry opens in its quantity box.
  bool AttrAtEnd = false;
  int16_t NoteSpecies = 0;
  bool QtyFocusRequest = false;
  // The record equals one in the Journal (the confirmation warns).
  bool InJournal = false;
  // A date or place the confirmation chose without moving the fixed one; the
  // caller applies it to the record.
  bool DateChanged = false;
  DateCodeType ConfDate = 0;
  DateRecType ConfDateRec;
  bool PlaceChanged = false;
  int16_t ConfPlace = 0;
  std::string ConfNation = "..";
  CountryDirType ConfDir = kNoDir;
  ContSetType ConfConts = 0;
  // The stream import confirms each record and keeps its note number.
  bool StreamConfirm = false;
  // Nothing was entered since the data set was opened (backup reminders).
  bool NoFreshData = true;
  bool InitializeExplained = false;
  // The sightings entered since the data set was opened, and the stream.
  std::vector<JournalNodeType> Journal;
  RecordStream Stream;
  // A handheld import added records: the listing that closes next rebuilds
  // the indexes (FinishPalmImport); PalmListing while it shows that import.
  bool PalmImportDone = false;
  bool PalmListing = false;
  // The Initialize command's BBS mode for this run; the menu flips it, the
  // stored option (Options.BBSModeOptionEntry) only sets where it starts.
  bool BBSMode = false;
  // The rebuild of every record's regions: the species of the record at hand
  // (for the nation question) and whether the last call computed a set.
  std::string ScanSpeciesName;
  bool RebuildNationsAsked = false;
  // The codes of an invoked "Z-LIST" checklist (states or nations, as
  // ZListKind says: 0 nations, 1 states, any other value none).
  std::vector<std::string> ZListCodes;
  uint8_t ZListKind = 255;

  // Band codes.
  std::vector<BandCodeNodeType> BandCodeList;
  std::vector<BandSelNodeType> BandSelList;
  std::vector<BandCodeNodeType> WorldCodeList;
  std::vector<WorldSelNodeType> WorldSelList;
  WorldSelIndexType WorldSelIndex{};
  bool WorldCodesLoaded = false;
  bool WorldSelLoaded = false;

  // The listing criteria and the listing's order, kept between listings.
  ListCritType ListCrit;
  ListSequenceType ListSequence = kBySpecies;
  // The date range of the listing and report criteria; the date dialog's
  // start and end modes open on them.
  DateRecType FromDateRec;
  DateCodeType DateFrom = 0;
  DateRecType ToDateRec;
  DateCodeType DateTo = 0;
  // The day-by-day census: its number of days (1..12) and whether the
  // spreadsheet and the printout show its counts as marks.
  int16_t SpreadDayCount = 12;
  bool CensusDots = false;

  // The trip log's last sort, kept for the run: the column (0 Place, 1 Start
  // Date, 2 End Date, 3 Key Word, 4 Description; 5 = not known to be sorted),
  // its direction, and the data-set folder whose log it sorted.
  int TripSortColumn = 5;
  bool TripSortReverse = false;
  std::filesystem::path TripSortDataDir;

  // The eBird export: the last listing's records and criteria, and the file
  // last chosen for an upload (kept for the run).
  EBirdListingType EBirdListing;
  std::filesystem::path EBirdFileName;
};

}  // namespace quillo
