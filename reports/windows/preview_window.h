#pragma once
#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>

#include "reports/page_file.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillo {

class PageView;
class UiServices;

// "Print Preview": the pages of the page file, turned, zoomed, printed or
// written to PDF, RTF or HTML. Only the page on screen is read from the
// file, by the file's index of pages, so a report of any length opens and
// turns at once.
class TReportForm : public QDialog {
  Q_OBJECT
 public:
  // `stopped`, when given, is asked while the page file's index is read; a
  // true answer leaves the window not Opened(), with no message.
  TReportForm(UiServices& ui, const std::filesystem::path& page_file, QWidget* parent = nullptr,
              const std::function<bool()>& stopped = {});
  ~TReportForm() override;

  // False (after a message) when the page file cannot be read.
  bool Opened() const { return opened_; }
  bool PrintChosen() const { return print_chosen_; }
  int CurrentPage() const;
  int PageCount() const;
  void GoToPage(int page);

  void ZoomOutClick();
  void ZoomInClick();
  void PageWideClick();
  void GoToClick();
  void FirstClick() { GoToPage(1); }
  void LastClick() { GoToPage(PageCount()); }
  void PageUpClick() { GoToPage(CurrentPage() - 1); }
  void PageDownClick() { GoToPage(CurrentPage() + 1); }
  void PrintClick();
  void ConvertClick(const char* kind);

  PageView* PreviewBox;
  QLineEdit* PageEdit;
  QLabel* PageLabel;
  QPushButton* ZoomOutBtn;
  QPushButton* ZoomInBtn;
  QPushButton* PageWideBtn;
  QPushButton* GoToBtn;
  QPushButton* FirstBtn;
  QPushButton* LastBtn;
  QPushButton* PgUpBtn;
  QPushButton* PgDnBtn;
  QPushButton* PrintBtn;
  QPushButton* PdfBtn;
  QPushButton* RtfBtn;
  QPushButton* HtmBtn;
  QPushButton* QuitBtn;

  // The file the PDF, RTF and HTM buttons write: asks for a name (empty when
  // cancelled). Opening the result goes through OpenLocal.
  std::function<std::filesystem::path(const std::string& filter, const std::string& suffix)>
      ChooseFile;
  std::function<bool(const std::filesystem::path&)> OpenLocal;
  // The folder Save Report As opens in (the page file's when empty); the
  // folder of a name chosen there becomes it.
  std::filesystem::path SaveFolder;
  // The program folder, where writing a document is recorded while it runs,
  // so that the next start removes what a kill left of it.
  std::filesystem::path RecordsFolder;
  // Print asks this first: without a printer it says so and the preview
  // stays open, its PDF button at hand. Unset, Print always closes.
  std::function<bool()> HasPrinter;

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowPageNumber();
  // What the page label says with `page` shown: it and the page count.
  QString PageLabelText(int page) const;
  // The page field's room for every page number of the report, and the
  // label's for its longest text.
  void FitPageFields();

  UiServices& ui_;
  std::filesystem::path page_file_;
  PageFileReader reader_;
  bool opened_ = false;
  bool print_chosen_ = false;
  int current_ = 0;  // the page shown, from 1; 0 for none
};

}  // namespace quillo
