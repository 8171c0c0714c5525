#include "platform/window_system_keys.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QWindow>
#include <cstring>

#include "platform/window_system_focus.h"

namespace quillo {
namespace {

// A key the program sent itself carries this in the event's spare byte,
// which the X server passes on as it was; the server marks the event as
// sent by a client too.
constexpr uint8_t kSentBackMark = 0xa5;
constexpr uint8_t kSentByClient = 0x80;
// The kinds of keyboard-extension events that say the mapping changed (its
// protocol's numbers).
constexpr uint8_t kXkbNewKeyboardNotify = 0;
constexpr uint8_t kXkbMapNotify = 1;

// The keyboard's mapping as the keyboard library reads it from the X
// server, read again whenever the server says it changed.
class Keymap {
 public:
  ~Keymap() { Drop(); }

  // The symbol and text of a key press under the mapping of now.
  bool Read(const xcb_key_press_event_t& key, uint32_t& keysym, std::string& text) {
    if (stale_) Load();
    if (!state_) return false;
    const uint32_t mods = key.state & 0xff;
    const uint32_t group = (key.state >> 13) & 0x3;
    xkb_state_update_mask(state_, mods, 0, 0, 0, 0, group);
    keysym = xkb_state_key_get_one_sym(state_, key.detail);
    char utf8[64] = {};
    xkb_state_key_get_utf8(state_, key.detail, utf8, sizeof utf8);
    text = utf8;
    return true;
  }

  // An event that may say the mapping changed.
  void Saw(const xcb_generic_event_t* event) {
    const uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_MAPPING_NOTIFY) stale_ = true;
    if (xkb_event_ && kind == xkb_event_) {
      const uint8_t xkb_kind = reinterpret_cast<const uint8_t*>(event)[1];
      if (xkb_kind == kXkbNewKeyboardNotify || xkb_kind == kXkbMapNotify) stale_ = true;
    }
  }

 private:
  void Load() {
    stale_ = false;
    xcb_connection_t* connection = WindowSystemConnection();
    if (!connection) return;
    if (!context_) {
      uint8_t first_event = 0;
      if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                       XKB_X11_MIN_MINOR_XKB_VERSION,
                                       XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                       &first_event, nullptr))
        return;
      xkb_event_ = first_event;
      context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
      if (!context_) return;
    }
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) return;
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(context_, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return;
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
      xkb_keymap_unref(keymap);
      return;
    }
    DropMap();
    keymap_ = keymap;
    state_ = state;
  }
  void DropMap() {
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    state_ = nullptr;
    keymap_ = nullptr;
  }
  void Drop() {
    DropMap();
    if (context_) xkb_context_unref(context_);
    context_ = nullptr;
  }

  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  uint8_t xkb_event_ = 0;
  bool stale_ = true;
};

Keymap keymap;

class KeyWatcher : public QAbstractNativeEventFilter {
 public:
  explicit KeyWatcher(std::function<bool(const WindowSystemKey&)> handler)
      : handler_(std::move(handler)) {}

  void SetHandler(std::function<bool(const WindowSystemKey&)> handler) {
    handler_ = std::move(handler);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (!handler_ || type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    keymap.Saw(event);
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    WindowSystemKey seen;
    std::memcpy(seen.event.data(), event, seen.event.size());
    seen.press = kind == XCB_KEY_PRESS;
    seen.window = key->event;
    seen.keycode = key->detail;
    seen.time = key->time;
    seen.sent_back = (event->response_type & kSentByClient) && key->pad0 == kSentBackMark;
    // Read as it comes, before the mapping can change again.
    if (seen.press && !seen.sent_back) keymap.Read(*key, seen.keysym, seen.text);
    return handler_(seen);
  }

 private:
  std::function<bool(const WindowSystemKey&)> handler_;
};

KeyWatcher* watcher = nullptr;

}  // namespace

bool WatchWindowSystemKeys(std::function<bool(const WindowSystemKey&)> handler) {
  if (watcher) {
    watcher->SetHandler(std::move(handler));
    return true;
  }
  if (!handler || !WindowSystemConnection()) return false;
  watcher = new KeyWatcher(std::move(handler));
  QCoreApplication::instance()->installNativeEventFilter(watcher);
  return true;
}

bool SendKeyBack(const WindowSystemKey& key, const QWindow* window) {
  xcb_connection_t* connection = WindowSystemConnection();
  const uint32_t to = WindowSystemId(window);
  if (!connection || !to) return false;
  std::array<uint8_t, 32> event = key.event;
  auto* sent = reinterpret_cast<xcb_key_press_event_t*>(event.data());
  sent->response_type &= 0x7f;
  sent->event = to;
  sent->child = XCB_NONE;
  sent->pad0 = kSentBackMark;
  // No event mask: the X server hands the event to the program that made
  // the window, this one, and to no other; Qt reads the key from the
  // modifiers and group it carries, as they were when it was typed.
  xcb_send_event(connection, false, to, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(event.data()));
  xcb_flush(connection);
  return true;
}

bool KeyMeansNowWhatItMeant(const WindowSystemKey& key) {
  if (!key.press || key.keysym == 0) return true;
  uint32_t keysym = 0;
  std::string text;
  const auto* event = reinterpret_cast<const xcb_key_press_event_t*>(key.event.data());
  if (!keymap.Read(*event, keysym, text)) return true;
  return keysym == key.keysym && text == key.text;
}

KeyAsRead ReadingOf(const WindowSystemKey& key) {
  KeyAsRead read;
  const auto* event = reinterpret_cast<const xcb_key_press_event_t*>(key.event.data());
  if (event->state & XCB_MOD_MASK_SHIFT) read.modifiers |= Qt::ShiftModifier;
  if (event->state & XCB_MOD_MASK_CONTROL) read.modifiers |= Qt::ControlModifier;
  if (event->state & XCB_MOD_MASK_1) read.modifiers |= Qt::AltModifier;
  read.text = QString::fromStdString(key.text);
  // A key that types a character is that character's key, as Qt names it.
  const uint32_t character = xkb_keysym_to_utf32(key.keysym);
  read.key = character ? static_cast<int>(QChar::toUpper(character)) : int(Qt::Key_unknown);
  return read;
}

uint32_t WindowSystemId(const QWindow* window) {
  if (!window || !window->handle()) return 0;
  return static_cast<uint32_t>(window->winId());
}

}  // namespace quillo
