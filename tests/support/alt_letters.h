#pragma once
// The Alt letters of one window, as a keyboard user meets them: every
// enabled, visible button, check box and radio button needs an underlined
// letter that no other control of its window has (group boxes, labels with
// a field and page tabs count when they carry one, and so do the window's
// own Alt keys); a button whose caption has no letter of its own (a glyph)
// needs the key it is given instead (GiveKey, or a short cut of its own);
// every field, list and drop-down needs a label with a letter, unless it is
// the window's main control or its only one; every enabled item of a menu
// needs a letter no other item of that menu has, and the titles of the menu
// bar count with the buttons. Each fault names the control by its object
// name and caption, so that a failure says what to mend.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/window_helpers.h"

namespace quillo::test {

struct AltLetterFaults {
  std::vector<std::string> clashes;     // one line a letter with two or more owners
  std::vector<std::string> unlettered;  // controls without a letter
  bool Empty() const { return clashes.empty() && unlettered.empty(); }
};

namespace alt_letters_detail {

// "ClearButton "Clea&r"": how a control is named in a fault.
inline std::string Named(const QObject* object, const QString& caption) {
  QString name = object->objectName();
  if (name.isEmpty()) name = QString("(%1)").arg(object->metaObject()->className());
  return (name + " \"" + caption + "\"").toStdString();
}

// The letter as Alt+<letter>, empty when the caption has none.
inline QString Letter(const QString& caption) {
  return QKeySequence::mnemonic(caption).toString(QKeySequence::PortableText);
}

// An Alt+<letter or digit> key, the kind a letter would take.
inline QString AltKey(const QKeySequence& keys) {
  if (keys.count() != 1) return {};
  const QKeyCombination combination = keys[0];
  const int key = combination.key();
  const bool letter =
      (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
  if (!letter || combination.keyboardModifiers() != Qt::AltModifier) return {};
  return keys.toString(QKeySequence::PortableText);
}

// Qt's own parts of a widget (the arrows of a tab bar, the clear button of
// a field), which are no controls of the window's own.
inline bool PartOfAnotherWidget(const QWidget* widget) {
  for (const QObject* up = widget->parent(); up; up = up->parent()) {
    if (qobject_cast<const QTabBar*>(up) || qobject_cast<const QLineEdit*>(up) ||
        qobject_cast<const QAbstractItemView*>(up) || qobject_cast<const QCalendarWidget*>(up) ||
        qobject_cast<const QMenuBar*>(up) || qobject_cast<const QToolBar*>(up) ||
        qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up))
      return true;
    if (up->isWidgetType() && static_cast<const QWidget*>(up)->isWindow()) break;
  }
  return false;
}

// A control that takes typing or a choice: a field that can be changed, a
// list, a tree, a table or a drop-down.
inline bool IsField(const QWidget* widget) {
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return !edit->isReadOnly();
  if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) return !edit->isReadOnly();
  if (auto* edit = qobject_cast<const QTextEdit*>(widget)) return !edit->isReadOnly();
  return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractItemView*>(widget);
}

// `widget` or a widget it sits in (below the window) is named in `names`.
inline bool NamedIn(const QWidget* widget, const QWidget* window, const std::set<QString>& names) {
  for (const QWidget* at = widget; at && at != window; at = at->parentWidget())
    if (names.count(at->objectName())) return true;
  return false;
}

class Scope {
 public:
  // `needs_letter`: an enabled control that must have one.
  void Add(const QString& letter, const std::string& named, bool needs_letter) {
    if (letter.isEmpty()) {
      if (needs_letter) unlettered_.push_back(named);
      return;
    }
    owners_[letter].push_back(named);
  }
  void Into(AltLetterFaults& faults, const std::string& where) const {
    for (const auto& [letter, owners] : owners_) {
      if (owners.size() < 2) continue;
      std::string line = where + letter.toStdString() + " is";
      for (size_t i = 0; i < owners.size(); ++i) line += (i ? ", " : " ") + owners[i];
      faults.clashes.push_back(line);
    }
    for (const std::string& named : unlettered_) faults.unlettered.push_back(where + named);
  }

 private:
  std::map<QString, std::vector<std::string>> owners_;
  std::vector<std::string> unlettered_;
};

inline void CollectMenus(QMenu* menu, std::vector<QMenu*>& menus) {
  if (!menu || std::find(menus.begin(), menus.end(), menu) != menus.end()) return;
  menus.push_back(menu);
  for (QAction* action : menu->actions()) CollectMenus(action->menu(), menus);
}

}  // namespace alt_letters_detail

// The faults of `window`; controls and menus named in `pass_over` (by
// object name; a control also by the name of a widget it sits in) are left
// out, such as a popup whose items are only keys.
inline AltLetterFaults CheckAltLetters(QWidget* window, const std::set<QString>& pass_over = {}) {
  using namespace alt_letters_detail;
  AltLetterFaults faults;
  Scope controls;
  std::vector<QMenu*> menus;
  std::set<const QWidget*> lettered_fields;
  std::vector<QWidget*> fields;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->window() != window || !widget->isVisibleTo(window)) continue;
    if (PartOfAnotherWidget(widget) || NamedIn(widget, window, pass_over)) continue;
    if (IsField(widget) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
      fields.push_back(widget);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      QString letter = Letter(button->text());
      if (letter.isEmpty()) letter = AltKey(button->shortcut());
      // A glyph's key: an Alt key counts with the letters; any other (a
      // function key, a key of the window's list) only has to be there.
      const QKeySequence given =
          !button->shortcut().isEmpty() ? button->shortcut() : quillo::GivenKey(button);
      if (letter.isEmpty()) letter = AltKey(given);
      if (letter.isEmpty() && !given.isEmpty()) continue;
      controls.Add(letter, Named(button, button->text()), button->isEnabled());
      if (auto* push = qobject_cast<QPushButton*>(button)) CollectMenus(push->menu(), menus);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      controls.Add(Letter(group->title()), Named(group, group->title()),
                   group->isCheckable() && group->isEnabled());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (label->buddy()) {
        controls.Add(Letter(label->text()), Named(label, label->text()), false);
        if (!Letter(label->text()).isEmpty()) lettered_fields.insert(label->buddy());
      }
    } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
          controls.Add(Letter(tabs->tabText(i)), Named(tabs, tabs->tabText(i)), false);
    } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
      for (QAction* action : bar->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        controls.Add(Letter(action->text()), Named(action, action->text()), action->isEnabled());
        CollectMenus(action->menu(), menus);
      }
    }
  }
  // The window's own Alt keys (short cuts that are no caption's letter).
  for (QAction* action : window->findChildren<QAction*>()) {
    if (!action->isEnabled() || action->shortcutContext() == Qt::WidgetShortcut) continue;
    for (const QKeySequence& keys : action->shortcuts()) {
      const QString key = AltKey(keys);
      if (!key.isEmpty()) controls.Add(key, Named(action, "key " + key), false);
    }
  }
  for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
    if (!shortcut->isEnabled()) continue;
    const QString key = AltKey(shortcut->key());
    if (!key.isEmpty()) controls.Add(key, Named(shortcut, "key " + key), false);
  }
  // A field is reached by its label's letter; the window's main control
  // and a window's only field have the keys when it opens.
  if (fields.size() > 1) {
    for (QWidget* field : fields) {
      if (field == quillo::MainControl(window) || lettered_fields.count(field)) continue;
      faults.unlettered.push_back("field " + Named(field, ""));
    }
  }
  controls.Into(faults, "");

  for (QMenu* menu : window->findChildren<QMenu*>())
    if (!PartOfAnotherWidget(menu)) CollectMenus(menu, menus);
  for (QMenu* menu : menus) {
    if (pass_over.count(menu->objectName())) continue;
    Scope items;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      items.Add(Letter(action->text()), Named(action, action->text()), action->isEnabled());
    }
    const QString title = menu->title().isEmpty() ? menu->objectName() : menu->title();
    items.Into(faults, "menu " + QString(title).remove('&').toStdString() + ": ");
  }
  return faults;
}

// The faults as lines for a failure message, the window's class and caption first.
inline std::string DescribeAltLetterFaults(QWidget* window, const AltLetterFaults& faults) {
  std::string text = std::string(window->metaObject()->className()) + " (\"" +
                     window->windowTitle().toStdString() + "\"):\n";
  for (const std::string& line : faults.clashes) text += "  same letter: " + line + "\n";
  for (const std::string& line : faults.unlettered) text += "  no letter: " + line + "\n";
  return text;
}

}  // namespace quillo::test
