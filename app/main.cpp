#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/bird_name_form.h"
#include "checklists/windows/checklist_windows.h"
#include "core/app_state.h"
#include "entry/windows/name_form.h"
#include "mainwin/data_set_switch.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/main_window.h"
#include "mainwin/splash_form.h"
#include "platform/program_folder.h"
#include "platform/single_copy.h"
#include "platform/text_gate.h"
#include "platform/window_helpers.h"
#include "platform/window_trace.h"

namespace {

class FirstPaint : public QObject {
 public:
  FirstPaint(QObject* parent, std::function<void()> painted)
      : QObject(parent), painted_(std::move(painted)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, qApp, painted_);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> painted_;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Quillo");
  quillo::InstallFontSubstitutes();
  quillo::KeepDialogsFixedSize();
  quillo::InstallTextGate();
  quillo::TraceWindowsWhenAsked();
  // "--quit-when-shown": end once the species list is on the screen (the
  // start-up benchmark times the whole run).
  const bool quit_when_shown = app.arguments().contains("--quit-when-shown");

  quillo::AppState state;
  state.ProgramFileFolder = app.applicationDirPath().toStdString();
  const quillo::ProgramFolderChoice program_folder =
      quillo::ChooseProgramFolder(state.ProgramFileFolder);
  state.ProgDir = program_folder.folder;
  // The busy window and the shared dialogs exist before any other window.
  quillo::QtUiServices ui;
  if (const std::string problem = quillo::ProgramFolderProblem(program_folder); !problem.empty()) {
    ui.ShowInfo(problem);
    return 1;
  }
  quillo::SingleCopy single_copy(quillo::RunningLockIn(state.ProgDir),
                                 quillo::BringForwardServerName(state.ProgDir));
  switch (single_copy.Begin()) {
    case quillo::SingleCopy::Start::kFirst:
      break;
    case quillo::SingleCopy::Start::kBroughtForward:
      return 0;
    case quillo::SingleCopy::Start::kAnotherRuns:
      ui.ShowInfo("You can't run two copies of Quillo at the same time -- check the task bar.");
      return 0;
  }

  // No display name: the desktop would append it to every window's caption,
  // and the captions already name the program and its version.
  quillo::TSplashForm splash;
  splash.SetRebuildRequest(&state.RebuildOnOpen);
  splash.show();
  app.processEvents();

  quillo::QtNameEntry names(ui);
  quillo::ChecklistServices checklists = quillo::MakeChecklistServices();
  quillo::InstallBirdNameWindow(checklists, ui);
  quillo::InstallChecklistWindows(checklists);
  quillo::TQloMain window(state, ui, checklists, names);
  if (!window.FormCreate([&splash](int percent) { splash.SetProgress(percent); })) return 1;
  ui.FormsReady = true;
  single_copy.OnSecondStart = [&window] {
    window.showNormal();
    window.raise();
    window.activateWindow();
  };
  std::vector<std::string> arguments;
  for (const QString& argument : app.arguments().mid(1))
    arguments.push_back(argument.toStdString());
  window.SetStartRequests(arguments, false);
  window.show();
  window.OpenDataSet();
  splash.close();
  if (quit_when_shown) {
    // After the list's first paint.
    // The run ends as a Quit answered Yes would: the session is saved (so
    // the next measured start is a proper one) and nothing is asked.
    auto* watcher = new FirstPaint(&app, [&state, &ui] {
      quillo::SaveSessionState(state, ui, {});
      state.CloseWithoutQuestions = true;
      qApp->quit();
    });
    window.MasterGrid->viewport()->installEventFilter(watcher);
  }
  // The program waits for the user from here on.
  QTimer::singleShot(0, &app, [] { quillo::TraceWindowEvent("READY"); });
  return app.exec();
}
