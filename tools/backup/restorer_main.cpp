// restorer: restores a data set from a .QLZ backup archive.
#include <QApplication>

#include "mainwin/dialogs/qt_ui_services.h"
#include "tools/backup/backup_tool_support.h"
#include "tools/backup/unzipper_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Quillo Restorer");
  quillo::QtUiServices ui;
  ui.FormsReady = true;
  quillo::SingleCopy copy("restorer");
  if (!copy.Acquired()) {
    ui.ShowInfo("The Quillo restorer is already running -- check the task bar.");
    return 0;
  }
  std::string argument = argc > 1 ? argv[1] : "";
  quillo::TUnZipper window(
      ui, quillo::ToolProgramFolder(QCoreApplication::applicationDirPath().toStdString()),
      argument);
  window.show();
  return app.exec();
}
