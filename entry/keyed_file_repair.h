#pragma once
// The data set's keyed files that the program writes while it runs, beside
// the sighting file (whose own start checks it): the field notes
// "FNOTES.DAT" and the subspecies file "SSDATA.DAT". A run killed while one
// of them was open after a change leaves it marked as changed, and every
// later open is refused (10010) until it is put right. The opening looks for
// such files before it says anything, and puts them right once the engine
// runs; a refused open names the file and the menu item that repairs it.
#include <filesystem>
#include <string>
#include <vector>

namespace quillo {

struct AppState;
class UiServices;

// Which of the data set's keyed files are marked as changed.
struct LeftOpenFiles {
  bool notes = false;
  bool subspecies = false;
  bool Any() const { return notes || subspecies; }
};

LeftOpenFiles FindLeftOpenFiles(const std::filesystem::path& data_dir);

// Puts right what `found` names (the engine runs, nothing holds the files):
// the note file's index is rebuilt, as Utilities > Rebuild Field Note Indexes
// rebuilds it; the subspecies file is removed to be built again from its
// source, as Reindex Subspecies Data builds it (the opening's end builds it),
// or, with no source at hand, its index is rebuilt. Returns one line for
// each file, for the opening's message; a rebuild that fails says there why
// and what to do, and the opening goes on.
std::vector<std::string> PutLeftOpenFilesRight(const AppState& state, UiServices& ui,
                                               const LeftOpenFiles& found);

// The lines an open refused with `error` adds to its message: which file,
// what is wrong with it and, when its rebuild answers that, the Utilities
// menu item `repair_item` that rebuilds it. Begins with a line break.
std::string OpenRefusalText(const std::filesystem::path& data_file,
                            const std::filesystem::path& index_file, int error,
                            const std::string& repair_item);

}  // namespace quillo
