// Keys a quick typist sends before the window they are for has them: while
// the busy window stands in front during a data-set switch, and while a
// window with a field to type into opens (F9, ".", "/"). The windows are the
// real ones over the real shared dialogs and the real busy window; keys go
// where the window system sends them: to the window that has the keys at
// the moment they are typed.
#include "platform/typed_ahead_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "core/text/cp1252.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/edit_form.h"
#include "entry/windows/name_form.h"
#include "mainwin/bird_select_form.h"
#include "mainwin/dialogs/busy_window.h"
#include "mainwin/dialogs/message_window.h"
#include "mainwin/dialogs/qt_ui_services.h"
#include "mainwin/main_window.h"
#include "reports/windows/column_form.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/list_form.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/rpt_crit_form.h"
#include "reports/windows/sequence_form.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_app.h"
#include "tests/support/real_dialogs_window.h"
#include "tests/support/sample_home.h"
#include "tests/support/temp_dir.h"
#include "tests/support/typed_ahead_fixture.h"
#include "tests/support/typist.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::KeysAtATypistsPace;
using test::ModalUp;
using test::Steps;
using test::TypedAheadKeys;
using test::WindowName;

// One key pressed and let go on `window`, as the window system hands it to
// the program: handled at once, with nothing else let run meanwhile (as the
// test library's key clicks do).
void SendKey(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
  qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
  qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
}

// A key on the window that has the keys, or on `window` when given (a key
// the window system still sends to a window that had the keys when it was
// typed).
void TypeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             QWindow* window = nullptr) {
  if (!window) window = QGuiApplication::focusWindow();
  ASSERT_NE(window, nullptr) << "no window has the keys";
  QString text;
  if (!(modifiers & ~Qt::ShiftModifier))
    if (const char ascii = QTest::keyToAscii(key)) text = QString(QChar(ascii));
  SendKey(window, key, modifiers, text);
}

void TypeCharacter(QChar character) {
  QWindow* window = QGuiApplication::focusWindow();
  ASSERT_NE(window, nullptr) << "no window has the keys";
  const QChar upper = character.toUpper();
  const bool letter = upper >= QChar('A') && upper <= QChar('Z');
  const Qt::Key key = letter ? static_cast<Qt::Key>(Qt::Key_A + (upper.unicode() - 'A'))
                             : static_cast<Qt::Key>(character.unicode());
  const Qt::KeyboardModifiers modifiers =
      letter && character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
  SendKey(window, key, modifiers, QString(character));
}

// Types `text` as a quick typist does after the key that opens a window of
// type T: the first `early` characters once the window shows but before it
// has the keys (the window system still sends them to the window that had
// them), the next one the moment it has them, the rest one a turn of the
// event loop, then `last_key`. The typist does not wait to see what the
// field shows.
template <typename T>
class TypistAhead : public QObject {
 public:
  TypistAhead(QString text, int early, Qt::Key last_key = Qt::Key_Return)
      : text_(std::move(text)), early_(early), last_key_(last_key) {
    qApp->installEventFilter(this);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
      if (!window_ || focus != window_->windowHandle() || typing_) return;
      typing_ = new QTimer(this);
      QObject::connect(typing_, &QTimer::timeout, this, [this] { TypeNext(); });
      TypeNext();
      typing_->start(0);
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !window_ && qobject_cast<T*>(watched)) {
      window_ = static_cast<QWidget*>(watched);
    } else if (event->type() == QEvent::WindowBlocked && window_ && !early_typed_) {
      // It is up in front and blocks the others; the window system has not
      // yet given it the keys.
      early_typed_ = true;
      QTimer::singleShot(0, this, [this] {
        early_into_ = WindowName(QGuiApplication::focusWindow());
        for (int i = 0; i < early_; ++i) TypeCharacter(text_[i]);
      });
    }
    return false;
  }

  std::string early_into_;  // the window the first characters were sent to
  QString field_text;       // what the field held when the last key was typed

 private:
  void TypeNext() {
    if (next_ < text_.size()) {
      TypeCharacter(text_[next_++]);
      return;
    }
    typing_->stop();
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
      field_text = field->text();
    TypeKey(last_key_);
  }

  QString text_;
  int early_;
  Qt::Key last_key_;
  qsizetype next_ = early_;
  QPointer<QWidget> window_;
  bool early_typed_ = false;
  QTimer* typing_ = nullptr;
};

// Alt+F, 1: the data set opens again behind the busy window. A Down typed
// while the busy window had the keys, one the window system still sends to
// it once hidden, and one typed at once afterwards all move the highlight;
// the menus open by their keys; a Find typed at once finds its bird.
TEST_F(TypedAheadKeys, KeysAtOnceAfterADataSetSwitchFromTheNumberedItem) {
  TXWForm* busy = real.BusyWindow();
  int busy_shown = 0;
  QWindow* busy_had_the_keys = nullptr;
  struct DownWhileBusy : QObject {
    std::function<void()> on_activate;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::WindowActivate) on_activate();
      return false;
    }
  } while_busy;
  while_busy.on_activate = [&] {
    if (++busy_shown > 1) return;
    busy_had_the_keys = QGuiApplication::focusWindow();
    TypeKey(Qt::Key_Down);
  };
  busy->installEventFilter(&while_busy);

  TypeKey(Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
  ASSERT_EQ(window->View().Selected(), 0);
  TypeKey(Qt::Key_1);
  busy->removeEventFilter(&while_busy);
  ASSERT_GT(busy_shown, 0) << "no busy window during the switch";
  EXPECT_FALSE(busy->isVisible());
  EXPECT_EQ(busy_had_the_keys, busy->windowHandle()) << WindowName(busy_had_the_keys);

  // Typed while the work ran; the window system delivers it to the window
  // that had the keys then.
  TypeKey(Qt::Key_Down, Qt::NoModifier, busy->windowHandle());
  TypeKey(Qt::Key_Down);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->View().Selected() == 3; }, 2000))
      << "the highlight is on cell " << window->View().Selected();
  EXPECT_TRUE(MainListHasTheKeys());
  EXPECT_EQ(QApplication::activeWindow(), window.get());

  TypistAhead<TNameForm> typist("mallard", 2);
  TypeKey(Qt::Key_Period);
  EXPECT_EQ(typist.field_text.toStdString(), "mallard");
  EXPECT_EQ(TopName().toStdString(), "Mallard");
  EXPECT_TRUE(MainListHasTheKeys());

  for (const auto& [key, menu_name] : {std::pair{Qt::Key_U, "Utilities1"}, {Qt::Key_F, "File1"}}) {
    SCOPED_TRACE(menu_name);
    TypeKey(key, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    EXPECT_EQ(QApplication::activePopupWidget()->objectName().toStdString(), menu_name);
    TypeKey(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
    // The offscreen platform gives a menu the keys and, unlike a desktop,
    // none back when it closes.
    TypeKey(Qt::Key_Escape, Qt::NoModifier, window->windowHandle());
    window->activateWindow();
    EXPECT_TRUE(MainListHasTheKeys());
  }
}

// F9, "." and "/" followed at once by the text: the letters typed before the
// field's window has the keys, and those typed as it takes them, are all in
// the field.
TEST_F(TypedAheadKeys, TheTextTypedAtOnceAfterTheKeyThatOpensAField) {
  struct Case {
    const char* name;
    Qt::Key opener;
    const char* typed;
    int early;
    const char* found;
  } cases[] = {
      {"F9", Qt::Key_F9, "mallard", 2, "Mallard"},
      {".", Qt::Key_Period, "mallard", 1, "Mallard"},
      {"/ and capitals", Qt::Key_Slash, "NOCA", 1, "Northern Cardinal"},
      {"/ in lower case", Qt::Key_Slash, "noca", 2, "Northern Cardinal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeKey(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_NE(TopName().toStdString(), c.found);
    std::string said;
    test::ModalAnswerer messages([&said](QWidget* modal) {
      if (auto* message = qobject_cast<TQloMess*>(modal)) {
        said = message->MessageLabel->text().toStdString();
        message->MessOKBtn->click();
      }
    });
    TypistAhead<TNameForm> typist(c.typed, c.early);
    TypeKey(c.opener);
    EXPECT_EQ(said, "");
    EXPECT_EQ(typist.early_into_, "QloMainWindow") << "typed after the window had the keys";
    EXPECT_EQ(typist.field_text.toStdString(), c.typed);
    EXPECT_EQ(TopName().toStdString(), c.found);
    EXPECT_TRUE(MainListHasTheKeys());
  }
}

// Enter on a bird and the month at once: the date window's month field
// holds both digits.
TEST_F(TypedAheadKeys, TheMonthTypedAtOnceAfterEnterOnABird) {
  TypeKey(Qt::Key_Home, Qt::ControlModifier);
  TypeKey(Qt::Key_Down);  // below the family heading, the first bird
  ASSERT_FALSE(window->View().SelectedNode()->record.IsFamily());
  ASSERT_FALSE(state.FixDate);
  std::string said;
  test::ModalAnswerer messages([&said](QWidget* modal) {
    if (auto* message = qobject_cast<TQloMess*>(modal)) {
      said = message->MessageLabel->text().toStdString();
      message->MessOKBtn->click();
    }
  });
  TypistAhead<TDateEntryForm> typist("11", 1, Qt::Key_Escape);
  TypeKey(Qt::Key_Return);
  EXPECT_EQ(typist.early_into_, "QloMainWindow") << "typed after the window had the keys";
  EXPECT_EQ(typist.field_text.toStdString(), "11");
  EXPECT_EQ(said, "Sighting cancelled");
  EXPECT_TRUE(MainListHasTheKeys());
}

// A band code two birds share in World mode: the bird the banders' list
// gives the code to comes first, and both are named as the list names them.
TEST_F(TypedAheadKeys, TheChoiceForASharedBandCodeNamesTheBandersBirdFirst) {
  // A second bird for NOCA, before the Northern Cardinal in checklist order.
  SpeciesNode* cassowary = nullptr;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.english_name == "Southern Cassowary") cassowary = node;
  ASSERT_NE(cassowary, nullptr);
  cassowary->record.english_name = "Northern Cassowary";
  state.MasterChanged = true;
  {
    test::ModalAnswerer done(test::AgreeToAll);
    window->findChild<QAction*>("CreateWorldBandcodeFiles1")->trigger();
  }
  ASSERT_TRUE(state.WorldCodesLoaded && state.WorldSelLoaded);
  ASSERT_EQ(state.ListMode, kWorldMode);
  ASSERT_TRUE(MainListHasTheKeys());

  std::vector<std::string> offered;
  int chosen_row = -1;
  std::string said;
  test::ModalAnswerer user([&](QWidget* modal) {
    if (auto* code = qobject_cast<TNameForm*>(modal)) {
      QTest::keyClicks(code->PlaceEdit, "noca");
      QTest::keyClick(code->PlaceEdit, Qt::Key_Return);
    } else if (auto* choice = qobject_cast<TSpeciesSelectForm*>(modal)) {
      for (int row = 0; row < choice->SpecList->count(); ++row)
        offered.push_back(choice->SpecList->item(row)->text().toStdString());
      chosen_row = choice->SpecList->currentRow();
      if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
        choice->grab().save(QString(folder) + "/species_selection.png");
      QTest::keyClick(choice->SpecList, Qt::Key_Return);
    } else if (auto* message = qobject_cast<TQloMess*>(modal)) {
      said = message->MessageLabel->text().toStdString();
      message->MessOKBtn->click();
    }
  });
  TypeKey(Qt::Key_Slash);
  EXPECT_EQ(said, "");
  EXPECT_EQ(offered, (std::vector<std::string>{"Northern Cardinal", "Northern Cassowary"}));
  EXPECT_EQ(chosen_row, 0);
  EXPECT_EQ(TopName().toStdString(), "Northern Cardinal");
}

// Alt+F, the data set's number, and at once the keys for the main list:
// every one of them works there, in the order typed, whether the number is
// another data set or the one open.
TEST_F(KeysAtATypistsPace, EveryKeyTypedThroughADataSetSwitchReachesTheMainList) {
  using test::Keys;
  using test::Text;
  struct Case {
    const char* name;
    const char* item;  // the data set's key in the File menu
    std::vector<test::Keystroke> keys;
    int selected;     // the highlighted cell afterwards, or -1
    const char* top;  // the bird at the top afterwards, or null
  } cases[] = {
      {"Down Down Down, to another data set", "2", Keys({"Down", "Down", "Down"}), 3, nullptr},
      {"Down Down Down, to the data set open", "2", Keys({"Down", "Down", "Down"}), 3, nullptr},
      {"a band code", "1", Keys({"/"}) + Text("NOCA") + Keys({"Return"}), -1, "Northern Cardinal"},
      {"a Latin name to find", "1", Keys({"."}) + Text("/turdus mig") + Keys({"Return"}), -1,
       "American Robin"},
      {"a name to find", "2", Keys({"F9"}) + Text("robin") + Keys({"Return"}), -1,
       "American Robin"},
  };
  TXWForm* busy = real.BusyWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int busy_shown = 0;
    struct CountShows : QObject {
      int* shown;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++*shown;
        return false;
      }
    } counter;
    counter.shown = &busy_shown;
    busy->installEventFilter(&counter);
    std::string said;
    test::ModalAnswerer messages([&said](QWidget* modal) {
      if (auto* message = qobject_cast<TQloMess*>(modal)) {
        said = message->MessageLabel->text().toStdString();
        message->MessOKBtn->click();
      }
    });
    test::Typist typist;
    typist.Type(Keys({"Alt+F", c.item}) + c.keys);
    const bool done = QTest::qWaitFor(
        [&] {
          if (!typist.Taken() || busy->isVisible()) return false;
          if (c.selected >= 0) return window->View().Selected() == c.selected;
          return TopName() == c.top;
        },
        test::kPatienceMs);
    busy->removeEventFilter(&counter);
    EXPECT_TRUE(done) << "highlight on cell " << window->View().Selected() << ", top bird "
                      << TopName().toStdString();
    EXPECT_GT(busy_shown, 0) << "no busy window: no switch";
    EXPECT_EQ(said, "");
    EXPECT_TRUE(MainListHasTheKeys());
    // Nothing typed went anywhere else meanwhile.
    test::LetKeysSettle(typist);
    if (c.selected >= 0) {
      EXPECT_EQ(window->View().Selected(), c.selected);
    }
  }
}

// In the Sequence window, Enter and at once Down Down Alt+E: the listing
// that comes up takes the Downs and edits the third record; the criteria
// behind it take none of the keys (their Alt+E is Seasonal). The same when
// all of it, from List Records on, is typed while a data-set switch runs.
TEST_F(KeysAtATypistsPace, KeysTypedWhileAListingIsBuiltGoToTheListing) {
  using test::Keys;
  struct Case {
    const char* name;
    std::vector<test::Keystroke> at_once;
    bool waits_for_each_window;
  } cases[] = {
      {"in the Sequence window once it is up", Keys({"Alt+L"}), true},
      {"all of it while a data-set switch runs",
       Keys({"Alt+F", "2", "Alt+L", "Alt+L", "Return", "Down", "Down", "Alt+E"}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Typist typist;
    std::string edited_at;
    bool listing_in_front = false;
    bool seasonal = true;
    Steps user;
    if (c.waits_for_each_window) {
      user.Then([&] { return ModalUp<TListCritform>() != nullptr && typist.Typed(); },
                [&] { typist.Type(Keys({"Alt+L"})); });
      user.Then([&] { return ModalUp<TSequenceForm>() != nullptr && typist.Typed(); },
                [&] {
                  typist.Type(Keys({"Return", "Down", "Down", "Alt+E"}));
                });
    }
    user.Then([&] { return ModalUp<TEditForm>() != nullptr; },
              [&] {
                TListForm& listing = window->ListForm();
                edited_at = listing.RecNumPanel->text().toStdString();
                listing_in_front = listing.isVisible();
                QTest::keyClick(ModalUp<TEditForm>(), Qt::Key_Escape);
              });
    user.Then([&] { return !ModalUp<TEditForm>() && window->ListForm().isVisible(); },
              [&] { window->ListForm().close(); });
    user.Then([&] { return ModalUp<TListCritform>() != nullptr; },
              [&] {
                TListCritform* criteria = ModalUp<TListCritform>();
                seasonal = criteria->SeasonBtn->isChecked();
                QTest::keyClick(criteria, Qt::Key_Escape);
              });
    // Keys that went astray leave some window open: once the steps stall,
    // each is left, so the test ends and says so.
    QTimer leaving;
    QObject::connect(&leaving, &QTimer::timeout, [&] {
      if (QWidget* stuck = ModalUp<QWidget>(); stuck && !qobject_cast<TEditForm*>(stuck))
        QTest::keyClick(stuck, Qt::Key_Escape);
      if (window->ListForm().isVisible() && !ModalUp<TEditForm>()) window->ListForm().close();
    });
    user.WhenStalled([&] { leaving.start(100); });
    typist.Type(c.at_once);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return user.Done() && !ModalUp<QWidget>(); }, 2 * test::kPatienceMs))
        << "stopped before step " << user.Reached() + 1;
    leaving.stop();
    EXPECT_TRUE(listing_in_front);
    EXPECT_EQ(edited_at, "3");
    EXPECT_FALSE(seasonal);
    EXPECT_TRUE(MainListHasTheKeys());
  }
}

// "/ZZZZ Enter" and on at once while the program works, as if the band code
// would be found: the message that it was not comes up when the typing is
// done. The keys typed before it was up neither close it nor reach the main
// list behind it (where Enter would record a sighting for the bird
// highlighted); the first key typed once it is up closes it.
TEST_F(KeysAtATypistsPace, AMessageIsClosedOnlyByAKeyTypedOnceItIsUp) {
  using test::Keys;
  using test::Text;
  std::vector<std::string> opened;
  struct Opened : QObject {
    std::vector<std::string>* opened;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show && watched->isWidgetType() &&
          static_cast<QWidget*>(watched)->isWindow())
        opened->push_back(watched->metaObject()->className());
      return false;
    }
  } watch;
  watch.opened = &opened;
  qApp->installEventFilter(&watch);
  window->View().SelectCell(2);  // a bird below the family heading
  const int selected = window->View().Selected();
  test::Typist typist;
  std::string said;
  bool up_after_the_typing = false;
  Steps user;
  user.Then([&] { return ModalUp<TQloMess>() != nullptr && typist.Taken(); },
            [&] {
              said = ModalUp<TQloMess>()->MessageLabel->text().toStdString();
              // Whatever the window system still held has come in; the user
              // reads the message for longer than it takes no key.
              QTest::qWait(kQuestionQuietMs + 200);
              up_after_the_typing = ModalUp<TQloMess>() != nullptr;
              typist.Type(Keys({"Return"}));
            });
  typist.Type(Keys({"/"}) + Text("ZZZZ") + Keys({"Return", "Return"}) + Text("05") + Keys({"Tab"}) +
              Text("19") + Keys({"Tab"}) + Text("25") + Keys({"Return"}) + Text("Plum") +
              Keys({"Return"}));
  // The program works meanwhile, letting only paints and timers run.
  real.WaitOn("Working on the test");
  while (!typist.Typed()) real.ProcessPendingEvents();
  real.WaitOff();
  EXPECT_TRUE(QTest::qWaitFor([&] { return user.Done() && typist.Taken() && !ModalUp<QWidget>(); },
                              2 * test::kPatienceMs));
  test::LetKeysSettle(typist);
  qApp->removeEventFilter(&watch);
  EXPECT_TRUE(up_after_the_typing);
  EXPECT_NE(said.find("No such band code"), std::string::npos) << said;
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "quillo::TDateEntryForm"), 0);
  EXPECT_EQ(std::count(opened.begin(), opened.end(), "quillo::TQloMess"), 1);
  EXPECT_EQ(window->View().Selected(), selected);
  EXPECT_TRUE(MainListHasTheKeys());
}

// A report for the viewer (Alt+R in the criteria, Alt+V in the print
// options), and the viewer's Alt+Q (Quit) typed while it is made: the
// viewer that comes up when it is done takes it; the windows behind it take
// none of it. (Esc would stop the count, which may be stopped.)
TEST_F(KeysAtATypistsPace, KeysTypedWhileAReportIsMadeGoToItsViewer) {
  using test::Keys;
  test::Typist typist;
  int viewers_shown = 0;
  bool waiting_for_the_work = false;
  struct Watch : QObject {
    std::function<void(QObject*)> shown;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Show) shown(watched);
      return false;
    }
  } watch;
  watch.shown = [&](QObject* shown) {
    if (qobject_cast<TColumnForm*>(shown)) ++viewers_shown;
    // The report is being made: the viewer's Quit now.
    if (waiting_for_the_work && shown == real.BusyWindow()) {
      waiting_for_the_work = false;
      typist.Type(Keys({"Alt+Q"}));
    }
  };
  qApp->installEventFilter(&watch);
  bool criteria_back = false;
  Steps user;
  user.Then([&] { return ModalUp<TRptCritForm>() != nullptr && typist.Typed(); },
            [&] { typist.Type(Keys({"Alt+R"})); });
  user.Then([&] { return ModalUp<TPrintOptForm>() != nullptr && typist.Typed(); },
            [&] {
              waiting_for_the_work = true;
              typist.Type(Keys({"Alt+V"}));
            });
  user.Then(
      [&] { return viewers_shown > 0 && typist.Typed() && ModalUp<TRptCritForm>() != nullptr; },
      [&] {
        criteria_back = true;
        QTest::keyClick(ModalUp<TRptCritForm>(), Qt::Key_Escape);
      });
  // A viewer still up once the keys have settled (looked at twice, a turn
  // of the event loop apart) did not take the Esc: it is left, so a failure
  // ends.
  bool left_by_the_test = false;
  test::ModalAnswerer stuck([&](QWidget* modal) {
    if (!qobject_cast<TColumnForm*>(modal)) return;
    auto* looking = new QTimer(modal);
    QObject::connect(looking, &QTimer::timeout, modal, [&, modal, settled = false]() mutable {
      if (!std::exchange(settled, test::KeysSettled(typist)) || !settled) return;
      left_by_the_test = true;
      static_cast<QDialog*>(modal)->reject();
    });
    looking->start(100);
  });
  window->findChild<QAction*>("SpeciesSeen")->trigger();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return user.Done() && !ModalUp<QWidget>(); }, 2 * test::kPatienceMs))
      << "stopped before step " << user.Reached() + 1;
  qApp->removeEventFilter(&watch);
  EXPECT_FALSE(waiting_for_the_work) << "no busy window while the report was made";
  EXPECT_EQ(viewers_shown, 1);
  EXPECT_FALSE(left_by_the_test) << "the Alt+Q typed did not close the viewer";
  EXPECT_TRUE(criteria_back);
  EXPECT_TRUE(MainListHasTheKeys());
}

}  // namespace
}  // namespace quillo
