#pragma once
// Keys typed ahead. A user who knows the program types on while a window
// opens ("/" and the band code at once) or while the busy window stands in
// front. The window system hands those keys to the window that had them
// before, which takes no keys while the new window blocks it, or to the busy
// window, which has no use for them. They are kept here and reach the window
// they were typed for, in the order typed, once it has the keys.

class QKeyEvent;
class QWidget;

namespace quillo {

// From now on, characters, Backspace, Enter and Esc typed while a window
// opens over the others go to the field of that window once it has the keys
// (a window whose control with the keys takes no typing, a question, gets
// none). Installs an application-wide filter once; later calls do nothing.
void KeepKeysTypedAhead();

// A key that reached `from`, a window that takes none of its own (the busy
// window): it goes, after the keys kept before it, to the window that has
// the keys once `from` is gone and no question stands in front.
void PassOnTypedKey(const QKeyEvent& event, QWidget* from);

}  // namespace quillo
