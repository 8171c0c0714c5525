#pragma once
// Reports written as text files a user opens elsewhere: the listing file,
// the columnar checklist files (also the checklist backup and the handheld
// checklist in comma-separated form with its information file), the census
// spreadsheet file and copies of the summary, world, county, nation-list and
// note texts. Every file has CR LF line ends and Windows-1252 text; it is
// written to a temporary file and replaces the old one only when complete.
// A writer that cannot create or finish its file says so (naming the file
// and the cause) and answers false; "File ... written" comes only after a
// complete write.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"
#include "entry/field_notes.h"
#include "reports/page_census.h"
#include "reports/page_checklist.h"
#include "reports/page_frame.h"
#include "reports/report_output.h"

namespace quillo {

// The listing file (kind 1). `notes` is the open note file when notes are
// included, else null; `notes_only` writes only the notes, each followed by
// a rule of 14 dashes.
bool WriteListingFile(AppState& state, UiServices& ui, const ReportRun& run,
                      SightingFile& sightings, const std::vector<int32_t>& records, NoteFile* notes,
                      bool notes_only, const std::filesystem::path& file);

// One record's line of the listing file (without its line end).
std::string ListingFileLine(const std::string& english, const std::string& place,
                            const std::string& state_abbrev, const std::string& nation,
                            const std::string& dir, const std::string& date);

// How a columnar checklist file (kinds 3 to 7) is written.
struct ColumnarOptions {
  bool backup = false;              // a checklist backup: title lines, then species names only
  bool latin_apart = false;         // Latin names on lines of their own (else after the name)
  bool palm = false;                // the handheld checklist, comma-separated
  bool palm_latin = false;          // its rows carry genus and epithet
  bool palm_markers = false;        // its rows carry the seen and endemic marks
  std::filesystem::path info_file;  // the handheld's information file
  std::string area_title;           // the checklist area's title (third outing row)
  // Lets the user edit the Places Z-LIST before the pop-up lists are written.
  std::function<void()> edit_zlist;
};

bool WriteColumnarFile(AppState& state, UiServices& ui, const ReportRun& run,
                       const ChecklistInput& input, const ColumnarOptions& options,
                       const std::filesystem::path& file);

// The lines of the handheld's information file.
std::vector<std::string> PalmInfoLines(bool palm_latin, const std::vector<ZListEntry>& zlist);

// One comma-separated row: every field in double quotes, a double quote
// inside a field made a single quote.
std::string CsvRow(const std::vector<std::string>& fields);

// The handheld file names from the name typed in its save dialog: false with
// `refusal` set when the name part holds a blank. The file gets the
// extension "CSV" (added or replacing), the information file "IFO".
bool PalmFileNames(const std::string& chosen, std::filesystem::path& csv_file,
                   std::filesystem::path& info_file, std::string& refusal);

// The folder "PALM" in the program folder, made when missing; when it cannot
// be made, the data-set folder, with `why` saying so.
std::filesystem::path PalmFolder(const AppState& state, std::string& why);

// The census spreadsheet file (kinds 8 to 11) from the rows of `dist_file`.
bool WriteCensusFile(AppState& state, UiServices& ui, const ReportRun& run,
                     const std::filesystem::path& dist_file, const CensusInfo& info,
                     const std::filesystem::path& file);

// Copies of kinds 13 and 14 (the summary file), 16 and 20 (after both title
// lines and an empty line) and 18 (after an empty line).
// Each text file records its writing in `records_folder` (the program
// folder) when one is given, as the files of the other writers do.
bool WriteReportCopy(UiServices& ui, const ReportRun& run, const std::filesystem::path& input,
                     const std::filesystem::path& file,
                     const std::filesystem::path& records_folder = {});

// The note's lines (kind 17), line breaks inside a line removed.
bool WriteNoteFile(UiServices& ui, const std::vector<std::string>& lines,
                   const std::filesystem::path& file,
                   const std::filesystem::path& records_folder = {});

}  // namespace quillo

namespace quillo {

// What the text file's save dialog shows.
struct TextFileDialogSetup {
  std::string title;
  std::string filter;  // "Label|*.EXT"
  std::filesystem::path folder;
  std::string pattern;  // "*.txt", "*.clb", "*.csv"
};

// The save dialog: the chosen name, empty when cancelled.
using ChooseTextFileName = std::function<std::string(const TextFileDialogSetup&)>;

// What the text-file run needs of the outside world.
struct TextFileDevices {
  ChooseTextFileName choose;
  std::function<void()> edit_zlist;  // the Places Z-LIST window, modal
  std::string area_title;            // the checklist area's title
};

// A report kind to its text file: the questions of the kind (handheld file,
// backup, Latin on lines of their own), the save dialog, then the writer.
// False when cancelled or not written.
bool WriteReportTextFile(AppState& state, UiServices& ui, const TextFileDevices& devices,
                         const ReportRun& run, const ReportInput& input);

}  // namespace quillo
