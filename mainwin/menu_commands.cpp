/*
 * Holds the main menu's command rules that need no window; each is a free function working on the
 * shared AppState and reporting through UiServices. The option toggles map each menu choice to a
 * bool field of the options record and write the settings at once. The start-up checklist item
 * keeps its caption and the North America item in step with StartCLNum. The documents and help
 * lookups scan the program or data folder with error codes rather than exceptions and return an
 * empty path when nothing fits. CloseAfterMasterReplaced clears the dirty flags before closing so
 * the old list in memory is not saved over the new master checklist.
 */
#include "mainwin/menu_commands.h"

#include <cerrno>
#include <charconv>
#include <system_error>

#include "core/files/options.h"
#include "core/files/print_prefs.h"
#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/rules/place_helpers.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"
#include "core/text/text_helpers.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// Restored when the item is unchecked; it matches StartChecklistItem's default caption.
constexpr char kStartChecklistCaption[] = "Start with Current Checklist Invoked";

}  // namespace

bool RequireWorldMode(const AppState& state, UiServices& ui, WorldOnlyCommand command) {
  // Only ListMode is tested, so an invoked checklist does not refuse these commands, unlike
  // WorldModeOnly in the edit commands.
  if (state.ListMode == kWorldMode) return true;
  switch (command) {
    case WorldOnlyCommand::kRenumberMaster:
      ui.ShowMess("Please switch to World mode to renumber.");
      break;
    case WorldOnlyCommand::kFindDuplicates:
      ui.ShowMess("Please switch to World mode first");
      break;
    case WorldOnlyCommand::kCertifyDataSet:
      ui.ShowMess("Run Certify in World mode only - press Switch.");
      break;
    case WorldOnlyCommand::kCertifyNationData:
      ui.ShowMess("Please switch to World mode to run this.");
      break;
    case WorldOnlyCommand::kUpdateMaster:
      ui.ShowMess("Please switch to World mode to update.");
      break;
  }
  return false;
}

namespace {

// Returns a pointer to the options field for the choice; kJournalToBottom and any value outside
// the enum fall through to JournalToBottom.
bool OptionsRecType::*OptionMember(TickedOption option) {
  switch (option) {
    case TickedOption::kShowHints:
      return &OptionsRecType::ShowHints;
    case TickedOption::kShowBirdNumbers:
      return &OptionsRecType::ShowBirdNumbers;
    case TickedOption::kCensusMonthNumbers:
      return &OptionsRecType::UseNums;
    case TickedOption::kLatinNames:
      return &OptionsRecType::MainDisplaySci;
    case TickedOption::kCommentsBlack:
      return &OptionsRecType::CommentBlack;
    case TickedOption::kCommentsNavy:
      return &OptionsRecType::CommentNavy;
    case TickedOption::kStartNorthAmerica:
      return &OptionsRecType::UseNA;
    case TickedOption::kDateOKFocus:
      return &OptionsRecType::DateOKFocus;
    case TickedOption::kJournalToBottom:
      break;
  }
  return &OptionsRecType::JournalToBottom;
}

}  // namespace

void ToggleOption(AppState& state, UiServices& ui, TickedOption option) {
  bool& ticked = state.Options.*OptionMember(option);
  ticked = !ticked;
  // Choosing one comment colour clears the other even when the click turns it off: with navy on, a
  // click on black gives black on and navy off, and a second click leaves both off.
  if (option == TickedOption::kCommentsBlack) state.Options.CommentNavy = false;
  if (option == TickedOption::kCommentsNavy) state.Options.CommentBlack = false;
  SaveOptions(state, ui);
}

void ToggleStartChecklist(AppState& state, UiServices& ui, StartChecklistItem& item,
                          const std::function<void()>& save_options) {
  // The callback may be empty, and the lambda then skips it.
  auto save = [&] {
    if (save_options) save_options();
  };
  // Unchecking clears StartCLNum to 0, restores the default caption and enables the North America
  // item again.
  if (item.checked) {
    state.Options.StartCLNum = 0;
    item.checked = false;
    item.caption = kStartChecklistCaption;
    item.na_start_enabled = true;
    ui.ShowMess("Startup in Checklist Mode Disabled.");
    save();
    return;
  }
  // With no checklist invoked, the info is shown and the settings are still written, though
  // nothing changed.
  if (state.CLPlace == 0) {
    ui.ShowInfo("Please invoke a checklist first to set a startup checklist.");
    save();
    return;
  }
  // A slot of 0 means FindPlace did not find the place, so the invoked checklist's own name is
  // used; either way, blanks are trimmed before the Z-LIST test and the caption.
  const int slot = FindPlace(state.Places, state.CLPlace);
  const std::string name =
      TrimBlanks(slot ? state.Places[static_cast<size_t>(slot)].name : state.CLName);
  // Refused before anything changes or is saved.
  if (name == "Z-LIST") {
    ui.ShowMess("Can't use Z-LIST as a startup Checklist.");
    return;
  }
  state.Options.StartCLNum = state.CLPlace;
  item.checked = true;
  item.caption = "Start with " + name + " Checklist Invoked";
  item.na_start_enabled = false;
  save();
}

bool CountySummaryStateChosen(UiServices& ui, int place_number) {
  // Zero means nothing was picked and gets its own message; the range is inclusive, so 1350 and
  // 1801 are refused.
  if (place_number == 0) {
    ui.ShowMess("No Place Selected - canceling operation.");
    return false;
  }
  if (place_number < 1351 || place_number > 1800) {
    ui.ShowMess("Valid STATE not selected - canceling operation.");
    return false;
  }
  return true;
}

void ToggleQuantityFocus(AppState& state, UiServices& ui, bool& checked) {
  // The question names what Yes would do: START while unchecked, STOP while checked.
  const std::string verb = checked ? "STOP" : "START";
  if (ui.Confirm(verb + " setting focus on QTY when Comments \"fixed\"\n\r" +
                 "and repeating PART of a comment?")) {
    checked = !checked;
    state.Options.QTYFocus = checked;
    SaveOptions(state, ui);
  }
  // Shown after Yes and No alike.
  ui.ShowMess("This setting sticks for future sessions.");
}

char EndemicsCharFor(uint8_t endemics_character) {
  switch (endemics_character) {
    case 1:
      return '!';
    case 2:
      return ' ';
    case 3:
      return static_cast<char>(149);  // the bullet of Windows-1252
    default:
      // Any value other than 1, 2 or 3, not only 0, gives the period.
      return '.';
  }
}

std::string AboutText(const AppState& state) {
  // Lines end in LF CR; the last line names the data folder in use.
  const std::string br = "\n\r";
  return std::string(18, '_') + br + br + "Quillo Version 6.00M" + br + br +
         "Keeps a bird watcher's sighting records." + br + br + "Made by the Quillo developers." +
         br + br + br + "Running in " + PathText(state.DataDir);
}

bool DeleteSubspeciesFiles(const AppState& state, UiServices& ui) {
  // Each of the two files is tried even if the other fails, and an absent file is no failure, so
  // with neither present the result is true.
  bool all = true;
  for (const char* extension : {file_names::kDataExtension, file_names::kIndexExtension}) {
    const fs::path file = state.DataDir / (std::string(file_names::kSubspecies) + extension);
    std::error_code code;
    // An error from exists counts as absent and is skipped without a message.
    if (!fs::exists(file, code)) continue;
    if (!fs::remove(file, code)) {
      ui.ShowInfo("Can't delete " + PathText(file) + " " + std::to_string(code.value()));
      all = false;
    }
  }
  return all;
}

namespace {

bool HasExtension(const fs::path& file, std::initializer_list<const char*> extensions) {
  // extension() keeps the dot and the comparison uses lowercased text, so "Guide.PDF" matches
  // ".pdf".
  const std::string extension = AsciiLower(file.extension().string());
  for (const char* wanted : extensions)
    if (extension == wanted) return true;
  return false;
}

bool IsProgramDocument(const fs::path& file) {
  // Any name starting with readme counts whatever its extension, such as README or readme.1st.
  return AsciiLower(file.filename().string()).starts_with("readme") ||
         HasExtension(file, {".pdf", ".txt", ".md", ".htm", ".html"});
}

}  // namespace

fs::path DocumentsFolder(const AppState& state, DocumentsItem item) {
  // Program documents come from the program folder, all others from the data folder.
  const fs::path folder = item == DocumentsItem::kProgramDocuments ? state.ProgDir : state.DataDir;
  if (folder.empty()) return {};
  std::error_code code;
  // The first matching regular file ends the scan with the folder; an error opening or advancing
  // the iterator ends it with an empty path.
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    if (!it->is_regular_file(code)) continue;
    const fs::path& file = it->path();
    bool wanted = false;
    switch (item) {
      case DocumentsItem::kProgramDocuments:
        wanted = IsProgramDocument(file);
        break;
      case DocumentsItem::kUserPdf:
        wanted = HasExtension(file, {".pdf"});
        break;
      case DocumentsItem::kUserRtf:
        wanted = HasExtension(file, {".rtf"});
        break;
      case DocumentsItem::kUserHtml:
        wanted = HasExtension(file, {".htm", ".html"});
        break;
    }
    if (wanted) return folder;
  }
  return {};
}

fs::path HelpDocument(const AppState& state) {
  if (state.ProgDir.empty()) return {};
  // Tried in this order, so an HTML help document is chosen over a PDF.
  for (const char* extension : {".HTML", ".HTM", ".PDF"}) {
    if (auto found =
            FindFileNoCase(state.ProgDir, std::string(file_names::kHelpDocumentStem) + extension))
      return *found;
  }
  return {};
}

std::string WorldBandCodeFilesText(const AppState& state) {
  size_t shared_codes = 0;
  // Only entries with a code count: with 10 species entries of which 8 carry a code, the text
  // reads "8 codes shared by 10 species".
  for (const WorldSelNodeType& node : state.WorldSelList)
    if (!node.code.empty()) ++shared_codes;
  return "2 world band-code files written in " + PathText(state.DataDir) + ":\n\r" +
         file_names::kWorldCodes + ", " + WithThousands(state.WorldCodeList.size()) +
         " band codes\n\r" + file_names::kWorldSel + ", " + WithThousands(shared_codes) +
         " codes shared by " + WithThousands(state.WorldSelList.size()) + " species";
}

void CloseAfterMasterReplaced(AppState& state, UiServices& ui, SightingFile& sightings,
                              const JournalSpeciesNames& recorded) {
  // The journal is written first, with names taken from recorded instead of the old list in
  // memory.
  WriteRunningJournal(state, ui, sightings, TodayShortDate(), &recorded);
  DeleteSubspeciesFiles(state, ui);
  // The list in memory is the old master checklist: saving it on the way
  // out would overwrite the new file.
  state.MasterChanged = false;
  state.MasterDirty = false;
  // Marked before SaveOptions, so the saved settings record a proper exit and no improper-exit
  // data set.
  state.Options.ProperExit = true;
  // A proper end: the next start goes by the preference.
  state.Options.DataSetOnImproperExit.clear();
  SaveOptions(state, ui);
  // Set before CloseProgram so the close asks nothing; when CloseProgram is empty it is skipped.
  state.CloseWithoutQuestions = true;
  if (state.CloseProgram) state.CloseProgram();
}

}  // namespace quillo
