#include "mainwin/main_window.h"

namespace quillo {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainForm");
  setWindowTitle("Quillo 6.00G");
  resize(1024, 768);
}

}  // namespace quillo
