#pragma once
// Letters typed into lists. Every list, table, tree and drop-down of the
// programs finds its rows by the letters typed into it: Qt's own views and
// drop-downs jump to the first row that begins with them, and some windows
// read the letters themselves (the places table, the families). All of
// them take the letters from key presses. A letter made with a dead key
// (´ then E on a German keyboard, ^ then I on a French one) never comes as
// a key press: the keyboard's input method composes it and hands it over
// as text, and only to a widget that says it takes text. A view says so
// only while its current row could be edited in place, and a drop-down
// that can't be typed into never does; so the dead key reached them bare,
// the letter after it came without its accent, and "Île-de-France" was
// found as "Inventaire".
//
// Here every such widget says it takes text, and what the input method
// composes for it comes to it as the key presses of those letters, the
// way the letters on a key of their own come: through the same shortcuts,
// filters and handlers, so each finds them as it finds any letter.
// The name list a file window's field offers as one types is left to that
// field (see typed_path.h), and keys other than letters (F1 among them)
// come as they always did.

class QWidget;

namespace quillo {

// Installs, once, a filter over the whole program that does the above.
void LettersReachLists();

// Whether `widget` finds its rows by the letters typed into it, and takes
// the input method's letters here: an item view that is no field's list of
// names, or a drop-down that can't be typed into.
bool FindsRowsByLetters(const QWidget* widget);

}  // namespace quillo
