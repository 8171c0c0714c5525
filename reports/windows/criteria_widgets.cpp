/*
 * Builds the named controls for the criteria dialogs: each helper sets the object name and
 * tooltip, and MakePanel also restyles a button as a sunken value panel.
 */
#include "reports/windows/criteria_widgets.h"

#include <QPushButton>
#include <QRadioButton>

namespace quillo {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  return button;
}

QPushButton* MakePanel(QWidget* parent, const char* name, const char* hint, int min_width) {
  auto* panel = MakeButton(parent, name, "", hint);
  // A panel never takes the focus, so Tab passes over it to the buttons and only a mouse click
  // works it.
  panel->setFocusPolicy(Qt::NoFocus);
  panel->setStyleSheet(
      "QPushButton { text-align: left; padding: 2px 6px; border: 1px solid palette(mid);"
      " border-top-color: palette(dark); border-left-color: palette(dark);"
      " background: palette(base); }"
      "QPushButton:disabled { background: palette(window); }");
  panel->setMinimumWidth(min_width);
  return panel;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption, const char* hint) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(name);
  radio->setToolTip(hint);
  return radio;
}

}  // namespace quillo
