#pragma once
// The small rules of the main menu's commands that need no window: which
// commands want World mode, the print preferences read from the print
// options window's controls, the start-up checklist item, the county
// summary's state check, the quantity-focus question, the endemics mark,
// the About text, the documents the desktop opens, and the closing after
// the master checklist was replaced.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/files/print_prefs.h"
#include "core/ui/ui_services.h"
#include "mainwin/running_journal.h"

namespace quillo {

// Commands that only work in World mode; each refuses in its own words.
enum class WorldOnlyCommand {
  kRenumberMaster,
  kFindDuplicates,
  kCertifyDataSet,
  kCertifyNationData,
  kUpdateMaster,
};

// True in World mode; otherwise the command's refusal is shown, false.
bool RequireWorldMode(const AppState& state, UiServices& ui, WorldOnlyCommand command);

// The print preference commands read the print options window's controls
// (PrintPrefControls, PrintPrefsFromControls in core/files/print_prefs.h).

// The settings the Options menu and the main list's L button tick on and
// off.
enum class TickedOption {
  kShowHints,
  kShowBirdNumbers,
  kCensusMonthNumbers,
  kLatinNames,
  kCommentsBlack,
  kCommentsNavy,
  kStartNorthAmerica,
  kDateOKFocus,
  kJournalToBottom,
};
// Ticks the option on or off (black and navy comments exclude each other)
// and keeps the settings in QUILLO.INI at once, so that the tick the menu
// shows holds at the next start however this run ends.
void ToggleOption(AppState& state, UiServices& ui, TickedOption option);

// "Start with Current Checklist Invoked": the item's check, caption and the
// "Start in North America Mode" item's enabled state.
struct StartChecklistItem {
  bool checked = false;
  std::string caption = "Start with Current Checklist Invoked";
  bool na_start_enabled = true;
};
// A click on the item. `save_options` writes the settings file.
void ToggleStartChecklist(AppState& state, UiServices& ui, StartChecklistItem& item,
                          const std::function<void()>& save_options);

// The county summary's place: true for a state or province; otherwise the
// refusal is shown.
bool CountySummaryStateChosen(UiServices& ui, int place_number);

// "Quantity Focus with Fixed Comment": asks, sets or clears the option on
// Yes (kept in QUILLO.INI at once), and always says that the setting sticks.
// `checked` is the item's mark.
void ToggleQuantityFocus(AppState& state, UiServices& ui, bool& checked);

// The endemics mark for its option value 0..3: ".", "!", blank, bullet.
char EndemicsCharFor(uint8_t endemics_character);

// The About box's text (lines separated by LF CR).
std::string AboutText(const AppState& state);

// Deletes the data set's subspecies record file ("SSDATA.DAT" and
// "SSDATA.IX") so it is built again on its next use; a file that cannot be
// deleted is reported with its path and the system's error number.
bool DeleteSubspeciesFiles(const AppState& state, UiServices& ui);

// The documents items of the Utilities menu. Each opens a folder in the
// desktop's file manager, which shows the documents of that kind.
enum class DocumentsItem {
  kProgramDocuments,  // README, info, taxonomy and PDF documents of the program folder
  kUserPdf,           // the data set's PDF documents
  kUserRtf,           // the data set's RTF documents
  kUserHtml,          // the data set's HTML documents
};
// The folder the item opens; empty when it holds no document of its kind,
// so the item has nothing to open.
std::filesystem::path DocumentsFolder(const AppState& state, DocumentsItem item);

// The program's help document in the program folder; empty when none is
// installed.
std::filesystem::path HelpDocument(const AppState& state);

// What "Create World Bandcode Files" wrote, from the lists read back from
// the two files.
std::string WorldBandCodeFilesText(const AppState& state);

// After the master checklist was replaced (an update, a restructure): the
// program closes at once, and nothing the old master checklist held in
// memory is saved over the new file. The session's Journal still goes to the
// running journal first (when that option is on), its entries named as in
// `recorded` (JournalNamesNow before the run), since the list in memory
// does not carry the new numbers.
void CloseAfterMasterReplaced(AppState& state, UiServices& ui, SightingFile& sightings,
                              const JournalSpeciesNames& recorded);

}  // namespace quillo
