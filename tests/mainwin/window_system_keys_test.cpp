// The keys the X server sends, told as Qt tells them: the program takes a
// key from the window system itself when Qt would send it to a window that
// drops it, and must hand on the same key, text and modifiers Qt would.
#include "platform/window_system_keys.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

constexpr uint16_t kShift = 1, kControl = 4, kAlt = 8;

TEST(WindowSystemKeys, KeySymbolsAreToldAsQtTellsThem) {
  struct Case {
    uint32_t keysym;
    uint16_t state;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
  } cases[] = {
      {'a', 0, Qt::Key_A, Qt::NoModifier, "a"},
      {'A', kShift, Qt::Key_A, Qt::ShiftModifier, "A"},
      {'7', 0, Qt::Key_7, Qt::NoModifier, "7"},
      {'/', 0, Qt::Key_Slash, Qt::NoModifier, "/"},
      {'?', kShift, Qt::Key_Question, Qt::ShiftModifier, "?"},
      {' ', 0, Qt::Key_Space, Qt::NoModifier, " "},
      // A letter with Alt or Ctrl works a key; it types nothing.
      {'p', kAlt, Qt::Key_P, Qt::AltModifier, ""},
      {'z', kControl, Qt::Key_Z, Qt::ControlModifier, ""},
      // Latin-1 letters: the key is the capital's.
      {0xe9, 0, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("é")},
      {0xdf, 0, Qt::Key_ssharp, Qt::NoModifier, QString::fromUtf8("ß")},
      {0xff0d, 0, Qt::Key_Return, Qt::NoModifier, "\r"},
      {0xff8d, 0, Qt::Key_Enter, Qt::KeypadModifier, "\r"},
      {0xff1b, 0, Qt::Key_Escape, Qt::NoModifier, "\x1b"},
      {0xff09, 0, Qt::Key_Tab, Qt::NoModifier, "\t"},
      {0xfe20, kShift, Qt::Key_Backtab, Qt::ShiftModifier, ""},
      {0xff08, 0, Qt::Key_Backspace, Qt::NoModifier, "\b"},
      {0xff54, 0, Qt::Key_Down, Qt::NoModifier, ""},
      {0xff56, 0, Qt::Key_PageDown, Qt::NoModifier, ""},
      {0xffb3, 0, Qt::Key_3, Qt::KeypadModifier, "3"},
      {0xffbe, 0, Qt::Key_F1, Qt::NoModifier, ""},
      {0xffc9, 0, Qt::Key_F12, Qt::NoModifier, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    const std::optional<TranslatedKey> told = TranslateKeySymbol(c.keysym, c.state);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->key, c.key);
    EXPECT_EQ(told->modifiers, c.modifiers);
    EXPECT_EQ(told->text, c.text);
  }
}

// Keys not told here (a modifier alone, a letter of another alphabet, a
// key symbol of no key) are left to Qt.
TEST(WindowSystemKeys, KeysNotToldAreLeftToQt) {
  for (uint32_t keysym : {0xffe1u /* Shift */, 0xffe9u /* Alt */, 0x1a3u /* Ł */,
                          0x10000e9u /* a Unicode key symbol */, 0u})
    EXPECT_FALSE(TranslateKeySymbol(keysym, 0).has_value()) << keysym;
}

}  // namespace
}  // namespace quillo
