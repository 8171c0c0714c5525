#include <QApplication>

#include "mainwin/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  quillo::TMainForm window;
  window.show();
  return app.exec();
}
