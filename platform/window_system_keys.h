#pragma once
// Keys as the X window system sends them, before Qt reads them. Qt sends a
// key to the window the X server last gave the keyboard focus to; while the
// program opens and closes windows faster than the window manager moves the
// focus, that is often a window just hidden, or one a modal window blocks,
// and Qt then drops the key without a word. Seen here first, the key can be
// held, as the X server sent it, until the window it is meant for has the
// keys, and then sent back to the program, where Qt reads it as it reads
// every key: the keyboard's layout, group, level (AltGr), dead keys and
// compose, all as the keyboard made it when it was typed.
#include <QString>
#include <QtCore/qnamespace.h>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QWindow;

namespace quillo {

struct WindowSystemKey {
  // The X event as the server sent it.
  std::array<uint8_t, 32> event{};
  bool press = true;
  // The X window the server sent the key to.
  uint32_t window = 0;
  uint8_t keycode = 0;
  uint32_t time = 0;
  // Sent back to the program by SendKeyBack: it comes to Qt now.
  bool sent_back = false;
  // What the keyboard library read the key as when it came, with the
  // keyboard's mapping of that moment: the key symbol (0: none read) and
  // the text it types. A program that types letters the keyboard lacks
  // maps each onto a spare key for the moment it types it.
  uint32_t keysym = 0;
  std::string text;
};

// A key press as the keyboard library read it when it came: Qt's key, its
// modifiers and the text it types.
struct KeyAsRead {
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  QString text;
};
KeyAsRead ReadingOf(const WindowSystemKey& key);

// Whether `key`, sent back now, would be read as it was when it came: false
// once the keyboard's mapping has given its key code another meaning (or
// none). True where the key's first meaning is unknown.
bool KeyMeansNowWhatItMeant(const WindowSystemKey& key);

// Watches the X server's keys while a handler is set: the handler sees each
// key press and release, those sent back too, and returns true when it has
// taken the key, which Qt then never sees. Does nothing on other window
// systems; true when it watches.
bool WatchWindowSystemKeys(std::function<bool(const WindowSystemKey&)> handler);

// Sends a key taken by the handler back to the program, addressed to
// `window`: it comes to the handler again, as sent back, and then to Qt.
// False when there is no X server to send it through.
bool SendKeyBack(const WindowSystemKey& key, const QWindow* window);

// The X window of a Qt window, 0 when it has none.
uint32_t WindowSystemId(const QWindow* window);

}  // namespace quillo
