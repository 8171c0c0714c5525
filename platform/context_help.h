#pragma once
// Help on the window in front. F1 in any window of the programs, and the
// Help button of a window that has one, open the user guide at the chapter
// about that window. Which chapter that is, is kept in one table below, by
// window class; a window that serves several purposes (the listing window
// showing the Journal) names its own for the time being.
#include <QString>
#include <functional>
#include <map>
#include <string>

class QWidget;

namespace quillo {

// The guide's anchor that opens it at its contents: the chapter of a window
// that belongs to none.
inline constexpr char kGuideContents[] = "contents";

// Opens the guide at `anchor`, usable over `over` (the window F1 was pressed
// in, which may be modal). Each program installs its own.
using GuideOpener = std::function<void(QWidget* over, const QString& anchor)>;

// The anchor of the guide each window class is about, by class name (without
// namespace). An empty anchor: the window shows what another window asked
// (a message, a name, the busy window), and the window beneath decides.
const std::map<std::string, std::string>& GuideChapterTable();

// The anchor of the guide about each command of the main window, by the name
// of its menu item or key: the messages and questions of the command belong
// to it. A command not listed is about the main list.
const std::map<std::string, std::string>& GuideCommandTable();

// The window's own chapter for now (empty: back to its class's).
void SetGuideChapter(QWidget* window, const QString& anchor);

// The work under way that messages and questions belong to, as the program's
// shared dialogs are told it (UiServices' GuideWorkScope): Begin for each
// that begins, End when the innermost ends.
void BeginGuideWork(const QString& anchor);
void EndGuideWork();

// The anchor F1 opens for `window`: its own, else its class's. A window of
// none (a message, a question, a name asked for) belongs to the window
// beneath it (the window it was opened over, else the one the user worked in
// last), unless work began after that window was shown: then to the work's
// chapter. The contents when neither has one.
QString GuideChapterOf(const QWidget* window);

// A window opened to pick a value for the window in front (the dates of a
// trip or of a listing's range, the key word of a trip or of criteria) is
// about that window's work: F1 in `picker` opens the chapter of the dialog
// in front as it opens (else of the window in front) rather than its
// class's. Nothing changes when that window has no chapter.
void FollowAskingWindow(QWidget* picker);

// From now on F1 opens the guide through `opener` (until replaced; an empty
// opener leaves F1 alone). Installs an application-wide filter once.
void InstallContextHelp(GuideOpener opener);

// What F1 does for `from`: false when no opener is installed.
bool ShowContextHelp(QWidget* from);

}  // namespace quillo
