/*
 * Connects the report engine to Qt. PrinterPageSink draws each page image onto a QPrinter.
 * ReportOutputWindows fills the engine's devices with closures for the text-file save dialog, the
 * printer check, the printer sink, the preview window and the print-file dialog. Each print call
 * first asks the options window, which Form builds once on first use. It then hands a ReportInput
 * to PrintReport along with these devices and the shared report_state. The folder a report was
 * last saved in is kept in report_folder_ and offered to later dialogs while that folder still
 * exists.
 */
#include "reports/windows/report_output_windows.h"

#include <QFileDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/io/file_names.h"
#include "core/text/path_text.h"
#include "platform/after_work.h"
#include "reports/page_painter.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/print_options_form.h"

namespace quillo {

namespace fs = std::filesystem;

PrinterPageSink::PrinterPageSink(const std::string& printer_name, int copies,
                                 const std::string& title) {
  // High resolution, so PaintPage, given printer_->resolution(), draws at the device's own
  // resolution.
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // An empty name leaves QPrinter on the system's default printer.
  if (!printer_name.empty()) printer_->setPrinterName(QString::fromStdString(printer_name));
  // Copies outside 1 to 99 are pulled in: 0 prints one copy, 150 prints 99.
  printer_->setCopyCount(std::clamp(copies, 1, 99));
  printer_->setDocName(QString::fromStdString(title));
  // Full page puts the painter's origin at the paper's corner rather than the printable area's, so
  // page images are placed against the whole sheet.
  printer_->setFullPage(true);
}

PrinterPageSink::~PrinterPageSink() {
  // A sink destroyed while it still holds a painter, that is between a successful Begin and
  // Finish, cancels the job instead of leaving it open.
  if (painter_) Abandon();
}

bool PrinterPageSink::Begin(double width, double height, std::string& error) {
  // Orientation follows the page shape: 800 wide by 600 high is landscape, while a square page
  // stays portrait.
  const bool landscape = width > height;
  printer_->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(printer_.get())) {
    // The painter that failed to begin is dropped, so Finish reports failure and Abandon and the
    // destructor do nothing.
    painter_.reset();
    error = "The printer " + printer_->printerName().toStdString() + " could not be started.";
    return false;
  }
  // Reset so the first Page of this run draws on the sheet that begin opened, without calling
  // newPage.
  first_ = true;
  return true;
}

bool PrinterPageSink::Page(const PageImage& page, std::string& error) {
  // Needs a successful Begin, because painter_ is dereferenced below. Each page after the first
  // asks for a fresh sheet, and a refused newPage ends the run with an error.
  if (!first_ && !printer_->newPage()) {
    error = "The printer stopped.";
    return false;
  }
  first_ = false;
  PaintPage(*painter_, page, printer_->resolution());
  return true;
}

bool PrinterPageSink::Finish(std::string& error) {
  // With no painter (Begin failed or was never called) the run counts as failed; otherwise end()
  // closes the job and tells whether that worked.
  const bool ended = painter_ && painter_->end();
  // Dropped either way, so the destructor will not abort a finished job.
  painter_.reset();
  if (!ended) error = "The printer stopped.";
  return ended;
}

void PrinterPageSink::Abandon() {
  if (painter_) {
    // The job is cancelled before the painter is closed; with no painter there is no job to
    // cancel.
    printer_->abort();
    painter_->end();
  }
  painter_.reset();
}

std::unique_ptr<QFileDialog> MakeTextFileDialog(QWidget* parent, const TextFileDialogSetup& setup) {
  // "Label|*.EXT" becomes "Label (*.EXT *.ext)": names match whatever their case.
  QString filter = QString::fromStdString(setup.filter);
  // Only the first bar splits the filter. For example, "Text Files|*.TXT" gives "Text Files (*.TXT
  // *.txt)", and a filter without a bar is passed on unchanged.
  const qsizetype bar = filter.indexOf('|');
  if (bar >= 0) {
    const QString pattern = filter.mid(bar + 1);
    filter = filter.left(bar) + " (" + pattern + " " + pattern.toLower() + ")";
  }
  auto dialog = std::make_unique<QFileDialog>(parent, QString::fromStdString(setup.title),
                                              PathQString(setup.folder), filter);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // Qt's own dialog is used rather than the platform's, and the resize below applies to it.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->resize(800, 500);
  return dialog;
}

ReportOutputWindows::ReportOutputWindows(AppState& state, UiServices& ui, QWidget* parent)
    : state_(state), ui_(ui), parent_(parent) {
  options_.text_files_available = true;
  // Returns the chosen path, or an empty string when the dialog is cancelled or nothing is
  // selected. WriteTextFile copies ChooseTextFile at each call, so a replacement set later still
  // takes effect.
  ChooseTextFile = [this](const TextFileDialogSetup& setup) -> std::string {
    auto dialog = MakeTextFileDialog(parent_, setup);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().front().toStdString();
  };
  devices.WriteTextFile = [this](int, const ReportRun& run, const ReportInput& input) {
    TextFileDevices text;
    text.choose = ChooseTextFile;
    text.edit_zlist = state_.ShowZListWindow;
    // A checklist run is titled with the checklist's name; every other kind uses its label.
    text.area_title = run.kind == kInvokedChecklist ? state_.CLName : ReportKindLabel(run.kind, "");
    return WriteReportTextFile(state_, ui_, text, run, input);
  };
  // Asked afresh at each call, so a printer added while the program runs is found.
  devices.HasPrinter = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
  devices.PrinterSink = [this](const ReportRun& run, int copies) -> std::unique_ptr<PageSink> {
    // Uses the printer picked in the options window once that window exists; otherwise the empty
    // name keeps the default. Listings and other reports get different job titles.
    return std::make_unique<PrinterPageSink>(
        form_ ? form_->selected_printer : std::string(), copies,
        run.kind == kSightingRecords ? "Quillo Listing" : "Quillo Report");
  };
  devices.ShowPreview = [this](const fs::path& page_file, const ReportRun&,
                               const PreviewOpening& opening) {
    TReportForm preview(ui_, page_file, parent_, opening.Stopped);
    // A page file the preview cannot open shows nothing and answers false, as no print was chosen.
    if (!preview.Opened()) return false;
    preview.OpenLocal = OpenLocal;
    preview.RecordsFolder = state_.ProgDir;
    preview.HasPrinter = devices.HasPrinter;
    preview.SaveFolder = ReportFolder(state_.DataDir);
    // Its first page is read: the window comes up at once.
    if (opening.Showing) opening.Showing();
    ExecAfterWork(&preview);
    // Once the preview returns, the folder its Save Report As used becomes the start for later
    // report dialogs.
    RememberReportFolder(preview.SaveFolder);
    return preview.PrintChosen();
  };
  devices.ChoosePrintFile = [this](const fs::path& folder) -> fs::path {
    QFileDialog dialog(parent_, "Save Print File", PathQString(ReportFolder(folder)),
                       "Print Files (*.pdf)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets .pdf.
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const fs::path chosen = PathFromQString(dialog.selectedFiles().front());
    RememberReportFolder(chosen.parent_path());
    return chosen;
  };
}

ReportOutputWindows::~ReportOutputWindows() = default;

fs::path ReportOutputWindows::ReportFolder(const fs::path& otherwise) const {
  // A folder removed since, or on a stick taken out, is not offered.
  std::error_code error;
  // The error_code form does not throw; an error counts as the folder not being there.
  if (!report_folder_.empty() && fs::is_directory(report_folder_, error)) return report_folder_;
  return otherwise;
}

void ReportOutputWindows::RememberReportFolder(const fs::path& folder) {
  // A report saved in the data set's own folder is followed by the next in
  // the folder of the data set open then, whichever that is.
  std::error_code error;
  // With the error_code form, a path that cannot be compared (for example one that no longer
  // exists) counts as not equivalent, so it is remembered.
  if (folder.empty() || fs::equivalent(folder, state_.DataDir, error))
    report_folder_.clear();
  else
    report_folder_ = folder;
}

TPrintOptForm& ReportOutputWindows::Form() {
  // Built on first use and then kept, so the choices made in it last from one report to the next.
  if (!form_) {
    form_ = std::make_unique<TPrintOptForm>(ui_, options_, parent_);
    // Asked when Printer is pressed: the devices of the moment (tests set theirs).
    form_->CheckPrinterWith({&ui_, [this] { return devices.HasPrinter && devices.HasPrinter(); }});
  }
  return *form_;
}

void ReportOutputWindows::ApplyPrintPrefs(bool loaded) {
  PrintPrefControls controls;
  if (loaded) ControlsFromPrintPrefs(state_.PrintOpts, controls);
  // Copies are carried over from the current controls. A newly opened data set changes everything
  // else, and with loaded false the other controls fall back to PrintPrefControls' defaults.
  controls.copies = options_.controls.copies;
  options_.controls = controls;
  // A window already built is redrawn; otherwise it reads options_ when Form builds it.
  if (form_) form_->ShowControls();
}

bool ReportOutputWindows::GetPrintOptions(int kind, PrintOptType& options, int count_asked) {
  return Form().GetPrintOptions(kind, state_.CLName, options, count_asked);
}

bool ReportOutputWindows::Print(int kind, const ReportInput& input, const PrintOptType& options,
                                int32_t count, const std::string& title1,
                                const std::string& title2) {
  return PrintReport(state_, ui_, devices, kind, input, options, count, title1, title2,
                     &report_state);
}

bool ReportOutputWindows::PrintListing(SightingFile& sightings, const std::vector<int32_t>& records,
                                       const std::string& title1, const std::string& title2,
                                       bool notes_only) {
  PrintOptType options;
  // Cancelled options answer true here. The record count passed on is records.size().
  if (!GetPrintOptions(kSightingRecords, options)) return true;
  ReportInput input;
  input.sightings = &sightings;
  input.records = &records;
  input.notes_only = notes_only;
  return Print(kSightingRecords, input, options, static_cast<int32_t>(records.size()), title1,
               title2);
}

bool ReportOutputWindows::PrintTripLog(const std::string& sort_text) {
  PrintOptType options;
  // Unlike PrintListing, cancelled options answer false here.
  if (!GetPrintOptions(kTripLogKind, options)) return false;
  ReportInput input;
  input.file = state_.DataDir / file_names::kTripLogText;
  return Print(kTripLogKind, input, options, 0, "TRIP LOG", sort_text);
}

bool ReportOutputWindows::PrintTextFile(const fs::path& file, const std::string& title) {
  PrintOptType options;
  if (!GetPrintOptions(kDuplicateRecords, options)) return false;
  ReportInput input;
  input.file = file;
  return Print(kDuplicateRecords, input, options, 0, title, "");
}

bool ReportOutputWindows::GetNoteOptions(int kind) {
  // The chosen options stay in note_options_ for PrintNote, so this must come before PrintNote.
  return GetPrintOptions(kind, note_options_);
}

bool ReportOutputWindows::PrintNote(const std::vector<std::string>& lines) {
  ReportInput input;
  input.note_lines = lines;
  // The count passed on is the number of note lines.
  return Print(kFieldNoteKind, input, note_options_, static_cast<int32_t>(lines.size()), "", "");
}

}  // namespace quillo
