#pragma once
// What is typed into the name field of a file or folder window is what the
// window takes. Qt's own file window stands in a typist's way in five
// places, mended here for every file window of the program at once:
//
// - Enter. The window selects in its list, as each key comes, the file or
//   folder the field names so far, and lets a row selected there win over
//   the field's text when Enter comes: a folder row makes it open that
//   folder and empty the field instead of choosing. It reads the folders of
//   a long path one by one, and the row of a folder typed on past before its
//   folder was read becomes selected only once it is read: after the next
//   key, so no key takes it away again. Typed at a typist's pace, a path to
//   a file left its own folder selected beside the file, and Enter lost it.
//
// - Dead keys. While the list of names the field offers as one types is up,
//   that list has the keys and hands them to the field; but asked by the
//   keyboard's input method whether it takes text, it says no. A dead key
//   (´ then e on a German keyboard, ^ then e on a French one) then reaches
//   it as a bare key, which types nothing, and the letter after it comes
//   without its accent: "été" came out "eté", another file's name.
//
// - A folder typed where a file is wanted, and Enter. The window opens that
//   folder and empties the field, but leaves the list of names up, empty, as
//   a white strip over "Files of type" that takes the next Esc; and a save
//   window's Save stays greyed with nothing to say why.
//
// - The list of names. A name picked there is put into the field relative
//   to the folder the window shows, so picking that folder itself (typed as
//   `.../home/SA`, then Down on "SAMPLE" while the window shows SAMPLE), or
//   a folder whose name merely begins with its name, emptied the field or
//   left a stub; what was typed next went to the top of the disk. Tab there
//   moved on to "Files of type", and the rest typed went nowhere.
//
// - A path that is not taken. The window named only the file's name in its
//   "File not found", so a file taken from the wrong folder looked like one
//   missing from the folder shown; and a folder window said nothing at all
//   when a file was typed into it.

#include <QString>

class QFileDialog;
class QLineEdit;
class QObject;

namespace quillo {

// Installs, once, a filter over the whole program that mends the five:
// - Enter in the name field of a file window (or in its list of names)
//   leaves selected only the file or folder the field names before the
//   window takes it; a field that is empty, or names several files, is
//   left as Qt reads it.
// - The list of names a field offers answers the input method as its field
//   does and hands it what it composes, so a dead key composes there as in
//   any field.
// - When Enter has opened a folder and left the field empty, the list of
//   names goes; a save window puts back the name it offered when it opened
//   (Save is usable again), and a field left empty says what it wants.
// - A name picked in the list of names (Down, Up, a click) shows in the
//   field as `PickedPathText` writes it.
// - Tab in the list of names completes what is typed and the keys stay in
//   the field: the row picked there, else as far as the names offered all
//   agree.
// - Enter on a path the window would not take says why, naming the path
//   whole (`WhyNotTaken`), and the window stays up with the path as typed.
void WatchFileWindows();

// The text the name field shows for the row `picked` (a full path) picked
// in its list of names, while the window shows `shown_folder` and `typed`
// is what was typed: a path typed from the top of the disk (or from `~`)
// stays one, and so does every path outside the folder shown; a name in
// the folder shown stays a name there.
QString PickedPathText(const QString& picked, const QString& shown_folder, const QString& typed);

// Tab in the list of names of `dialog`'s field: what the field is to hold
// (what it holds, when nothing completes it), and whether the list goes.
struct TabCompletion {
  QString text;
  bool list_goes = false;
};
TabCompletion CompleteAtTab(const QFileDialog* dialog);

// Why Enter in `dialog` would not take the path its field names, naming
// that path whole; empty when it would be taken (or Qt reads it alone:
// nothing typed, "..").
QString WhyNotTaken(const QFileDialog* dialog);

// What the filter does at Enter for one file window (tests call it
// directly): every row of its list that the name field does not name is no
// longer selected.
void LeaveSelectedWhatIsTyped(QFileDialog* dialog);

// The field whose list of names (its completion pop-up) `list` is; null
// when it is none.
QLineEdit* FieldOfNameList(const QObject* list);

// What an empty name field of a window that wants a file says.
inline constexpr char kNameFieldHint[] = "Type a file name, or choose one above";

}  // namespace quillo
