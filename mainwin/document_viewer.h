#pragma once
// The program's own reader for the user guide and the documents of a
// folder, used when the desktop has no program to open them: a plain X
// session or a server has none for HTML or text.
#include <QDialog>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class QTextBrowser;
class QTextDocument;

namespace quillo {

class TDocumentViewer : public QDialog {
  Q_OBJECT
 public:
  explicit TDocumentViewer(QWidget* parent = nullptr);

  // An HTML, Markdown, text or settings (.ini) file this window can show.
  static bool CanRead(const std::filesystem::path& file);
  // The documents of `folder` it can show, by name; none when it is no folder.
  static std::vector<std::filesystem::path> ReadableDocuments(const std::filesystem::path& folder);
  // A file it can read, or a folder holding at least one.
  static bool CanShow(const std::filesystem::path& path);

  // Shows a file, or the list of a folder's documents; false when CanShow is.
  // `anchor` names a place in the file to start at (a chapter of the guide).
  bool ShowDocument(const std::filesystem::path& path, const QString& anchor = {});
  // Follows a link: a document it can read opens here, any other file goes
  // to `OpenElsewhere` (the desktop).
  void FollowLink(const QUrl& url);
  std::function<bool(const std::filesystem::path&)> OpenElsewhere;

  // Pictures wider than the page shown are drawn narrower, to its width,
  // as a browser draws them; they come back to their size when there is
  // room again.
  void FitPictures();

  // The reader over `window`: the one already open there, else a new one
  // that goes when it is closed. Over a modal window a reader of its own is
  // the only one the user can reach.
  static TDocumentViewer* Over(QWidget* window);

  // Find (Ctrl+F): the bar under the page, its first match from where the
  // page is read. FindNext (Enter, F3) and FindPrevious (Shift+Enter,
  // Shift+F3) go on from the match shown, round the end of the document.
  void ShowFindBar();
  bool FindNext();
  bool FindPrevious();

  // Print: the document as shown, on the printer chosen in the print dialog;
  // without a printer it says so and offers the PDF instead.
  void PrintBtnClick();
  // Save as PDF: the document as a PDF file, under the name asked for.
  void PdfBtnClick();
  // Writes the document as a PDF file; false with `error` naming the file.
  // An existing file of that name is replaced only by a complete one.
  bool WritePdf(const std::filesystem::path& file, std::string* error);
  // A copy of the document for pages `page_width` pixels (at 96 per inch)
  // wide, its pictures no wider than that.
  std::unique_ptr<QTextDocument> PrintableDocument(qreal page_width) const;

  // The dialogs, which tests answer in their place: the printer (false when
  // cancelled), the PDF file's name (empty when cancelled), a notice.
  std::function<bool()> HasPrinter;
  std::function<bool(QPrinter&)> AskPrinter;
  std::function<QString(const QString& suggested)> AskPdfFile;
  std::function<void(const QString&)> Tell;

  QTextBrowser* Browser;
  QPushButton* BackBtn;
  QPushButton* ForwardBtn;
  QPushButton* HomeBtn;
  QPushButton* FindBtn;
  QPushButton* PrintBtn;
  QPushButton* PdfBtn;
  QPushButton* CloseBtn;
  QWidget* FindBar;
  QLineEdit* FindEdit;
  QPushButton* FindNextBtn;
  QPushButton* FindPrevBtn;
  QLabel* FindStatus;

 private:
  bool Find(bool backward, bool from_match_start);
  bool FindAgain(bool backward);
  void HideFindBar();
  // Lays the document out on `device`'s pages and draws it there.
  void PrintOn(QPagedPaintDevice& device);
  void ShowFolder(const std::filesystem::path& folder);
  void ShowTitle();
  // Scrolls to the anchor the page was opened at, until the user moves the
  // page: the layout settles only later (the window shown and sized, its
  // pictures fitted), and a place scrolled to before would then be another.
  void KeepAnchor();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Within the screen's free area, its frame included: a title bar above
  // the top of the screen could not be taken to move the window.
  void KeepOnScreen();
  QString held_anchor_;  // empty once the user has moved the page
  QUrl home_;
  QString folder_page_;    // the list of a folder's documents, shown as home
  int fitted_width_ = -1;  // the page width the pictures were last fitted to
};

}  // namespace quillo
