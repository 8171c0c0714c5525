// restorer: restores a data set from a .QLZ backup archive.
//
//   restorer DATASETDIR [--report FILE RUN]
//
// Quillo, which starts it on its open data set, asks with --report for the
// report of every folder restored into (exchange/restorer_report.h).
//
// QUILLO_RESTORER_SCRIPT=<file> has the window operated from that file
// (restorer_script.h); the end-to-end test that starts the restorer from
// quillo's menu uses it.
#include <QApplication>
#include <cstdlib>
#include <iostream>

#include "core/text/path_text.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/guide_help.h"
#include "platform/single_copy.h"
#include "platform/text_gate.h"
#include "platform/typed_ahead_keys.h"
#include "platform/window_helpers.h"
#include "platform/window_trace.h"
#include "tools/backup/backup_tool_support.h"
#include "tools/backup/restorer_script.h"
#include "tools/backup/unzipper_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Quillo Restorer");
  quillo::InstallTextGate();
  quillo::TraceWindowsWhenAsked();
  // Keys typed on as windows open and close reach the window meant, and a
  // question takes only keys typed once it is up, as in quillo.
  quillo::KeepKeysTypedAhead();
  quillo::RestorerScript script;
  const char* script_file = std::getenv(quillo::kRestorerScriptVariable);
  const bool scripted = script_file && *script_file;
  if (scripted) {
    std::string error;
    if (!quillo::ReadRestorerScript(script_file, script, error)) {
      std::cerr << quillo::MessageUtf8(error) << "\n";
      return 2;
    }
  }
  quillo::QtUiServices window_ui;
  quillo::ScriptedDialogs script_ui(script);
  quillo::UiServices& ui = scripted ? static_cast<quillo::UiServices&>(script_ui) : window_ui;
  ui.FormsReady = true;
  quillo::SingleCopy copy(quillo::ToolLockFile("restorer"));
  if (copy.Begin() != quillo::SingleCopy::Start::kFirst) {
    ui.ShowInfo("The Quillo restorer is already running -- check the task bar.");
    // The running copy may be restoring into the caller's data set.
    return quillo::RestorerExitCode(quillo::RestorerEnd::kUnknown);
  }
  std::string argument = argc > 1 ? argv[1] : "";
  const auto program_folder =
      quillo::ToolProgramFolder(QCoreApplication::applicationDirPath().toStdString());
  // F1 reaches the guide from the first message on, which the window may
  // show as it is made.
  quillo::InstallContextHelp(quillo::GuideOpenerFor(program_folder, ui));
  // Files a program killed while writing left behind go before any new work.
  quillo::SayCutWrites(ui, program_folder);
  quillo::TUnZipper window(ui, program_folder, argument);
  if (window.Refused()) {
    if (scripted) script_ui.Log("result", "refused");
    // Nothing was changed in the folder: quillo goes on with it.
    return quillo::RestorerExitCode(quillo::RestorerEnd::kNothingRestored);
  }
  if (argc > 4 && std::string(argv[2]) == quillo::kReportArgument && *argv[3] && *argv[4])
    window.Logic().AskForReport({argv[3], argv[4]});
  if (scripted) quillo::DriveRestorerWindow(window, script, script_ui);
  quillo::HandKeysBackOnClose(&window);
  window.show();
  app.exec();
  // Tells quillo, which waits for this program, whether its data set changed.
  return quillo::RestorerExitCode(window.Logic().EndForStartFolder());
}
