#pragma once
// The record stream's files and listing: Write and Read of the File menu's
// streaming submenu, and the text listing of the stream in memory.
#include <filesystem>
#include <functional>
#include <string>

#include "core/app_state.h"
#include "core/ui/ui_services.h"

namespace quillo {

// Asks the user for a file; an empty path when cancelled.
using StreamPathPicker = std::function<std::filesystem::path()>;

// "Write Stream to File": the records, and their notes in the companion
// ".FNR" file. Paths of any length. A file that cannot be written is
// offered again; giving up leaves no note file without its stream.
void WriteStreamToFile(AppState& state, UiServices& ui, const StreamPathPicker& pick_save);

// "Read Stream from File": appends to or replaces the stream. The file and
// its notes are read whole before anything changes, so a cancelled dialog
// or a bad file leaves the stream as it was. True when records were read.
bool ReadStreamFromFile(AppState& state, UiServices& ui, const StreamPathPicker& pick_open);

// One listing line: the species padded to 37 characters, the place to 20
// (and at least one blank after it), then the long date; at most 80.
std::string FormatStreamLine(const StreamRecType& record);
// "STREAMLI.TXT" of the data-set folder, rewritten from the stream; false
// with `error` naming the file when it cannot be written.
bool WriteStreamListing(const AppState& state, std::filesystem::path& written, std::string& error);

// How the listing is shown: a window for short streams, the desktop's text
// editor from kStreamListingEditorRecords records on.
constexpr size_t kStreamListingEditorRecords = 300;
struct StreamListingViews {
  std::function<void(const std::filesystem::path& file, size_t records)> show_window;
  // False when the editor could not be started.
  std::function<bool(const std::filesystem::path& file)> open_in_editor;
};
// "View Current Memory Stream".
void ShowStreamListing(const AppState& state, UiServices& ui, const StreamListingViews& views);

}  // namespace quillo
