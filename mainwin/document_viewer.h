#pragma once
// The program's own reader for the user guide and the documents of a
// folder, used when the desktop has no program to open them: a plain X
// session or a server has none for HTML or text.
#include <QDialog>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <vector>

class QPushButton;
class QTextBrowser;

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

  QTextBrowser* Browser;
  QPushButton* BackBtn;
  QPushButton* HomeBtn;
  QPushButton* CloseBtn;

 private:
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
