/*
 * Builds the up/down control: two focusless, auto-repeating arrow buttons stacked without margins
 * or spacing in a 17-pixel column, each click forwarded as one clicked signal, true for up and
 * false for down.
 */
#include "entry/windows/up_down_button.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace quillo {

UpDownButton::UpDownButton(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  setFocusPolicy(Qt::NoFocus);
  auto make = [this](Qt::ArrowType arrow, const char* object_name) {
    auto* button = new QToolButton(this);
    button->setObjectName(object_name);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    // While held down, a button emits clicked again and again.
    button->setAutoRepeat(true);
    button->setFixedSize(17, 11);
    return button;
  };
  up_ = make(Qt::UpArrow, "up");
  down_ = make(Qt::DownArrow, "down");
  connect(up_, &QToolButton::clicked, this, [this] { emit clicked(true); });
  connect(down_, &QToolButton::clicked, this, [this] { emit clicked(false); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(up_);
  layout->addWidget(down_);
  setFixedWidth(17);
}

}  // namespace quillo
