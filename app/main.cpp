#include <QApplication>

#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Quillo");
  // The busy window and the shared dialogs exist before any other window.
  quillo::QtUiServices ui;
  quillo::TMainForm window;
  ui.FormsReady = true;
  window.show();
  return app.exec();
}
