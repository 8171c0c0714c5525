#pragma once
// The main window over the real shared dialogs and the real busy window, for
// tests of keys a quick typist sends before the window they are for has
// them. Test programs that include this define QUILLO_SAMPLE_DIR.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/text/cp1252.h"
#include "entry/windows/name_form.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/main_window.h"
#include "platform/typed_ahead_keys.h"
#include "tests/support/qt_app.h"
#include "tests/support/real_dialogs_window.h"
#include "tests/support/sample_home.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typist.h"

namespace quillo::test {

inline std::string WindowName(QWindow* window) {
  return window ? window->objectName().toStdString() : std::string("no window");
}

// The modal window in front when it is a T, else null.
template <typename T>
T* ModalUp() {
  auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
  return window && window->isVisible() ? window : nullptr;
}

// The keys typed have all come in and done what they do: the typist's keys
// are taken, no button worked by its letter is still to click, and the
// window in front has the keys (the keys kept for it have gone to it).
inline bool KeysSettled(const Typist& typist) {
  if (!typist.Taken()) return false;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isDown())
      return false;
  QWidget* front = WindowInFront();
  return !front || QGuiApplication::focusWindow() == front->windowHandle();
}

// Waits, as long as a slow machine needs, for the keys typed to settle; a
// key that went astray may leave them unsettled, which the test then sees.
inline void LetKeysSettle(const Typist& typist) {
  static_cast<void>(QTest::qWaitFor([&] { return KeysSettled(typist); }, kPatienceMs));
}

// What a user does who waits for each window before typing on: the steps
// run in turn from the event loop, each once its window is up.
class Steps : public QObject {
 public:
  Steps() {
    QObject::connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    poll_.start(5);
    stall_.setSingleShot(true);
  }
  void Then(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(ready), std::move(act)});
  }
  bool Done() const { return next_ == steps_.size(); }
  size_t Reached() const { return next_; }

  // Keys that went astray leave some window open and the steps stop:
  // `leave` runs once no step has come for as long as a slow machine needs,
  // so that the test ends all the same.
  void WhenStalled(std::function<void()> leave) {
    QObject::connect(&stall_, &QTimer::timeout, this, std::move(leave));
    stall_.start(kPatienceMs);
  }

 private:
  void Poll() {
    if (Done() || acting_ || !steps_[next_].first()) return;
    acting_ = true;
    if (stall_.isActive()) stall_.start();
    // The step may open a window of its own and wait in it.
    std::function<void()> act = steps_[next_++].second;
    QTimer::singleShot(0, this, [this, act] {
      act();
      acting_ = false;
    });
  }
  QTimer poll_;
  QTimer stall_;
  std::vector<std::pair<std::function<bool()>, std::function<void()>>> steps_;
  size_t next_ = 0;
  bool acting_ = false;
};

// The windows that come up, by class name without the namespace, in the
// order they show (menus and tips left out).
class ShownWindows : public QObject {
 public:
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() && !watched->inherits("QMenu") &&
        !watched->inherits("QTipLabel")) {
      std::string name = watched->metaObject()->className();
      if (name.rfind("quillo::", 0) == 0) name.erase(0, 8);
      names.push_back(name);
    }
    return false;
  }
  size_t Count(const std::string& name) const {
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
  }
  std::vector<std::string> names;
};

// The main window on a program folder of its own, over the real dialogs.
class TypedAheadKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new TempDir;
    MakeHome(*home_ / "home", SampleHomeSources(6));
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    std::filesystem::copy(Home(), dir / "home", std::filesystem::copy_options::recursive);
    window = OpenOverRealDialogs(state, real, names, dir / "home");
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override { CloseOverRealDialogs(window); }
  // The program folder each test opens a copy of.
  virtual std::filesystem::path Home() const { return *home_ / "home"; }

  // The main list has the keys: its window is the one the window system
  // sends them to, and the list is where they go.
  ::testing::AssertionResult MainListHasTheKeys() {
    static_cast<void>(QTest::qWaitFor(
        [&] {
          return QGuiApplication::focusWindow() == window->windowHandle() &&
                 QApplication::focusWidget() == window->MasterGrid;
        },
        kPatienceMs));
    if (QGuiApplication::focusWindow() != window->windowHandle())
      return ::testing::AssertionFailure()
             << "the keys go to " << WindowName(QGuiApplication::focusWindow());
    if (QApplication::focusWidget() != window->MasterGrid)
      return ::testing::AssertionFailure() << "the focus is elsewhere in the main window";
    return ::testing::AssertionSuccess();
  }

  QString TopName() const { return FromCp1252(window->View().Top()->record.english_name); }

  inline static TempDir* home_ = nullptr;
  QApplication& app_ = EnsureQtApp();
  TempDir dir;
  AppState state;
  QtUiServices real;
  QtNameEntry names{real};
  std::unique_ptr<TQloMain> window;
};

// A user who types at a typist's pace while the program works: enough
// sightings that the work takes a while, and two data sets. Suites of this
// fixture run alone (tests/mainwin/CMakeLists.txt).
class KeysAtATypistsPace : public TypedAheadKeys {
 protected:
  static void SetUpTestSuite() {
    home_ = new TempDir;
    MakeHome(*home_ / "home", SampleHomeSources(300));
    std::filesystem::copy(*home_ / "home" / "SAMPLE", *home_ / "home" / "ZEPHA",
                          std::filesystem::copy_options::recursive);
  }
  static void TearDownTestSuite() { delete home_; }
  std::filesystem::path Home() const override { return *home_ / "home"; }

  inline static TempDir* home_ = nullptr;
};

}  // namespace quillo::test
