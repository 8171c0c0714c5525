#pragma once
// The shared dialogs are reused for every text they show; each opening sizes
// the window to the text it shows this time, and never beyond its screen.
#include <QSize>

class QDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QMessageBox;
class QScrollArea;
class QWidget;

namespace quillo {

// Fixes `dialog` at the size its content needs now, never below `smallest`:
// as wide as its layout asks, and as high as its word-wrapped texts need at
// that width. An earlier, shorter text or a font changed since the last
// opening leaves nothing behind.
void FitToContent(QDialog* dialog, QSize smallest);

// A window's text in a frameless area of its own (made by MakeTextArea),
// whose height FitToContent decides: the text's whole height while the
// window fits on its screen; a text taller than that (a list of files,
// places, names) is cut to what leaves the window and its buttons on the
// screen, and scrolls.
QScrollArea* MakeTextArea(QWidget* parent, QLabel* label);

// The framed text of the message and question windows: the centred,
// word-wrapped plain-text label "MessageLabel", at least `least` in size, in
// its text area on a panel.
struct FramedText {
  QFrame* panel;
  QLabel* label;
  QScrollArea* area;
};
FramedText MakeFramedText(QWidget* parent, QSize least);
void FitToContent(QDialog* dialog, QSize smallest, QScrollArea* text_area);

// The system's message box, which grows with its text past the screen's
// edge: a text too tall for the screen goes into a scrolling area that
// leaves the box and its buttons on the screen. Called before it is shown.
void KeepOnScreen(QMessageBox* box);

// Page Up, Page Down, Ctrl+Home and Ctrl+End scroll the text area, for a
// window whose buttons hold the keys; true when the key was one of them.
bool ScrollTextByKey(QScrollArea* text_area, const QKeyEvent* event);

}  // namespace quillo
