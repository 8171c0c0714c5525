// archiver: backs a data-set folder up into a .QLZ archive.
#include <QApplication>

#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/guide_help.h"
#include "platform/single_copy.h"
#include "platform/text_gate.h"
#include "platform/typed_ahead_keys.h"
#include "platform/window_helpers.h"
#include "platform/window_trace.h"
#include "tools/backup/backup_tool_support.h"
#include "tools/backup/zipper_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Quillo Backup Archiver");
  quillo::InstallTextGate();
  quillo::TraceWindowsWhenAsked();
  // Keys typed on as windows open and close reach the window meant, and a
  // question takes only keys typed once it is up, as in quillo.
  quillo::KeepKeysTypedAhead();
  quillo::QtUiServices ui;
  ui.FormsReady = true;
  quillo::SingleCopy copy(quillo::ToolLockFile("archiver"));
  if (copy.Begin() != quillo::SingleCopy::Start::kFirst) {
    ui.ShowInfo("Quillo Backup Archiver is already running -- check the task bar.");
    return 0;
  }
  std::string argument = argc > 1 ? argv[1] : "";
  const auto program_folder =
      quillo::ToolProgramFolder(QCoreApplication::applicationDirPath().toStdString());
  // F1 reaches the guide from the first message on, which the window may
  // show as it is made.
  quillo::InstallContextHelp(quillo::GuideOpenerFor(program_folder, ui));
  // Files a program killed while writing left behind go before any new work.
  quillo::SayCutWrites(ui, program_folder);
  quillo::TZipper window(ui, program_folder, argument);
  quillo::HandKeysBackOnClose(&window);
  window.show();
  return app.exec();
}
