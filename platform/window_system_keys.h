#pragma once
// Keys as the X window system sends them, before Qt routes them. Qt sends a
// key to the window the X server last gave the keyboard focus to; while the
// program opens and closes windows faster than the window manager moves the
// focus, that is often a window just hidden, or one a modal window blocks,
// and Qt then drops the key without a word. Seen here first, the key can go
// where the program means it to go instead.
#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>
#include <optional>

class QWindow;

namespace quillo {

struct WindowSystemKey {
  bool press = true;
  // The X window the server sent the key to.
  uint32_t window = 0;
  uint8_t keycode = 0;
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  QString text;
};

// Watches the X server's keys while a handler is set: the handler sees each
// key press and release that can be told as a Qt key (the characters of the
// keyboard, the editing and function keys; not the modifier keys alone) and
// returns true when it has taken the key, which Qt then never sees. Does
// nothing on other window systems.
void WatchWindowSystemKeys(std::function<bool(const WindowSystemKey&)> handler);

// The X window of a Qt window, 0 when it has none.
uint32_t WindowSystemId(const QWindow* window);

// The Qt key, modifiers and text of an X key symbol with the X modifier
// state; nothing for a key symbol not told here (tested on its own).
struct TranslatedKey {
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  QString text;
};
std::optional<TranslatedKey> TranslateKeySymbol(uint32_t keysym, uint16_t state);

}  // namespace quillo
