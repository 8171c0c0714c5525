#pragma once
// Keys typed ahead. A user who knows the program types on while it works
// (a listing built, a data set opened) and while a window opens ("/" and
// the band code at once). The window system hands each key to the window it
// last gave the keys to, which may be a window behind the one the program
// has just put in front, the busy window that stood there during the work,
// or a window that takes no keys while another blocks it; and it hands them
// over only once the work is done. Here every key the window system brings
// is kept while the work runs, and goes, in the order typed, to the window
// in front once the work is over and that window has the keys.
//
// The window in front is the one the program showed or brought forward
// last, or the one the user clicked, that is still up and not blocked by a
// modal window. A message or a question never takes a key typed before it
// was up: those keys are dropped, since the message broke what they were
// typed for.

#include <QEventLoop>

class QKeyEvent;
class QWidget;

namespace quillo {

// How long a message or question waits after it comes up, and after each
// key typed meanwhile, before it takes a key, in milliseconds.
inline constexpr int kQuestionQuietMs = 500;

// Installs the keeper once (an application-wide filter); later calls do
// nothing.
void KeepKeysTypedAhead();

// `window` (the busy window) stands in front while the program works: while
// it is up, every key typed goes after the work to the window in front.
// Keys that reach `window` itself go to its own handler, which passes on
// with PassOnTypedKey what it does not take.
void HoldKeysWhileUp(QWidget* window);

// Called just before a message or a question opens: the keys typed until
// now, kept here or still with the window system, were meant for what it
// broke off. They are dropped, so that only keys typed once it is up close
// or answer it, and none reach the window behind it.
void DropKeysTypedSoFar();

// Lets the paints, exposes and timers that wait run in the middle of work
// on this thread (with `more`, e.g. to wait for the next of them). The
// user's input waits until the work is done, and so do the keys kept here.
void LetPendingEventsRun(QEventLoop::ProcessEventsFlags more = QEventLoop::AllEvents);

// Lets the input that waits run as well: what the window system has handed
// over since work began, which LetPendingEventsRun left waiting, goes to
// the windows now. Work that offers to stop asks this way whether the user
// pressed Cancel (or Esc) meanwhile.
void LetInputRun();

// The work is over, and the busy window still up: the input typed while
// the work let none run, which the window system still holds, goes to the
// busy window now. Its keys go on to the window in front as typed during
// the work, and press none of the buttons of the window the work was
// started from; its clicks meet the busy window, which blocks the others.
// Without this, that input would reach the windows only once the busy
// window was down, as though typed then.
void TakeInputTypedDuringWork();

// A key that reached the busy window and is not for it: it goes, after the
// keys kept before it, to the window in front once the work is over.
void PassOnTypedKey(const QKeyEvent& event);

// The program brings `window` forward (BringToFront): the keys kept and
// those typed from now on are for it.
void KeysFollowWindow(QWidget* window);

// The window the keys are for now: the one the program (or the user's
// click) put in front last that is still up and not blocked, else the
// active window. A window that closes hands the keys to it, and a message
// stands over it.
QWidget* WindowInFront();

}  // namespace quillo
