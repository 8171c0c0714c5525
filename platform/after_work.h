#pragma once
// Windows that come up when work ends: a preview, a report, a listing, the
// message or question that tells how the work went. The user may have gone
// to another program's window while the work ran. Such a window then comes
// up behind that window and leaves the keys there; it comes in front and
// takes the keys once the user comes back to the program. Every window that
// may come up at the end of work opens through ShowAfterWork or
// ExecAfterWork, so that one rule holds for all of them.
#include <functional>

class QDialog;
class QWidget;

namespace quillo {

// Once the program has had the keys, whether the user has gone to another
// program's window (KeysWithAnotherProgram). A program just started has not
// had them yet: the windows it opens first (a refusal, a question at start)
// come in front, as the user who started it expects.
bool UserWithAnotherProgram();

// From now on the program notes when it has the keys. Call once, before the
// first window opens (the shared dialogs do).
void NoteWhenTheProgramHasTheKeys();

// Shows `window`, which is not modal. While the user is with the program it
// comes in front and takes the keys; else it is shown behind the window the
// user is in. Returns whether it came in front.
bool ShowAfterWork(QWidget* window);

// Runs `dialog` as QDialog::exec() does and returns its result. While the
// user is with another program's window it is shown behind that window,
// asking the window system for nothing, and the program's other windows take
// no input meanwhile; once the user comes back to one of the program's
// windows it opens in front, modal, with the keys.
int ExecAfterWork(QDialog* dialog);

// Whether the dialog in ExecAfterWork waits, shown behind, for the user.
bool WaitingForTheUser(const QDialog* dialog);

// For tests on a window system without other programs: `away` answers in
// place of the window system whether the user is with another program, and
// a window of the program made active counts as the user's return only once
// it answers false. An empty function restores the window system's answer.
void SetUserAwayForTesting(std::function<bool()> away);

}  // namespace quillo
