#pragma once
// PrintReport: the one output engine of every report and listing. It sends
// a report kind (0..20) to the kind's viewer window, the printer, a text
// file, the preview (through the page file "RPTFILE.TMP") or a PDF print
// file, with the page frame and the kind's page body.
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/print_prefs.h"
#include "core/files/sighting_file.h"
#include "core/io/staged_writes.h"
#include "core/ui/ui_services.h"
#include "entry/field_notes.h"
#include "reports/page_census.h"
#include "reports/page_checklist.h"
#include "reports/page_frame.h"

namespace quillo {

enum ReportKind : int {
  kFieldNoteKind0 = 0,
  kSightingRecords = 1,
  kSelectedRecords = 2,
  kWorldChecklist = 3,
  kNorthAmericaChecklist = 4,
  kInvokedChecklist = 5,
  kSpeciesSeen = 6,
  kSpeciesNotSeen = 7,
  kCensus12Months = 8,
  kCensusYearsByMonth = 9,
  kCensus10Years = 10,
  kCensus12Days = 11,
  kDuplicateRecords = 12,
  kStateChecklist = 13,
  kStateSummary = 14,
  kWorldDetail = 15,
  kWorldSummary = 16,
  kFieldNoteKind = 17,
  kRangeByNation = 18,
  kTripLogKind = 19,
  kCountySummary = 20,
};

// What the user is told when a report is sent to the printer and the
// system has none: one box, with the way to a PDF file, which needs none.
// The run's caller adds nothing after it.
std::string NoPrinterMessage();
void ShowNoPrinter(UiServices& ui);

// What a report window's Print asks before it closes the window (the census
// spreadsheet, the checklist and summary windows, the preview): without a
// printer the user is told so there, and the report stays on screen instead
// of being made again. Unset, Print closes the window.
struct PrinterCheck {
  UiServices* ui = nullptr;
  std::function<bool()> has_printer;
  // False, after the no-printer message, when the window must stay open.
  bool PrintMayClose() const;
};

// The kind's label in the options window (kind 5: the invoked checklist's
// name and " Checklist", cut to 40; kind 20: "County Summary"). A census
// names what it was asked for, `count_asked`: kind 9 the years ("Census 5
// Yrs by Month"), kind 11 the days ("Census 10 Days by Day").
std::string ReportKindLabel(int kind, const std::string& checklist_name, int count_asked = 0);

// What a caller hands over; each kind reads its own part.
struct ReportInput {
  // Kind 1: record numbers of the sighting file, in listing order.
  SightingFile* sightings = nullptr;
  const std::vector<int32_t>* records = nullptr;
  // Kind 1 to a text file: only the field notes (the listing's notes-only switch).
  bool notes_only = false;
  // Kind 17: the note's lines.
  std::vector<std::string> note_lines;
  // Kinds 8-11 ("DIST.TMP"), 12, 13-14 ("SUMTEMP.TXT"), 16, 18, 19, 20:
  // the input file; empty takes the kind's file in the data-set folder.
  std::filesystem::path file;
  CensusInfo census;
  ChecklistInput checklist;
  // Kinds 13 and 14: set when the summary window's Print asked for the
  // print, whose lines are then indented.
  const bool* state_sum_print = nullptr;
};

// A preview opens as the last step of its run: until it shows, the busy
// window stays up and its Cancel stops the opening as it stopped the run.
struct PreviewOpening {
  // Asked between steps of the opening; true once the user stopped it.
  std::function<bool()> Stopped;
  // Called as the preview is about to show, its first page read: the run's
  // busy window goes down.
  std::function<void()> Showing;
};

// The engine's outside world: the printer, the preview window, the file
// dialogs and the viewers. The window layer fills it; tests script it.
struct ReportDevices {
  // Whether a printer is installed.
  std::function<bool()> HasPrinter;
  // A sink that prints on the selected printer with the run's orientation
  // and `copies` copies.
  std::function<std::unique_ptr<PageSink>(const ReportRun& run, int copies)> PrinterSink;
  // Shows the page file in the preview window; true when its Print was pressed.
  std::function<bool(const std::filesystem::path& page_file, const ReportRun& run,
                     const PreviewOpening& opening)>
      ShowPreview;
  // The "Save Print File" dialog; empty when cancelled.
  std::function<std::filesystem::path(const std::filesystem::path& folder)> ChoosePrintFile;
  // A kind's viewer window (destination 0): true when the user chose to print.
  std::function<bool(int kind, const ReportRun& run, const ReportInput& input)> ShowViewer;
  // The text-file writers (destination 2).
  std::function<bool(int kind, const ReportRun& run, const ReportInput& input)> WriteTextFile;
};

// Lines 1..5 of a state summary file: lines 4 and 5 are the column headings.
struct ReportState {
  bool PrintFromPreview = false;
  bool SkipNextActivate = false;
  // The font advice answered No, by report kind: not asked again for that
  // kind while the program runs.
  std::set<int> declined_font_size, declined_fixed_pitch;
  // The notation choice is remembered by the shared choice window.
};

// The page selection text of the options' page set: `preview` follows the
// preview's rules (a defined set left empty prints all pages silently).
std::string PageSetSelection(const PrintOptType& opts, bool preview, UiServices& ui);

// The kind's page body for one run; null for kinds without pages (0, 2, 15).
std::unique_ptr<PageBody> MakePageBody(AppState& state, UiServices& ui, const ReportRun& run,
                                       const ReportInput& input, NoteFile* notes);

// The default input file of a kind in the data-set folder.
std::filesystem::path ReportInputFile(const AppState& state, int kind);

// The run's pages to `sink`; false after a message when the run stopped.
// The user may stop it between pages (Cancel or Esc on the busy window):
// the sink drops what it was given, and `stopped_text` says so. The busy
// window says `what` the run makes (wait_stages.h), with the count of
// records for a listing. A file written under a record (`record`) is told
// failed while the failure's message is up.
inline constexpr char kNothingPrinted[] = "Report stopped - nothing was printed.";
inline constexpr char kNothingShown[] = "Report stopped - nothing is shown.";
bool RunToSink(AppState& state, UiServices& ui, const ReportRun& run, const ReportInput& input,
               const std::string& selection, PageSink& sink, const std::string& what,
               const std::string& stopped_text = kNothingPrinted, StagedWrite* record = nullptr);

// The endings a page document of `type` ("PDF", "RTF" or "HTM") may have,
// the one added first.
std::vector<std::string> PageDocumentEndings(const std::string& type);
// The file a page document of `type` is written to when the user chose
// `chosen` (ReportFileName): "SS" -> "SS.pdf", "Mr. Smith list" ->
// "Mr. Smith list.pdf", "ss.txt" -> "ss.txt.pdf".
std::filesystem::path PageDocumentName(const std::filesystem::path& chosen,
                                       const std::string& type);

// The preview's page file written to `out` as a document: `type` "PDF",
// "RTF" or "HTM". The user may stop it (Cancel or Esc on the busy window),
// and the file is then left as it was; a stop or a failure is told here.
// True once the file is written. With `records_folder` (the program
// folder) the writing is recorded there while it runs (staged_writes.h).
bool WritePreviewDocument(UiServices& ui, const std::string& type,
                          const std::filesystem::path& page_file, const std::filesystem::path& out,
                          const std::filesystem::path& records_folder = {});

// The engine. False when the print-file dialog was cancelled, which the
// caller tells; true otherwise: also when the user cancelled a choice (its
// own message or none) and when there is no printer, which the engine has
// told in full, so the caller adds nothing.
bool PrintReport(AppState& state, UiServices& ui, ReportDevices& devices, int kind,
                 const ReportInput& input, const PrintOptType& options, int32_t count,
                 const std::string& title1, const std::string& title2,
                 ReportState* report_state = nullptr);

}  // namespace quillo
