#include "platform/window_system_keys.h"

#include <xcb/xcb.h>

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
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    WindowSystemKey seen;
    std::memcpy(seen.event.data(), event, seen.event.size());
    seen.press = kind == XCB_KEY_PRESS;
    seen.window = key->event;
    seen.keycode = key->detail;
    seen.time = key->time;
    seen.sent_back = (event->response_type & kSentByClient) && key->pad0 == kSentBackMark;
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

uint32_t WindowSystemId(const QWindow* window) {
  if (!window || !window->handle()) return 0;
  return static_cast<uint32_t>(window->winId());
}

}  // namespace quillo
