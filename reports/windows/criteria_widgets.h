#pragma once
// The controls the listing and report criteria dialogs are built from.
class QPushButton;
class QRadioButton;
class QWidget;

namespace quillo {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint);
// A value panel: sunken, its text on the left; a click on it does what its
// button does.
QPushButton* MakePanel(QWidget* parent, const char* name, const char* hint, int min_width);
QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption, const char* hint);

}  // namespace quillo
