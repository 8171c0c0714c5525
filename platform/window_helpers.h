#pragma once
// Small pieces every shared dialog uses.
#include <QKeySequence>
#include <QString>
#include <string>

class QWidget;
class QAbstractButton;
class QFrame;
class QLabel;

namespace quillo {

// A stored text or message (Windows-1252, line breaks as LF CR, the letters
// of paths as core/text/path_text.h marks them) as a window shows it.
QString DisplayText(const std::string& text);
// A stored text (a comment, a name, a key word, a line of a list) as one
// row, label or cell shows it: each control character it holds (a tab, a
// line break, an escape code) as a blank, so it stays on its own row.
QString ShownField(const std::string& stored);
// A caption that comes from elsewhere (a caller's choice, a name) with an
// Alt letter that is not yet in `taken` (upper case), which then holds it:
// the first free initial of its words, else its first free letter. Any "&"
// of its own shows as itself. Without a free letter it gets none.
QString WithFreeLetter(const QString& caption, QString& taken);
// Shows `text` on a one-line label, shortened in the middle to the label's
// width, whole in its tool tip: a long name never widens the window.
void ShowOnOneLine(QLabel* label, const QString& text);
// The box a shared dialog shows its text in.
QFrame* MakeTextPanel(QWidget* parent);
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
// A window under a modal window that is not its own takes no keys.
bool BlockedByModal(const QWidget* window);
// Whether `window` may be made active now: it is shown, the window system
// has not been told to hide it, and neither it nor a window it belongs to
// is being destroyed (a dialog closed by its caller deletes its children
// one by one, and each child's closing reaches the program's filters).
bool StillUp(const QWidget* window);
// Whether `window` or a window it belongs to is in its destructor.
bool BeingDestroyed(const QWidget* window);
// The control of `window` that takes the keys whenever the window gets them
// back (the main list, a listing's rows).
void SetMainControl(QWidget* window, QWidget* control);
// The control SetMainControl gave `window`; null when none.
QWidget* MainControl(const QWidget* window);
// Puts `window` in front of the program's other windows, makes it the one
// that takes the keys and gives the focus to its main control (without one,
// to the control that had it last, else to its first control). Does nothing
// to a window that is not StillUp, nor while the user has gone to another
// program's window (KeysWithAnotherProgram).
void BringToFront(QWidget* window);

// A message or question is about to open: the keys typed so far are
// dropped (DropKeysTypedSoFar), and it stands over the window in front
// (WindowInFront), whatever window the window system has made active
// meanwhile.
void OpenAsMessage(QWidget* dialog);
// A window the user asked for that opens without an owner stands over the
// window in front in the same way; the keys typed ahead of it are its own.
void StandOverFront(QWidget* dialog);
// Until `main_window` is gone: whenever a window or question of the program
// closes and no other opens in its place, the window beneath comes in front
// and takes the keys (the window that had them before it, else its owner,
// else the modal window still open, else `main_window`).
// The window system's own choice may be none at all, or a window behind.
void HandKeysBackOnClose(QWidget* main_window);
// The same at once, for a window the program has just hidden in the middle
// of its work (the busy window): the window beneath comes in front and
// takes the keys before anything else runs. Returns it, or null (none, or
// no HandKeysBackOnClose in force).
QWidget* HandKeysBackNow(QWidget* closed);
// A button whose caption has no letter of its own (a glyph, or a caption
// whose every letter another control holds) is worked from the keyboard by
// `key`, which its window carries out itself (a key of its list, a menu
// item's short cut, a short cut of the window). Recorded on the button, so
// that the keyboard checks and the guide's key table can find it, and named
// in its hint. Set the hint first.
void GiveKey(QAbstractButton* button, const QKeySequence& key);
// The key given to `button`; empty when none was.
QKeySequence GivenKey(const QAbstractButton* button);
// Draws a window just shown before work that lets no events run for a
// while: waits (a moment at most) for the window system to put the window
// up, since what is drawn before then is lost, then paints it whole. No
// input gets through meanwhile.
void PaintNow(QWidget* window);
// Puts the mouse pointer on the middle of a button, so Enter and a click both
// land on the answer the window offers first (not while the user is in
// another program's window). Call it just before exec().
void PointAt(QAbstractButton* button);

}  // namespace quillo
