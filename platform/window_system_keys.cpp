#include "platform/window_system_keys.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/window_system_focus.h"

namespace quillo {
namespace {

// X modifier masks.
constexpr uint16_t kShiftMask = 1;
constexpr uint16_t kLockMask = 2;
constexpr uint16_t kControlMask = 4;
constexpr uint16_t kAltMask = 8;       // Mod1
constexpr uint16_t kNumLockMask = 16;  // Mod2
constexpr uint16_t kMetaMask = 64;     // Mod4

struct SpecialKey {
  uint32_t keysym;
  int key;
  const char* text;
};

// The keys that are not characters, by their X key symbols.
constexpr SpecialKey kSpecialKeys[] = {
    {0xff08, Qt::Key_Backspace, "\b"}, {0xff09, Qt::Key_Tab, "\t"},
    {0xfe20, Qt::Key_Backtab, ""},     {0xff0d, Qt::Key_Return, "\r"},
    {0xff8d, Qt::Key_Enter, "\r"},     {0xff1b, Qt::Key_Escape, "\x1b"},
    {0xffff, Qt::Key_Delete, ""},      {0xff50, Qt::Key_Home, ""},
    {0xff51, Qt::Key_Left, ""},        {0xff52, Qt::Key_Up, ""},
    {0xff53, Qt::Key_Right, ""},       {0xff54, Qt::Key_Down, ""},
    {0xff55, Qt::Key_PageUp, ""},      {0xff56, Qt::Key_PageDown, ""},
    {0xff57, Qt::Key_End, ""},         {0xff63, Qt::Key_Insert, ""},
};

bool IsKeypadKey(uint32_t keysym) {
  return keysym >= 0xff80 && keysym <= 0xffbd;
}

class KeyWatcher : public QAbstractNativeEventFilter {
 public:
  KeyWatcher(xcb_connection_t* connection, std::function<bool(const WindowSystemKey&)> handler)
      : connection_(connection), handler_(std::move(handler)) {}

  void SetHandler(std::function<bool(const WindowSystemKey&)> handler) {
    handler_ = std::move(handler);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (!handler_ || type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_MAPPING_NOTIFY) {
      keysyms_.clear();  // read again when next needed
      return false;
    }
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // The group bits of the keyboard extension are not modifiers.
    const uint16_t state = key->state & 0xff;
    const uint32_t keysym = KeySymbol(key->detail, state);
    std::optional<TranslatedKey> translated = TranslateKeySymbol(keysym, state);
    if (!translated) return false;
    WindowSystemKey seen;
    seen.press = kind == XCB_KEY_PRESS;
    seen.window = key->event;
    seen.keycode = key->detail;
    seen.key = translated->key;
    seen.modifiers = translated->modifiers;
    seen.text = translated->text;
    return handler_(seen);
  }

 private:
  uint32_t KeySymbol(uint8_t keycode, uint16_t state) {
    if (keysyms_.empty() && !ReadMapping()) return 0;
    if (keycode < min_keycode_ || per_keycode_ == 0) return 0;
    const size_t first = static_cast<size_t>(keycode - min_keycode_) * per_keycode_;
    if (first + 1 >= keysyms_.size()) return 0;
    const uint32_t plain = keysyms_[first];
    uint32_t shifted = per_keycode_ > 1 ? keysyms_[first + 1] : 0;
    if (shifted == 0) shifted = plain;
    if (IsKeypadKey(shifted) && (state & kNumLockMask))
      return (state & kShiftMask) ? plain : shifted;
    const bool letter = (plain >= 'a' && plain <= 'z');
    const bool shift = (state & kShiftMask) != 0;
    const bool caps = letter && (state & kLockMask) != 0;
    return shift != caps ? shifted : plain;
  }

  bool ReadMapping() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    min_keycode_ = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_cookie_t cookie =
        xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<uint8_t>(count));
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> reply(
        xcb_get_keyboard_mapping_reply(connection_, cookie, nullptr), &free);
    if (!reply) return false;
    per_keycode_ = reply->keysyms_per_keycode;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
    keysyms_.assign(keysyms, keysyms + length);
    return !keysyms_.empty();
  }

  xcb_connection_t* connection_;
  std::function<bool(const WindowSystemKey&)> handler_;
  std::vector<uint32_t> keysyms_;
  uint8_t min_keycode_ = 8;
  uint8_t per_keycode_ = 0;
};

KeyWatcher* watcher = nullptr;

}  // namespace

std::optional<TranslatedKey> TranslateKeySymbol(uint32_t keysym, uint16_t state) {
  TranslatedKey result;
  if (state & kShiftMask) result.modifiers |= Qt::ShiftModifier;
  if (state & kControlMask) result.modifiers |= Qt::ControlModifier;
  if (state & kAltMask) result.modifiers |= Qt::AltModifier;
  if (state & kMetaMask) result.modifiers |= Qt::MetaModifier;
  const bool typed = !(state & (kControlMask | kAltMask | kMetaMask));
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) {
    const auto code = static_cast<char16_t>(keysym);
    // Qt names a letter's key by its capital.
    if ((keysym >= 'a' && keysym <= 'z') || (keysym >= 0xe0 && keysym <= 0xfe && keysym != 0xf7))
      result.key = static_cast<int>(keysym - 0x20);
    else
      result.key = static_cast<int>(keysym);
    if (typed) result.text = QString(QChar(code));
    return result;
  }
  if (keysym >= 0xffb0 && keysym <= 0xffb9) {  // the keypad's digits
    result.key = Qt::Key_0 + static_cast<int>(keysym - 0xffb0);
    result.modifiers |= Qt::KeypadModifier;
    if (typed) result.text = QString(QChar(u'0' + static_cast<char16_t>(keysym - 0xffb0)));
    return result;
  }
  if (keysym >= 0xffbe && keysym <= 0xffc9) {  // F1 to F12
    result.key = Qt::Key_F1 + static_cast<int>(keysym - 0xffbe);
    return result;
  }
  for (const SpecialKey& special : kSpecialKeys)
    if (special.keysym == keysym) {
      result.key = special.key;
      if (keysym == 0xff8d) result.modifiers |= Qt::KeypadModifier;
      if (typed) result.text = QString::fromLatin1(special.text);
      return result;
    }
  return std::nullopt;
}

void WatchWindowSystemKeys(std::function<bool(const WindowSystemKey&)> handler) {
  if (watcher) {
    watcher->SetHandler(std::move(handler));
    return;
  }
  if (!handler) return;
  xcb_connection_t* connection = WindowSystemConnection();
  if (!connection) return;
  watcher = new KeyWatcher(connection, std::move(handler));
  QCoreApplication::instance()->installNativeEventFilter(watcher);
}

uint32_t WindowSystemId(const QWindow* window) {
  if (!window || !window->handle()) return 0;
  return static_cast<uint32_t>(window->winId());
}

}  // namespace quillo
