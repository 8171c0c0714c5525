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
void HoldWindowSystemFocus(QWidget* window);

}  // namespace quillo
