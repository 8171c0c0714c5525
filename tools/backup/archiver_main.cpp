// archiver: backs a data-set folder up into a .QLZ archive.
#include <QApplication>

#include "mainwin/dialogs/qt_ui_services.h"
#include "tools/backup/backup_tool_support.h"
#include "tools/backup/zipper_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Quillo Backup Archiver");
  quillo::QtUiServices ui;
  ui.FormsReady = true;
  quillo::SingleCopy copy("archiver");
  if (!copy.Acquired()) {
    ui.ShowInfo("Quillo Backup Archiver is already running -- check the task bar.");
    return 0;
  }
  std::string argument = argc > 1 ? argv[1] : "";
  quillo::TZipper window(
      ui, quillo::ToolProgramFolder(QCoreApplication::applicationDirPath().toStdString()),
      argument);
  window.show();
  return app.exec();
}
