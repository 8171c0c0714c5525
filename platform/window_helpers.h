#pragma once
// Small pieces every shared dialog uses.
#include <QString>
#include <string>

class QWidget;
class QAbstractButton;

namespace quillo {

// A stored text (Windows-1252, line breaks as LF CR) as a window shows it.
QString DisplayText(const std::string& text);
// The fallback font of dialogs on screens that are not at 96 dots per inch.
void ApplyLargeFont(QWidget* window);
// Puts the mouse pointer on the middle of a button, so Enter and a click both
// land on the answer the window offers first. Call it just before exec().
void PointAt(QAbstractButton* button);

}  // namespace quillo
