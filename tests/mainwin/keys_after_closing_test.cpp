// Where the keys go when a window or a question closes, keyboard first on
// the builder's sample data set: the window beneath comes in front and takes
// them on its main control, with no click needed; and keys typed on the main
// list never choose a bird of their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>

#include "checklists/checklist_services_impl.h"
#include "data/home_builder.h"
#include "entry/windows/name_form.h"
#include "entry/windows/places_table.h"
#include "mainwin/dialogs/message_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/main_window.h"
#include "platform/typed_ahead_keys.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/list_form.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_app.h"
#include "tests/support/real_dialogs_window.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

template <typename T>
void WhenShown(std::function<void(T*)> step) {
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step]() {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(window);
  });
  timer->start();
}

// A click as the window system delivers it, at the widget's centre.
void SystemClick(QWidget* widget) {
  QWidget* top = widget->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    widget->mapTo(top, widget->rect().center()));
}

// Counts how often a window is raised.
class RaiseCounter : public QObject {
 public:
  explicit RaiseCounter(QWidget* window) : window_(window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::ZOrderChange) ++raised;
    return false;
  }
  int raised = 0;

 private:
  QWidget* window_;
};

std::string Active() {
  QWidget* active = QApplication::activeWindow();
  return active ? active->metaObject()->className() : std::string("no window");
}

std::string Focused() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? focus->objectName().toStdString() : std::string("nothing");
}

class KeysAfterClosing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    test::MakeHome(*home_ / "home", test::SampleHomeSources(6));
  }
  static void TearDownTestSuite() { delete home_; }

  void SetUp() override {
    state.ProgDir = *home_ / "home";
    ui.FormsReady = true;
    window = std::make_unique<TQloMain>(state, ui, MakeChecklistServices(), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override { test::CloseMainWindow(window, ui); }

  // The main window takes the keys on its list, as the user left it.
  ::testing::AssertionResult MainListHasTheKeys() {
    static_cast<void>(QTest::qWaitFor(
        [&] {
          return QApplication::activeWindow() == window.get() &&
                 QApplication::focusWidget() == window->MasterGrid;
        },
        2000));
    if (QApplication::activeWindow() != window.get())
      return ::testing::AssertionFailure() << "the active window is " << Active();
    if (QApplication::focusWidget() != window->MasterGrid)
      return ::testing::AssertionFailure() << "the focus is on " << Focused();
    return ::testing::AssertionSuccess();
  }
  // A key on the main window, as the window system delivers it, moves the
  // highlight.
  ::testing::AssertionResult DownMovesTheHighlight() {
    const int before = window->View().Selected();
    QTest::keyClick(window->windowHandle(), Qt::Key_Down);
    if (window->View().Selected() == before)
      return ::testing::AssertionFailure() << "Down left the highlight on " << before;
    return ::testing::AssertionSuccess();
  }

  static test::TempDir* home_;
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
};

test::TempDir* KeysAfterClosing::home_ = nullptr;

// Alt+Q out of a listing: its criteria, still open, are the window in front
// with the keys (raised, not only active); their Quit gives the keys to the
// main list.
TEST_F(KeysAfterClosing, AltQOutOfAListingThenTheCriteriasQuit) {
  TListForm& listing = window->ListForm();
  bool done = false;
  WhenShown<TListCritform>([&](TListCritform* criteria) {
    QTest::mouseClick(criteria->FirstSightRadio, Qt::LeftButton, Qt::NoModifier,
                      QPoint(8, criteria->FirstSightRadio->height() / 2));
    SystemClick(criteria->OKButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &listing; }, 2000));
    RaiseCounter raises(criteria);
    QTest::keyClick(listing.windowHandle(), Qt::Key_Q, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listing.isVisible(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == criteria; }, 2000))
        << Active();
    EXPECT_GT(raises.raised, 0);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus->window() == criteria) << Focused();
    // Their Quit, by the key where the focus is.
    QTest::keyClick(criteria->windowHandle(), Qt::Key_Escape);
    done = true;
  });
  QAction* list_records = window->findChild<QAction*>("Listings1");
  ASSERT_TRUE(list_records && list_records->isEnabled());
  list_records->trigger();
  ASSERT_TRUE(done);
  EXPECT_FALSE(window->ListCritForm()->isVisible());
  EXPECT_TRUE(MainListHasTheKeys());
  EXPECT_TRUE(DownMovesTheHighlight());
}

// The places table left by Escape from its menu item: the main list has the
// keys.
TEST_F(KeysAfterClosing, ThePlacesTableLeftByEscape) {
  WhenShown<TPlacesTable>(
      [](TPlacesTable* table) { QTest::keyClick(table->windowHandle(), Qt::Key_Escape); });
  window->findChild<QAction*>("Places1")->trigger();
  EXPECT_TRUE(MainListHasTheKeys());
  EXPECT_TRUE(DownMovesTheHighlight());
}

// File, the data set, Enter, all by keys: the data set opens again and the
// main list takes the keys.
TEST_F(KeysAfterClosing, ADataSetSwitchByAltFAndEnter) {
  bool switched = false;
  auto close_listing = window->Session().CloseListing;
  window->Session().CloseListing = [&] {
    switched = true;
    close_listing();
  };
  QTest::keyClick(window->windowHandle(), Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  // The data sets head the menu; Enter opens the first.
  ASSERT_NE(menu->activeAction(), nullptr);
  ASSERT_TRUE(menu->activeAction()->isCheckable()) << menu->activeAction()->text().toStdString();
  QTest::keyClick(menu, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return switched && !state.SwitchingDataSet; }, 5000));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(MainListHasTheKeys());
  EXPECT_TRUE(DownMovesTheHighlight());
}

// Letters the main list has no use for move nothing: the bird a later Enter
// records is the one the user chose. (The grid would otherwise jump to a
// cell whose text begins with the letter.)
TEST_F(KeysAfterClosing, LettersTypedOnTheMainListChooseNoOtherBird) {
  const auto& cells = window->View().Slots();
  ASSERT_GT(cells.size(), 2u);
  window->View().SelectCell(1);
  const int chosen = window->View().Selected();
  const QString chosen_text =
      window->MasterGrid
          ->item(chosen % window->MasterGrid->rowCount(), chosen / window->MasterGrid->rowCount())
          ->text()
          .trimmed();
  // The first letters of the other cells the list shows.
  QString letters;
  const QString program_keys = QStringLiteral(".?,/\\dpcmn");
  for (int row = 0; row < window->MasterGrid->rowCount(); ++row)
    for (int column = 0; column < window->MasterGrid->columnCount(); ++column) {
      const QString text = window->MasterGrid->item(row, column)->text().trimmed();
      if (text.isEmpty()) continue;
      const QChar first = text[0].toLower();
      if (first.isLetter() && first.unicode() < 128 && !program_keys.contains(first) &&
          !letters.contains(first) && !chosen_text.startsWith(first, Qt::CaseInsensitive))
        letters += first;
    }
  ASSERT_FALSE(letters.isEmpty());
  for (const QChar letter : letters) {
    QTest::keyClick(window->windowHandle(), static_cast<char>(letter.unicode()));
    EXPECT_EQ(window->View().Selected(), chosen) << "after " << QString(letter).toStdString();
  }
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// Over the real shared dialogs: a message read with Enter, from the main
// window, gives the keys back to the main list.
class KeysAfterARealQuestion : public KeysAfterClosing {
 protected:
  void SetUp() override {
    fs::copy(*home_ / "home", dir / "home", fs::copy_options::recursive);
    window = test::OpenOverRealDialogs(state, real, names, dir / "home");
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override { test::CloseOverRealDialogs(window); }

  test::TempDir dir;
  QtUiServices real;
};

TEST_F(KeysAfterARealQuestion, AMessageReadWithEnter) {
  std::string read;
  test::ModalAnswerer answerer([&read](QWidget* modal) {
    auto* message = qobject_cast<TQloMess*>(modal);
    ASSERT_NE(message, nullptr) << modal->metaObject()->className();
    read = message->MessageLabel->text().toStdString();
    // The user reads it first: a key at once belongs to the typing it broke
    // off.
    QTest::qWait(kQuestionQuietMs + 100);
    QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
  });
  window->findChild<QAction*>("JournalMenu")->trigger();
  EXPECT_EQ(read, "The Journal is empty.");
  EXPECT_TRUE(MainListHasTheKeys());
  EXPECT_TRUE(DownMovesTheHighlight());
}

}  // namespace
}  // namespace quillo
