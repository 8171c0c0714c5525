/*
 * Finds the user guide in the program folder and shows it at a chapter anchor in the program's own
 * document reader. GuideFile's lookup, the missing-guide message and ShowGuideIn are combined by
 * GuideOpenerFor into one callable, which is handed over for F1.
 */
#include "mainwin/guide_help.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QWidget>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/text/path_text.h"
#include "mainwin/document_viewer.h"
#include "platform/window_trace.h"

namespace quillo {

namespace fs = std::filesystem;

fs::path GuideFile(const fs::path& prog_dir) {
  if (prog_dir.empty()) return {};
  // .html is tried before .htm, so when both exist the .html file is the one shown.
  for (const char* extension : {".html", ".htm"}) {
    if (auto found =
            FindFileNoCase(prog_dir, std::string(file_names::kHelpDocumentStem) + extension))
      return *found;
  }
  return {};
}

std::string GuideMissingText(const fs::path& prog_dir) {
  return "The user guide " +
         PathText(prog_dir / (std::string(file_names::kHelpDocumentStem) + ".html")) +
         " is not in the program folder.\n\rThe program folder builder installs it: ./run.sh adds "
         "it to a program folder that lacks it.";
}

void ShowGuideIn(TDocumentViewer* reader, const fs::path& guide, const QString& anchor) {
  TraceWindowEvent("GUIDE", anchor);
  reader->ShowDocument(guide, anchor);
  reader->show();
  reader->raise();
  reader->activateWindow();
}

// The opener keeps `ui` by reference, so the UiServices must outlive it. With no `open_elsewhere`
// given, files the guide links to go to the desktop.
GuideOpener GuideOpenerFor(fs::path prog_dir, UiServices& ui,
                           std::function<bool(const fs::path&)> open_elsewhere) {
  if (!open_elsewhere) {
    open_elsewhere = [](const fs::path& file) {
      // Handed to the desktop as a file address: no command line is made.
      return QDesktopServices::openUrl(QUrl::fromLocalFile(PathQString(file)));
    };
  }
  return
      [prog_dir = std::move(prog_dir), &ui, open_elsewhere](QWidget* over, const QString& anchor) {
        // The guide is looked up again on every call, so a guide added or removed while the
        // program runs is noticed at the next F1.
        const fs::path guide = GuideFile(prog_dir);
        if (guide.empty()) {
          ui.ShowInfo(GuideMissingText(prog_dir));
          return;
        }
        TDocumentViewer* reader = TDocumentViewer::Over(over);
        reader->OpenElsewhere = open_elsewhere;
        ShowGuideIn(reader, guide, anchor);
      };
}

}  // namespace quillo
