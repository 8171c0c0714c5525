/*
 * Finds note and subspecies files that the engine reports as left changed, puts them right, and
 * turns engine open errors into user text. FindLeftOpenFiles flags each file;
 * PutLeftOpenFilesRight then repairs each flagged file and returns one notice line per repair. The
 * notes get their index rebuilt. The subspecies file is deleted when its source is at hand, and
 * otherwise has its index rebuilt. OpenRefusalText maps an open error to the damage it shows and,
 * for a damaged file, to the menu item that repairs it.
 */
#include "entry/keyed_file_repair.h"

#include <system_error>

#include "core/app_state.h"
#include "core/text/path_text.h"
#include "core/ui/ui_services.h"
#include "core/ui/wait_stages.h"
#include "engine/isam.h"
#include "entry/field_notes.h"
#include "entry/ssdata_file.h"

namespace quillo {

namespace fs = std::filesystem;
using engine::IsamError;
using engine::IsamOK;

namespace {

constexpr char kLeftOpen[] = " was not closed properly when Quillo last ran";

bool Exists(const fs::path& file) {
  std::error_code code;
  // The error_code overload makes a path that cannot be checked count as missing instead of
  // throwing.
  return fs::exists(file, code);
}

// The busy window shows while a rebuild runs, and stays as it was found.
class BusyWhile {
 public:
  // A busy window already showing is left alone, on entry and on exit.
  BusyWhile(UiServices& ui, const char* what) : ui_(ui), shown_before_(ui.BusyShown()) {
    if (!shown_before_) ui_.WaitOn(what);
  }
  ~BusyWhile() {
    if (!shown_before_) ui_.WaitOff();
  }

 private:
  UiServices& ui_;
  bool shown_before_;
};

std::string PutNotesRight(const AppState& state, UiServices& ui) {
  const std::string said =
      "The field note file " + PathText(NoteDataFile(state.DataDir)) + kLeftOpen;
  int error = 0;
  {
    // The block ends the busy window before the notice is built.
    BusyWhile busy(ui, wait_stages::kRebuildNoteIndex);
    error = RebuildNoteFile(state.DataDir);
  }
  if (error == 0) return said + ": its index was rebuilt.";
  return said + ", and its index could not be rebuilt: " + NoteRebuildFailureText(error) +
         "\n\rOnce that is put right, Utilities > Rebuild Field Note Indexes rebuilds it.";
}

std::string PutSubspeciesRight(const AppState& state, UiServices& ui) {
  const std::string name = SubspeciesFileName(state.DataDir);
  const std::string said =
      "The subspecies file " + PathText(SubspeciesDataFile(state.DataDir)) + kLeftOpen;
  // A file built from its source is built again whole: a build cut short
  // holds only some of the species.
  if (SubspeciesData::SourceAtHand(state)) {
    engine::DeleteIsamFile(name);
    // When the delete removed the data file, only the notice is returned; a delete that failed
    // falls through to the index rebuild.
    if (!Exists(SubspeciesDataFile(state.DataDir))) return said + ".";
  }
  {
    BusyWhile busy(ui, wait_stages::kRebuildSubspeciesIndex);
    engine::RebuildIsamFile(name, static_cast<int>(kSubspeciesRecSize), 1, SubspeciesKeyDescr(),
                            MakeSubspeciesKey);
  }
  if (IsamOK) return said + ": its index was rebuilt.";
  return said + ", and its index could not be rebuilt (error " + std::to_string(IsamError) +
         ").\n\rSubspecies are not available until Utilities > Reindex Subspecies Data builds "
         "the file again from its source.";
}

}  // namespace

LeftOpenFiles FindLeftOpenFiles(const fs::path& data_dir) {
  LeftOpenFiles found;
  // The notes are checked only when their data file exists; the subspecies file is always checked.
  found.notes = NoteFileExists(data_dir) && engine::IsamFileLeftChanged(NoteFileName(data_dir));
  found.subspecies = engine::IsamFileLeftChanged(SubspeciesFileName(data_dir));
  return found;
}

std::vector<std::string> PutLeftOpenFilesRight(const AppState& state, UiServices& ui,
                                               const LeftOpenFiles& found) {
  std::vector<std::string> lines;
  // Notes are repaired before subspecies, and the lines follow that order.
  if (found.notes) lines.push_back(PutNotesRight(state, ui));
  if (found.subspecies) lines.push_back(PutSubspeciesRight(state, ui));
  return lines;
}

std::string OpenRefusalText(const fs::path& data_file, const fs::path& index_file, int error,
                            const std::string& repair_item) {
  const std::string data = data_file.string();
  const std::string index = index_file.string();
  const std::string repair = "\n\rUtilities > " + repair_item + " repairs it.";
  switch (error) {
    // This one code is split three ways: a file left changed, a missing index, or an index that
    // cannot be read.
    case engine::kErrNotClosedProperly:
      if (engine::IsamFileLeftChanged(data)) return "\n\r" + data + kLeftOpen + "." + repair;
      if (!Exists(index_file)) return "\n\rIts index file " + index + " is missing." + repair;
      return "\n\rThe index file " + index +
             " cannot be read, or the first page of its index is damaged." + repair;
    case engine::kErrBrokenChain:
    case engine::kErrPageLenNotWhole:
    case engine::kErrHeaderKeyLen:
    case engine::kErrHeaderItemsPerPage:
    case engine::kErrShortRead:
    case engine::kErrLogReplay:
      // Every code in this group means damage that the repair item can rebuild.
      return "\n\r" + data + " with its index " + index + " is damaged." + repair;
    case engine::kErrFileNotFound:
      // A missing file, and any other error, gets no repair advice.
      return "\n\r" + data + " is missing.";
    default:
      return "\n\r" + data + " cannot be opened.";
  }
}

}  // namespace quillo
