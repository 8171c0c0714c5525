#pragma once
// The report engine's windows and devices: the print options window kept
// for the life of the program, the printer, the preview, and the print
// calls of the listing window, the field-note editor, the trip log and the
// duplicate check.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/print_options.h"
#include "reports/report_output.h"
#include "reports/report_text_files.h"

class QFileDialog;

class QPainter;
class QPrinter;
class QWidget;

namespace quillo {

class TPrintOptForm;

// The printer as a page sink: the selected (or default) printer, the run's
// orientation and copies, the document title.
class PrinterPageSink : public PageSink {
 public:
  PrinterPageSink(const std::string& printer_name, int copies, const std::string& title);
  ~PrinterPageSink() override;
  bool Begin(double width, double height, std::string& error) override;
  bool Page(const PageImage& page, std::string& error) override;
  bool Finish(std::string& error) override;
  void Abandon() override;

 private:
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  bool first_ = true;
};

// The save dialog of a report text file, set up as `setup` says.
std::unique_ptr<QFileDialog> MakeTextFileDialog(QWidget* parent, const TextFileDialogSetup& setup);

class ReportOutputWindows {
 public:
  ReportOutputWindows(AppState& state, UiServices& ui, QWidget* parent);
  ~ReportOutputWindows();

  PrintOptionsState& OptionsState() { return options_; }
  TPrintOptForm& Form();

  // GetPrintOptions: the options window for `kind`; a census names the
  // years (kind 9) or days (kind 11) it was asked for, `count_asked`.
  bool GetPrintOptions(int kind, PrintOptType& options, int count_asked = 0);
  // PrintReport with this program's devices.
  bool Print(int kind, const ReportInput& input, const PrintOptType& options, int32_t count,
             const std::string& title1, const std::string& title2);

  // The print options of a newly opened data set into the window's controls
  // (its built-in defaults when the data set has no preference file).
  void ApplyPrintPrefs(bool loaded);

  // The listing window's Print button: the options, then the listing of
  // `records` (record numbers of `sightings`) to the chosen destination.
  // `title2` "QTY" prints quantities; `notes_only` makes a text file of the
  // field notes alone. False when the run was cancelled after the options
  // (the window tells that); cancelled options answer true, as nothing
  // happens then and there is nothing to tell.
  bool PrintListing(SightingFile& sightings, const std::vector<int32_t>& records,
                    const std::string& title1, const std::string& title2, bool notes_only = false);
  // The trip log's Print: "TRIPLOG" of the data set under the sort text.
  bool PrintTripLog(const std::string& sort_text);
  // The duplicate check's print of its list.
  bool PrintTextFile(const std::filesystem::path& file, const std::string& title);
  // The field-note editor: options first, then the note's lines.
  bool GetNoteOptions(int kind);
  bool PrintNote(const std::vector<std::string>& lines);

  // Where the preview's Save Report As and the print file's dialog open:
  // the folder a report was last saved in while the program runs, while it
  // is there; `otherwise` (the data set's folder) before that.
  std::filesystem::path ReportFolder(const std::filesystem::path& otherwise) const;
  void RememberReportFolder(const std::filesystem::path& folder);

  ReportDevices devices;
  ReportState report_state;
  std::function<bool(const std::filesystem::path&)> OpenLocal;
  // The text file's save dialog; tests put a scripted one here.
  ChooseTextFileName ChooseTextFile;

 private:
  AppState& state_;
  UiServices& ui_;
  QWidget* parent_;
  PrintOptionsState options_;
  std::unique_ptr<TPrintOptForm> form_;
  PrintOptType note_options_;
  // Empty: reports go to the data set's folder.
  std::filesystem::path report_folder_;
};

}  // namespace quillo
