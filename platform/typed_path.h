#pragma once
// A path typed into the name field of a file or folder window is the one
// Enter chooses. Qt's file window selects in its list, as each key comes,
// the file or folder the field names so far, and lets a row selected there
// win over the field's text when Enter comes: a folder row makes it open
// that folder and empty the field instead of choosing. It reads the folders
// of a long path one by one, and the row of a folder typed on past before
// its folder was read becomes selected only once it is read: after the next
// key, so no key takes it away again. Typed at a typist's pace, a path to a
// file leaves its own folder selected beside the file, and Enter lost it.

class QFileDialog;

namespace quillo {

// Installs, once, a filter over the whole program: Enter in the name field
// of a file window (or in the list of names it offers as one types) leaves
// selected only the file or folder the field names before the window takes
// it; a field that is empty, or names several files, is left as Qt reads it.
void ChooseTypedPathOnEnter();

// What the filter does for one file window (tests call it directly): every
// row of its list that the name field does not name is no longer selected.
void LeaveSelectedWhatIsTyped(QFileDialog* dialog);

}  // namespace quillo
