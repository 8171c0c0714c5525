#pragma once
// The one rule for the name of a file a report or a listing is saved to
// (its PDF, RTF or HTML document, a print file, a text file, a checklist
// backup, a listing's comma-delimited export), whatever window asked for it.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

class UiServices;

// The file written when the user chose `chosen` for a file whose kind ends
// in one of `endings` (".pdf"; compared without case): blanks and tabs
// before and after the name, and dots after it, are dropped, and a name
// that does not end in one of them gets the first: "Mr. Smith list" ->
// "Mr. Smith list.pdf", "ss.txt" -> "ss.txt.pdf", " SS." -> "SS.pdf",
// "SS.PDF" as it is. A period inside a name is part of it, not an ending.
// Empty when no name is left.
std::filesystem::path ReportFileName(const std::filesystem::path& chosen,
                                     const std::vector<std::string>& endings);

// Whether a file whose name was changed after the save window confirmed it
// may be written: true when it is the very name the window confirmed, or
// does not exist yet; otherwise the user is asked whether to replace it
// (No is the default).
bool ConfirmExtendedFileReplace(UiServices& ui, const std::filesystem::path& chosen,
                                const std::filesystem::path& file);

// Asks for a file by `choose` (a save window; empty when cancelled) until
// a name may be written: ReportFileName of what was chosen, an existing
// file of a name it changed asked about, as the window asks about the name
// typed; No shows the window again. Empty when cancelled.
std::filesystem::path ChooseReportFile(UiServices& ui,
                                       const std::function<std::filesystem::path()>& choose,
                                       const std::vector<std::string>& endings);

}  // namespace quillo
