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
// The settings and the windows name Windows fonts ("Arial", "MS Sans Serif",
// "System", "Courier New"). Each one this desktop lacks is mapped to its
// general sans-serif font (its fixed-width font for the typewriter faces),
// so nothing falls back to a serif face. Call once, after the application.
void InstallFontSubstitutes();
// Dialogs keep the size they are shown at. A window the user may resize gets
// a resize handle from the desktop along its bottom edge; the program's
// dialogs are fixed, so none is drawn. A dialog laid out by its layout
// follows its content; one given a size keeps that size. A dialog that may
// be resized sets the property "sizeable"; the main window is no dialog.
// Installs an application-wide filter; call once, after the application.
void KeepDialogsFixedSize();
// What the filter does for one dialog (tests call it directly).
void FixDialogSize(QWidget* dialog);
// Puts the mouse pointer on the middle of a button, so Enter and a click both
// land on the answer the window offers first. Call it just before exec().
void PointAt(QAbstractButton* button);

}  // namespace quillo
