#pragma once
// The user guide opened at a chapter: what F1 and the Help buttons show, in
// the program's own reader. The desktop's browser would be given the file
// without the chapter, so the reader shows it, with its find and print.
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "core/ui/ui_services.h"
#include "platform/context_help.h"

class QWidget;

namespace quillo {

class TDocumentViewer;

// The guide as a web page in the program folder ("QUILLO6.html", whatever
// its case); empty when there is none.
std::filesystem::path GuideFile(const std::filesystem::path& prog_dir);

// What is said when the program folder has no guide: the file it lacks and
// how it gets one.
std::string GuideMissingText(const std::filesystem::path& prog_dir);

// Shows `guide` at `anchor` in `reader`, in front and with the keys.
void ShowGuideIn(TDocumentViewer* reader, const std::filesystem::path& guide,
                 const QString& anchor);

// F1 for archiver, restorer and lifton: the guide of `prog_dir` at the
// window's chapter in a reader over the window, or the message that it is
// missing; other files its links name go to `open_elsewhere`.
GuideOpener GuideOpenerFor(std::filesystem::path prog_dir, UiServices& ui,
                           std::function<bool(const std::filesystem::path&)> open_elsewhere = {});

}  // namespace quillo
