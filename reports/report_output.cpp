/*
 * Turns a settled report run into its output: the viewer, a text file, a preview, the printer or a
 * PDF print file. PrintReport builds a ReportRun from the kind, options and titles, refuses
 * destinations the kind cannot use, and asks the checklist notations and font advice. It then
 * hands a sink to RunToSink. RunToSink makes the kind's PageBody with MakePageBody and runs it
 * page by page under a stoppable busy window. A ReportState, passed in or local to one call,
 * carries the declined advice and the preview-print flag, and holds SkipNextActivate true only
 * while a run is under way.
 */
#include "reports/report_output.h"

#include <optional>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/staged_writes.h"
#include "core/text/path_text.h"
#include "core/ui/wait_meter_pass.h"
#include "core/ui/wait_stages.h"
#include "core/ui/wait_stop.h"
#include "core/ui/wait_work.h"
#include "reports/page_documents.h"
#include "reports/page_file.h"
#include "reports/page_listing.h"
#include "reports/page_painter.h"
#include "reports/page_summaries.h"
#include "reports/page_texts.h"
#include "reports/report_file_names.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// Indexed by kind, 0 to 20, which is the range ReportKindLabel checks before indexing. The invoked
// checklist's entry is empty because its label is built from the checklist's name before this
// table is read.
const char* const kKindLabels[] = {
    "Field Note",
    "Sighting Records",
    "Selected Records",
    "World Checklist",
    "North America Checklist",
    "",
    "Species Seen",
    "Species Not Seen",
    "Census 12 Months by Month",
    "Census X Yrs by Month",
    "Census 10 yrs by Year",
    "Census 12 Days by Day",
    "Duplicate Records",
    "State Checklist",
    "State Summary",
    "World Detail",
    "World Summary",
    "Field Note",
    "Range By Nation",
    "Trip Log",
    "County Summary",
};

// What the viewer destination answers for kinds that have no viewer.
std::string ViewerRefusal(int kind) {
  // An empty answer lets the viewer go ahead. The listing, the field note and the range list are
  // refused because they are already on screen; duplicates and the trip log are refused because
  // they have no viewer.
  switch (kind) {
    case kSightingRecords:
      return "Records are already listed to screen";
    case kFieldNoteKind:
      return "Note is already shown on screen";
    case kRangeByNation:
      return "Range already listed to screen";
    case kDuplicateRecords:
      return "Duplicate recs can go only to Printer, or Preview";
    case kTripLogKind:
      return "Trip Log can go only to Printer, or Preview";
    default:
      return "";
  }
}

// Only duplicates and the trip log are refused; every other kind goes on to the text-file writer.
std::string TextFileRefusal(int kind) {
  if (kind == kDuplicateRecords) return "Duplicate recs can go only to Printer, or Preview";
  if (kind == kTripLogKind) return "Trip Log can go only to Printer, or Preview";
  return "";
}

// Asks `question` unless the user declined it for this kind before; a No is
// remembered, so every run of the kind does not ask it again.
bool AskAdvice(UiServices& ui, std::set<int>& declined, int kind, const std::string& question) {
  // The set is kept per kind, so a No given for one census kind still lets the question be asked
  // for another.
  if (declined.count(kind)) return false;
  if (ui.Confirm(question)) return true;
  declined.insert(kind);
  return false;
}

// The census and state-summary kinds print best small and fixed.
void AdviseFont(ReportRun& run, UiServices& ui, ReportState& rs) {
  // Census kinds 8 to 11 are covered. A size of 10 asks the question, and a Yes sets 9; a size of
  // 9 or less is never asked about.
  if (run.kind >= kCensus12Months && run.kind <= kCensus12Days && run.opts.font_size > 9) {
    if (AskAdvice(ui, rs.declined_font_size, run.kind,
                  "Recommend font size 9 pts or smaller\n\rShould I change the font to 9 points "
                  "now?"))
      run.opts.font_size = 9;
  }
  // The fixed-pitch and size questions use separate declined sets, so declining one still lets the
  // other be asked on later runs.
  if (run.kind == kStateChecklist || run.kind == kStateSummary) {
    // The columns line up only in a fixed-pitch face, whatever its name.
    if (!IsFixedPitchFont(run.opts.font_name) &&
        AskAdvice(ui, rs.declined_fixed_pitch, run.kind,
                  "This report requires a fixed-pitch font.\n\rMay I change the font to Courier "
                  "New now?"))
      run.opts.font_name = "Courier New";
    if (run.opts.font_size > 9 &&
        AskAdvice(ui, rs.declined_font_size, run.kind,
                  "Recommend font size 9 pts or smaller\n\rMay I change the font to 9 points "
                  "now?"))
      run.opts.font_size = 9;
  }
}

// The notation choice of the checklist kinds; false when cancelled.
bool AskNotation(AppState& state, UiServices& ui, ReportRun& run, bool viewer) {
  // The endemic choice is offered only when range data is loaded, and then only for the invoked
  // checklist or the viewer. Otherwise an empty label is passed, and endemic markers stay off
  // whatever the second check says.
  const bool endemic_box = state.RangeDataLoaded && (run.kind == kInvokedChecklist || viewer);
  const int choice =
      ui.ShowChoice("Checklist Notations", "[  ][  ] Checkmark Boxes", "______ Checkmark Boxes",
                    viewer ? "No Checkmark Boxes" : "No Checkmark Boxes (or Palm file)",
                    viewer ? "Use ' and '' Sighted Markers" : " Use ' and '' Sighted Markers",
                    endemic_box ? " Use Endemic Markers (if applicable)" : "");
  // 0 is a cancel. Choice 3 means no boxes, choice 2 means underlined boxes, and any other choice
  // gives the first box style. Area markers need both the sighted markers and the invoked
  // checklist.
  if (choice == 0) return false;
  run.check_boxes = choice != 3;
  run.underline_boxes = run.check_boxes && choice == 2;
  run.sighted_markers = ui.ChoiceCheck1();
  run.area_markers = run.sighted_markers && run.kind == kInvokedChecklist;
  run.endemic_markers = endemic_box && ui.ChoiceCheck2();
  return true;
}

}  // namespace

std::string NoPrinterMessage() {
  return "No printer is set up on this system, so Quillo cannot print this report.\n\r\n\rTo "
         "print, add a printer in the desktop's printer settings.\n\rTo keep the report "
         "without a printer, make a PDF file: choose Print Preview in the print options\n\rand "
         "press the preview's PDF button.";
}

void ShowNoPrinter(UiServices& ui) {
  ui.ShowInfo(NoPrinterMessage());
}

// True when no printer test is installed or a printer exists; otherwise the user is told, and
// false keeps the window open.
bool PrinterCheck::PrintMayClose() const {
  if (!has_printer || has_printer()) return true;
  if (ui) ShowNoPrinter(*ui);
  return false;
}

// Examples: an invoked checklist named "Texas" gives "Texas Checklist", cut to 40 characters. Kind
// 9 with 1 asked gives "Census 1 Yr by Month", and with 10 gives "Census 10 Yrs by Month". Counts
// outside 1..99 (years) or 1..12 (days) fall back to the table's fixed label.
std::string ReportKindLabel(int kind, const std::string& checklist_name, int count_asked) {
  if (kind == kInvokedChecklist) {
    std::string label = checklist_name + " Checklist";
    return label.size() > 40 ? label.substr(0, 40) : label;
  }
  const std::string count = std::to_string(count_asked);
  if (kind == kCensusYearsByMonth && count_asked >= 1 && count_asked <= 99)
    return "Census " + count + (count_asked == 1 ? " Yr" : " Yrs") + " by Month";
  if (kind == kCensus12Days && count_asked >= 1 && count_asked <= 12)
    return "Census " + count + (count_asked == 1 ? " Day" : " Days") + " by Day";
  if (kind < 0 || kind > 20) return "";
  return kKindLabels[kind];
}

// Kinds without an intermediate file answer empty. FindFileNoCase lets an existing file of any
// letter case be read; otherwise the path is built with the name as written here.
fs::path ReportInputFile(const AppState& state, int kind) {
  const char* name = nullptr;
  switch (kind) {
    case kCensus12Months:
    case kCensusYearsByMonth:
    case kCensus10Years:
    case kCensus12Days:
      name = "DIST.TMP";
      break;
    case kDuplicateRecords:
      name = file_names::kDuplicateList;
      break;
    case kStateChecklist:
    case kStateSummary:
      name = "SUMTEMP.TXT";
      break;
    case kWorldSummary:
      name = "WORLDSUM.TMP";
      break;
    case kRangeByNation:
      name = "NATLIST.TXT";
      break;
    case kTripLogKind:
      name = file_names::kTripLogText;
      break;
    case kCountySummary:
      name = "COUNTY.TMP";
      break;
    default:
      return {};
  }
  if (auto found = FindFileNoCase(state.DataDir, name)) return *found;
  return state.DataDir / name;
}

// The empty string stands for all pages. Missing defined pages in a preview return "a" with no
// message, while a print tells the user and prints everything. An invalid list always falls back
// to all pages.
std::string PageSetSelection(const PrintOptType& opts, bool preview, UiServices& ui) {
  switch (opts.page_set) {
    case 1:
      return "o";
    case 2:
      return "e";
    case 3:
      if (opts.defined_pages.empty()) {
        if (preview) return "a";
        ui.ShowInfo("Defined pages selected, but not entered -- all pages reported.");
        return "";
      }
      if (!ValidPageList(opts.defined_pages)) {
        ui.ShowInfo("Invalid defined pages -- all pages will be printed");
        return "";
      }
      return opts.defined_pages;
    default:
      return "";
  }
}

// The input's own file, when given, overrides the kind's default file. A listing without its
// sighting or record source yields null, and RunToSink reports that as having no pages. A null
// state_sum_print counts as false.
std::unique_ptr<PageBody> MakePageBody(AppState& state, UiServices&, const ReportRun& run,
                                       const ReportInput& input, NoteFile* notes) {
  const fs::path file = input.file.empty() ? ReportInputFile(state, run.kind) : input.file;
  switch (run.kind) {
    case kSightingRecords:
      if (!input.sightings || !input.records) return nullptr;
      return std::make_unique<ListingPages>(state, run, *input.sightings, *input.records, notes,
                                            run.list_quantities);
    case kWorldChecklist:
    case kNorthAmericaChecklist:
    case kInvokedChecklist:
    case kSpeciesSeen:
    case kSpeciesNotSeen:
      return std::make_unique<ChecklistPages>(state, run, input.checklist);
    case kCensus12Months:
    case kCensusYearsByMonth:
    case kCensus10Years:
    case kCensus12Days:
      return std::make_unique<CensusPages>(state, run, file, input.census);
    case kDuplicateRecords:
      return std::make_unique<TextFilePages>(file, false);
    case kTripLogKind:
      return std::make_unique<TextFilePages>(file, true);
    case kStateChecklist:
    case kStateSummary:
      return std::make_unique<StateSummaryPages>(file, run.count == 9999,
                                                 input.state_sum_print && *input.state_sum_print);
    case kWorldSummary:
      return std::make_unique<WorldSummaryPages>(file);
    case kCountySummary:
      return std::make_unique<CountySummaryPages>(file);
    case kFieldNoteKind:
      return std::make_unique<NoteLinesPages>(input.note_lines);
    case kRangeByNation:
      return std::make_unique<NationListPages>(run, file);
    default:
      return nullptr;
  }
}

// Answers true only when the body ran to its end. Every path shows its own message, so callers
// need not tell the user again.
bool RunToSink(AppState& state, UiServices& ui, const ReportRun& run, const ReportInput& input,
               const std::string& selection, PageSink& sink, const std::string& what,
               const std::string& stopped_text, StagedWrite* record) {
  // A listing with notes reads them from the note file around the run; the
  // sighting file is opened for the run when the caller has not.
  std::unique_ptr<NoteFile> notes;
  // A note file that fails to open is dropped, and the listing runs without notes instead of
  // failing.
  if (run.kind == kSightingRecords && run.opts.field_notes) {
    notes = std::make_unique<NoteFile>(ui, state.DataDir);
    if (!notes->OpenNoteFile()) notes.reset();
  }
  bool opened_here = false;
  // The sighting file is closed at the end only when this call opened it, so a caller's open file
  // stays open.
  if (run.kind == kSightingRecords && input.sightings && !input.sightings->IsOpen()) {
    if (!input.sightings->OpenSF()) {
      FailureTelling told(record);
      ui.ShowMess("The sighting file could not be opened; nothing was printed.");
      return false;
    }
    opened_here = true;
  }
  std::unique_ptr<PageBody> body = MakePageBody(state, ui, run, input, notes.get());
  bool ok = false;
  if (body) {
    RunOutcome outcome;
    {
      // The user may stop the run between pages (Cancel or Esc on the busy
      // window): the sink drops what it was given.
      StoppableWork work(ui, what);
      // A meter over the records for a body that counts them (a listing):
      // the user sees how far a long report is, and may stop it anywhere.
      std::optional<WaitMeterPass> meter;
      // Only bodies that report a record total get a meter; the others rely on the busy window's
      // Cancel alone.
      if (body->Total() > 0) meter.emplace(ui, body->Total(), what, "record", "records");
      // Called between pages: it moves the meter to the records done so far, and its true answer
      // stops the run.
      outcome = RunReport(run, *body, PageSelection(selection), sink, [&] {
        if (meter) meter->Step(body->Done());
        return work.Stopped();
      });
      // The count ends where the run did: every record, for a run made whole.
      if (meter && outcome.ok) meter->Step(body->Done());
    }
    ok = outcome.ok;
    // The staged-write record is passed only on failure; a good run passes null.
    FailureTelling told(ok ? nullptr : record);
    // A stop shows the caller's own stopped text instead of the run's error.
    if (outcome.stopped)
      ui.ShowMess(stopped_text);
    else if (!ok)
      ui.ShowMess(outcome.error);
  } else {
    ui.ShowMess("This report has no pages to print.");
  }
  // The sighting file and the note file are both closed on every path that got past opening the
  // sighting file.
  if (opened_here) input.sightings->CloseSF();
  if (notes) notes->CloseNoteFile();
  return ok;
}

// HTML accepts both endings, and ".htm" is the one added: "trip" becomes "trip.htm", while
// "trip.html" is kept as it is.
std::vector<std::string> PageDocumentEndings(const std::string& type) {
  if (type == "PDF") return {".pdf"};
  if (type == "RTF") return {".rtf"};
  return {".htm", ".html"};
}

fs::path PageDocumentName(const fs::path& chosen, const std::string& type) {
  return ReportFileName(chosen, PageDocumentEndings(type));
}

// Converts the preview's page file to the chosen document type, written through a staging path
// under a StagedWrite record. The block destroys the busy window and the record before any message
// is shown afterwards.
bool WritePreviewDocument(UiServices& ui, const std::string& type, const fs::path& page_file,
                          const fs::path& out, const fs::path& records_folder) {
  std::string error;
  bool stopped = false;
  bool written = false;
  std::string removed;  // what cut works left under the file's name
  {
    StagedWrite record(records_folder, StagedWork::kReportFile, StagingProgram::kQuillo, out,
                       {out});
    // A long report takes a while to write out.
    const char* what = type == "PDF"   ? wait_stages::kWritePdfFile
                       : type == "RTF" ? wait_stages::kWriteRtfFile
                                       : wait_stages::kWriteHtmlFile;
    StoppableWork work(ui, what);
    // Counted in the report's pages. The RTF and HTML documents read every
    // page once for the fonts their head names before they write it: the two
    // passes share one meter, each counting the pages from the first.
    const std::string looking = std::string(what) + ": reading the pages";
    std::optional<WaitWork> passes;
    // RTF and HTML make two passes, a page read and then the write, weighted 1 to 3 in one busy
    // window; the PDF path has no stage list.
    if (type != "PDF")
      passes.emplace(ui, what, std::vector<WaitWorkStage>{{looking, 1}, {what, 3}});
    std::optional<WaitMeterPass> meter;
    bool meter_looking = false;
    int pages = 0;
    // A new meter starts whenever the pass changes, after the old one is stepped to that pass's
    // last total. The stop is checked only when the meter's Step answers true, and a false return
    // tells the writer to stop.
    const DocumentProgress progress = [&](bool looking_pass, int done, int total) {
      if (!meter || meter_looking != looking_pass) {
        // The pass that ends is counted whole before the next one starts.
        if (meter) meter->Step(pages);
        meter.reset();
        meter.emplace(ui, total, looking_pass ? looking : std::string(what), "page", "pages");
        meter_looking = looking_pass;
      }
      pages = total;
      if (meter->Step(done) && work.Stopped()) stopped = true;
      return !stopped;
    };
    const fs::path staging = record.StagingFor(out);
    // The PDF writer reports a single pass, so its progress always counts as the writing pass.
    written = type == "PDF"
                  ? PageFileToPdf(page_file, out, error,
                                  [&](int done, int total) { return progress(false, done, total); },
                                  staging)
              : type == "RTF" ? PageFileToRtf(page_file, out, error, progress, staging)
                              : PageFileToHtml(page_file, out, error, progress, staging);
    // The count ends on every page, for a file written whole.
    if (meter && written) meter->Step(pages);
    // Stages are finished only for a file written whole; a failed or stopped write leaves them as
    // they are.
    if (passes && written) passes->Finish();
    removed = RemovedStagingText(record.Removed());
  }
  if (!removed.empty()) ui.ShowInfo(removed);
  // A stop is told before a failure, so a stopped write never shows the make-failed error.
  if (stopped) {
    ui.ShowMess("Report stopped - " + PathText(out) + " was not written.");
    return false;
  }
  if (!written) {
    ui.ShowInfo((type == "PDF"   ? "Make PDF failed. "
                 : type == "RTF" ? "Make RTF failed. "
                                 : "Make HTML failed. ") +
                error);
    return false;
  }
  return true;
}

// Returns false only when the print-file hook is missing or the file choice is cancelled. Every
// other path, including refusals, failures and cancels, returns true after telling the user.
// Without a ReportState, declined advice is forgotten when the call ends.
bool PrintReport(AppState& state, UiServices& ui, ReportDevices& devices, int kind,
                 const ReportInput& input, const PrintOptType& options, int32_t count,
                 const std::string& title1, const std::string& title2, ReportState* report_state) {
  ReportState local_state;
  ReportState& rs = report_state ? *report_state : local_state;
  ReportRun run;
  run.kind = kind;
  run.opts = options;
  ClampPrintOpts(run.opts);
  // Field notes belong to the listing only, and are turned off for every other kind whatever the
  // options say.
  if (kind != kSightingRecords) run.opts.field_notes = false;
  run.title1 = title1;
  run.title2 = title2;
  // For a listing, a second title of "QTY" turns on quantities and is cleared, so it never prints
  // as a title.
  run.list_quantities = kind == kSightingRecords && title2 == "QTY";
  if (run.list_quantities) run.title2.clear();
  run.count = count;
  MakeTodayRec(run.work_date);
  run.data_set_name = state.DataSetName;
  const int destination = run.opts.destination;

  if (destination == kToViewer) {
    const std::string refusal = ViewerRefusal(kind);
    if (!refusal.empty()) {
      ui.ShowMess(refusal);
      return true;
    }
    if (!devices.ShowViewer) {
      ui.ShowMess("This report has no viewer window yet; choose Print Preview or Printer.");
      return true;
    }
    // A false answer from the viewer means nothing is to be printed. The notations are asked only
    // for kinds 3 to 5, and only after the viewer returns.
    if (!devices.ShowViewer(kind, run, input)) return true;
    if (kind >= kWorldChecklist && kind <= kInvokedChecklist && !AskNotation(state, ui, run, true))
      return true;
    // A print chosen in a viewer goes to the printer, all pages.
    if (!devices.HasPrinter || !devices.HasPrinter()) {
      ShowNoPrinter(ui);
      return true;
    }
    AdviseFont(run, ui, rs);
    auto sink = devices.PrinterSink(run, run.opts.copies);
    // The flag is true only while this print runs, and is reset straight after.
    rs.SkipNextActivate = true;
    // The empty selection prints all pages, as the comment above says.
    RunToSink(state, ui, run, input, "", *sink, wait_stages::kPrintReport, kNothingPrinted);
    rs.SkipNextActivate = false;
    return true;
  }

  if (destination == kToTextFile) {
    const std::string refusal = TextFileRefusal(kind);
    if (!refusal.empty()) {
      ui.ShowMess(refusal);
      return true;
    }
    if (!devices.WriteTextFile) {
      ui.ShowMess("Text files of reports are not available yet.");
      return true;
    }
    // Checklist kinds 3 to 5 ask their notations before the writer runs; the writer's own result
    // is not checked.
    if (kind >= kWorldChecklist && kind <= kInvokedChecklist && !AskNotation(state, ui, run, false))
      return true;
    devices.WriteTextFile(kind, run, input);
    return true;
  }

  // Preview, printer and print file all ask the notations before any font advice or file choice.
  if (kind >= kWorldChecklist && kind <= kInvokedChecklist && !AskNotation(state, ui, run, false))
    return true;

  if (destination == kToPreview) {
    AdviseFont(run, ui, rs);
    const fs::path page_file = FileInFolder(state.DataDir, file_names::kReportPageFile);
    // Passing true makes a missing defined-pages list give "a" without a message.
    const std::string selection = PageSetSelection(run.opts, true, ui);
    rs.SkipNextActivate = true;
    rs.PrintFromPreview = false;
    ui.WaitOn(wait_stages::kMakePreview);
    {
      // One work from the first page made to the preview on screen: the
      // preview's opening reads the whole page file's index, and the busy
      // window keeps its Cancel until it is done.
      std::optional<StoppableWork> work(std::in_place, ui, wait_stages::kMakePreview);
      // The pages go to a page file in the data folder, which the preview opens and a print from
      // the preview sends on.
      PageFileSink sink(page_file);
      const bool made = RunToSink(state, ui, run, input, selection, sink, wait_stages::kMakePreview,
                                  kNothingShown);
      if (made && devices.ShowPreview) {
        PreviewOpening opening;
        opening.Stopped = [&] { return work && work->Stopped(); };
        // Once the preview is on screen, the busy window and its Cancel are closed, so a stop can
        // only happen while the preview is opening.
        opening.Showing = [&] {
          work.reset();
          ui.WaitOff();
        };
        rs.PrintFromPreview = devices.ShowPreview(page_file, run, opening);
        // A stop while opening removes the page file, tells the user, and cancels any print the
        // preview asked for.
        if (work && work->WasStopped()) {
          work.reset();
          ui.WaitOff();
          std::error_code ignored;
          fs::remove(page_file, ignored);
          ui.ShowMess(kNothingShown);
          rs.PrintFromPreview = false;
        }
      }
    }
    // Closes a busy window still shown when the run failed or no preview hook was installed.
    if (ui.BusyShown()) ui.WaitOff();
    rs.SkipNextActivate = false;
    ui.ProcessPendingEvents();
    if (rs.PrintFromPreview) {
      // The printer is checked only after the preview closes, so a missing printer is reported
      // then, and the page file is not sent.
      if (!devices.HasPrinter || !devices.HasPrinter()) {
        ShowNoPrinter(ui);
        rs.PrintFromPreview = false;
        return true;
      }
      rs.SkipNextActivate = true;
      ui.WaitOn(wait_stages::kPrintPreviewed);
      // The pages as previewed, the page set already applied, and the copies asked.
      auto printer = devices.PrinterSink(run, run.opts.copies);
      std::string error;
      // The page file already holds the selected pages, so no page set is applied again here.
      if (!SendPageFile(page_file, *printer, error)) ui.ShowMess(error);
      ui.WaitOff();
      rs.SkipNextActivate = false;
      rs.PrintFromPreview = false;
    }
    return true;
  }

  // The printer, or a PDF print file.
  std::unique_ptr<PageSink> sink;
  std::string stopped_text = kNothingPrinted;
  // A print file is made under a staging name, which a kill leaves behind:
  // the next start removes it by this record.
  std::optional<StagedWrite> record;
  // Here the file is chosen before the font advice; a cancelled choice returns false, with no
  // staging record made.
  if (destination == kToPrintFile) {
    if (!devices.ChoosePrintFile) return false;
    const fs::path out = ChooseReportFile(
        ui, [&] { return devices.ChoosePrintFile(state.DataDir); }, PageDocumentEndings("PDF"));
    if (out.empty()) return false;
    stopped_text = "Report stopped - " + PathText(out) + " was not written.";
    // The record lives in the program folder, not the data folder, and takes the output name, so a
    // later start can remove a staging file a kill leaves behind.
    record.emplace(state.ProgDir, StagedWork::kReportFile, StagingProgram::kQuillo, out,
                   std::vector<fs::path>{out});
    sink = std::make_unique<PdfPageSink>(
        out, kind == kSightingRecords ? "Quillo Listing" : "Quillo Report",
        record->StagingFor(out));
  } else {
    // Each of the two printer hooks and a present printer must be there, or the user is told and
    // the run ends with true.
    if (!devices.HasPrinter || !devices.HasPrinter() || !devices.PrinterSink) {
      ShowNoPrinter(ui);
      return true;
    }
    sink = devices.PrinterSink(run, run.opts.copies);
  }
  AdviseFont(run, ui, rs);
  const std::string selection = PageSetSelection(run.opts, false, ui);
  const char* what =
      destination == kToPrintFile ? wait_stages::kWritePdfFile : wait_stages::kPrintReport;
  rs.SkipNextActivate = true;
  ui.WaitOn(what);
  RunToSink(state, ui, run, input, selection, *sink, what, stopped_text,
            record ? &*record : nullptr);
  ui.WaitOff();
  // Whatever the staged write removed is reported only after the busy window is closed.
  if (record) {
    const std::string removed = RemovedStagingText(record->Removed());
    if (!removed.empty()) ui.ShowInfo(removed);
  }
  rs.SkipNextActivate = false;
  ui.ProcessPendingEvents();
  return true;
}

}  // namespace quillo
