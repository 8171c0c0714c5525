#pragma once
// The window system's keyboard focus, where the program must set it itself.

class QWidget;
struct xcb_connection_t;

namespace quillo {

// The program's connection to the X server; null on other window systems.
xcb_connection_t* WindowSystemConnection();

// Gives `window` the keyboard focus of the X window system at once, before
// anything else reaches the X server. When a window that has the focus is
// hidden, the X server sends the keys to no window of the program until the
// window manager has chosen the next; this closes that gap. Does nothing on
// other window systems (the offscreen one of the tests), where the program
// hands the focus on itself.
// Does nothing either while the keys are with another program.
void HoldWindowSystemFocus(QWidget* window);

// Whether the user has gone to another program's window: the window manager
// names it as the active window (without a window manager, the keys are in
// it). A window of this program takes the keys when it opens while the user
// is with the program, never later from another program. False on other
// window systems, and while no window at all has the keys.
bool KeysWithAnotherProgram();

}  // namespace quillo
