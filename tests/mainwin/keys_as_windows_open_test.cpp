// Keys a quick typist sends as a window opens: the key that opens it (a
// button's letter, which clicks a moment later, a command) and at once the
// keys meant for it. Each goes to the window that opens, never to the window
// it was opened from. The windows are the real ones over the real shared
// dialogs; the typist's keys go through the window system's queue, each as
// soon as the program has taken the one before (or at once while it works),
// to the window that has the keys when the program takes them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/io/file_names.h"
#include "entry/windows/places_table.h"
#include "exchange/windows/backup_window.h"
#include "mainwin/dialogs/confirm_window.h"
#include "mainwin/dialogs/message_window.h"
#include "platform/typed_ahead_keys.h"
#include "platform/window_helpers.h"
#include "reports/windows/column_form.h"
#include "reports/windows/legend_form.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/list_form.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/print_options_form.h"
#include "reports/windows/rpt_crit_form.h"
#include "reports/windows/sequence_form.h"
#include "tests/support/typed_ahead_fixture.h"
#include "tests/support/typist.h"

namespace quillo {
namespace {

using test::Keys;
using test::Keystroke;
using test::ModalUp;
using test::ShownWindows;
using test::Steps;
using test::Text;

class KeysAsWindowsOpen : public test::KeysAtATypistsPace {
 protected:
  // Once leaving, every window the keys left open is left as the user
  // leaves it (a message read, a question answered Yes, a dialog escaped,
  // the listing closed), one a moment, so that a test whose keys went astray
  // still ends.
  KeysAsWindowsOpen() {
    leaving_.setInterval(50);
    QObject::connect(&leaving_, &QTimer::timeout, [this] {
      // One window at a time, left from the event loop rather than from
      // this timer: leaving one may bring up a question (the Backup
      // window's), which this timer must be free to answer.
      if (leaving_one_) return;
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && (!modal->isVisible() || modal->inherits("quillo::TXWForm"))) return;
      if (!modal && !window->ListForm().isVisible()) return;
      leaving_one_ = true;
      QTimer::singleShot(0, &leaving_, [this, listing = !modal, left = QPointer<QWidget>(modal)] {
        leaving_one_ = false;
        if (!leaving_.isActive()) return;
        // Only the window still in front: one that closed meanwhile on its
        // own (the Backup window once its Done is answered) would ask again
        // if it were left as well.
        if (listing ? QApplication::activeModalWidget() || !window->ListForm().isVisible()
                    : !left || !left->isVisible() || QApplication::activeModalWidget() != left)
          return;
        if (listing)
          window->ListForm().close();
        else if (auto* message = qobject_cast<TQloMess*>(left))
          message->MessOKBtn->click();
        else if (auto* question = qobject_cast<TConfirmMess*>(left))
          question->YesButton->click();
        else if (auto* dialog = qobject_cast<QDialog*>(left))
          dialog->reject();
      });
    });
  }
  void StartLeaving() { leaving_.start(); }
  void StopLeaving() { leaving_.stop(); }

  bool NothingLeftOpen() {
    return QTest::qWaitFor(
        [&] { return !QApplication::activeModalWidget() && !window->ListForm().isVisible(); },
        test::kPatienceMs);
  }

  // A default backup destination of its own, and the first use's help seen.
  void PrepareBackups() {
    const std::filesystem::path destination = dir / "backups";
    std::filesystem::create_directories(destination);
    std::ofstream(state.ProgDir / file_names::kBackupSettings)
        << "[Archive Paths]\r\nDestination Path=" << destination.string() << "\r\n";
    std::ofstream(state.ProgDir / file_names::kBackupHelpMarker) << "Visited Backup Help\r\n";
  }

  // Runs the menu item `item` (none: the keys start in the main list); once
  // each window of `steps` is up and the keys before are typed, types its
  // keys; once every key is taken and `reached` holds (what the last keys
  // do is seen), waits for the keys to settle, runs `seen` and leaves
  // everything. False when the steps stopped short.
  bool Run(const char* item,
           const std::vector<std::pair<std::function<bool()>, std::vector<Keystroke>>>& steps,
           const std::function<bool()>& reached, const std::function<void()>& seen) {
    test::Typist typist;
    Steps user;
    for (const auto& [ready, keys] : steps)
      user.Then([&typist, ready] { return ready() && typist.Typed(); },
                [&typist, keys] { typist.Type(keys); });
    user.Then([&typist, reached] { return typist.Taken() && reached(); },
              [this, seen, &typist] {
                test::LetKeysSettle(typist);
                // A moment more for any window a key gone astray would
                // still open (slowness can only delay it, and so hide it;
                // it never makes a sound run fail).
                QTest::qWait(400);
                seen();
                StartLeaving();
              });
    user.WhenStalled([this] { StartLeaving(); });
    if (item)
      window->findChild<QAction*>(item)->trigger();
    else
      static_cast<void>(QTest::qWaitFor([&] { return user.Done(); }, 2 * test::kPatienceMs));
    const bool left = NothingLeftOpen();
    StopLeaving();
    EXPECT_TRUE(left) << "a window stayed open";
    return user.Done();
  }

  QTimer leaving_;
  bool leaving_one_ = false;
};

// The key that opens a window (a button's letter) and at once the key for
// that window: List in the listing criteria and Enter (the Sequence
// window's OK, not the criteria's Date Range), Run in the report criteria
// and Enter (the print options' Print Preview), Legend in the print options
// and Esc (the legend closes, the print options stay up), Edit in a listing
// and Esc (the edit window closes, the listing stays).
TEST_F(KeysAsWindowsOpen, AKeyTypedAtOnceAfterTheKeyThatOpensAWindowGoesToThatWindow) {
  auto listing_up = [&] {
    return ModalUp<TListCritform>() != nullptr && window->ListForm().isVisible() &&
           QApplication::activeWindow() == &window->ListForm();
  };
  struct Case {
    const char* name;
    const char* item;
    std::vector<std::pair<std::function<bool()>, std::vector<Keystroke>>> steps;
    std::function<bool()> reached;
    std::vector<std::string> opened;  // in this order, after the first window
    std::vector<std::string> never;
    std::function<bool()> still_up;
  } cases[] = {
      {"List, then Enter",
       "Listings1",
       {{[] { return ModalUp<TListCritform>() != nullptr; }, Keys({"Alt+L", "Return"})}},
       listing_up,
       {"TSequenceForm", "TListForm"},
       {"TDateEntryForm"},
       listing_up},
      {"Run, then Enter",
       "SpeciesSeen",
       {{[] { return ModalUp<TRptCritForm>() != nullptr; }, Keys({"Alt+R", "Return"})}},
       [] { return ModalUp<QDialog>() && ModalUp<QDialog>()->inherits("quillo::TReportForm"); },
       {"TPrintOptForm", "TReportForm"},
       {"TDateEntryForm"},
       [] { return true; }},
      {"Legend, then Esc",
       "SpeciesSeen",
       {{[] { return ModalUp<TRptCritForm>() != nullptr; }, Keys({"Alt+R"})},
        {[] { return ModalUp<TPrintOptForm>() != nullptr; }, Keys({"Alt+G", "Escape"})}},
       [] { return ModalUp<TPrintOptForm>() != nullptr; },
       {"TPrintOptForm", "TLegendForm"},
       {"TDateEntryForm"},
       [] { return ModalUp<TPrintOptForm>() != nullptr; }},
      {"Edit in a listing, then Esc",
       "Listings1",
       {{[] { return ModalUp<TListCritform>() != nullptr; }, Keys({"Alt+L"})},
        {[] { return ModalUp<TSequenceForm>() != nullptr; }, Keys({"Return"})},
        {listing_up, Keys({"Alt+E", "Escape"})}},
       [&] { return listing_up() && ModalUp<QDialog>() == ModalUp<TListCritform>(); },
       {"TSequenceForm", "TListForm", "TEditForm"},
       {},
       listing_up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShownWindows shown;
    bool still_up = false;
    // Done once every window the keys open has come up.
    auto reached = [&] {
      return std::all_of(c.opened.begin(), c.opened.end(),
                         [&](const std::string& name) { return shown.Count(name) > 0; }) &&
             c.reached();
    };
    const bool done = Run(c.item, c.steps, reached, [&] { still_up = c.still_up(); });
    EXPECT_TRUE(done) << "the keys never reached the window they were for";
    const std::vector<std::string>& wanted = c.opened;
    std::vector<std::string> seen;
    for (const std::string& name : shown.names)
      if (std::find(wanted.begin(), wanted.end(), name) != wanted.end() ||
          std::find(c.never.begin(), c.never.end(), name) != c.never.end())
        seen.push_back(name);
    EXPECT_EQ(seen, wanted);
    EXPECT_TRUE(still_up) << "the window the keys were typed in was left";
    EXPECT_TRUE(MainListHasTheKeys());
  }
}

// The Backup window: Alt+1, End, Alt+3 (back up), Alt+4 (view the archive)
// and Esc at once. The keys after Alt+3 were typed before the user could
// see what the backup would bring: once it is written they press no button
// of the Backup window, which stays up without the archive viewer.
TEST_F(KeysAsWindowsOpen, KeysTypedWithBackUpPressNoButtonOnceItIsWritten) {
  PrepareBackups();
  ShownWindows shown;
  bool backup_up = false;
  auto written = [this] {
    for (const auto& entry : std::filesystem::directory_iterator(dir / "backups"))
      if (entry.path().extension() == ".QLZ") return true;
    return false;
  };
  const bool done = Run(
      "BackUp",
      {{[] { return ModalUp<TBackupForm>() != nullptr; },
        Keys({"Alt+1", "End", "Alt+3", "Alt+4", "Escape"})}},
      [&] { return written() && qobject_cast<TBackupForm*>(QApplication::activeModalWidget()); },
      [&] { backup_up = ModalUp<TBackupForm>() != nullptr; });
  EXPECT_TRUE(done) << "the backup was never written";
  EXPECT_EQ(shown.Count("TViewArchiveForm"), 0u);
  EXPECT_TRUE(backup_up) << "the Esc closed the Backup window";
  EXPECT_TRUE(MainListHasTheKeys());
}

// A sighting typed in one run of keys with the date 2/30/2021: the question
// whether 2/28/2021 will do comes up in the middle of the run. The keys
// typed on at once (the places table's Enter, the comment, an N among its
// letters, its Enter) answer nothing and reach no other window; the first
// key typed once the user has read it answers it.
TEST_F(KeysAsWindowsOpen, AQuestionInTheMiddleOfARunOfKeysTakesOnlyKeysTypedOnceItIsUp) {
  window->View().SelectCell(1);  // the bird below the first family heading
  ASSERT_FALSE(window->View().SelectedNode()->record.IsFamily());
  test::Typist typist;
  ShownWindows shown;
  std::string asked;
  bool still_asking = false;
  Steps user;
  user.Then([&] { return ModalUp<TConfirmMess>() != nullptr && typist.Taken(); },
            [&] {
              asked = ModalUp<TConfirmMess>()->MessageLabel->text().toStdString();
              // Every key of the run has come in; the user reads the
              // question for longer than it takes no key.
              QTest::qWait(kQuestionQuietMs + 300);
              still_asking = ModalUp<TConfirmMess>() != nullptr;
              typist.Type(Keys({"Y"}));
            });
  user.Then([] { return ModalUp<TPlacesTable>() != nullptr; }, [this] { StartLeaving(); });
  user.WhenStalled([this] { StartLeaving(); });
  typist.Type(Keys({"Return"}) + Text("2") + Keys({"Tab"}) + Text("30") + Keys({"Tab"}) +
              Text("21") + Keys({"Return", "Return"}) + Text("singing") + Keys({"Return"}));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return user.Done() && NothingLeftOpen(); }, 2 * test::kPatienceMs))
      << "stopped before step " << user.Reached() + 1;
  StopLeaving();
  EXPECT_NE(asked.find("February 2021 has no day 30"), std::string::npos) << asked;
  EXPECT_TRUE(still_asking) << "the keys typed on answered the question";
  EXPECT_EQ(shown.Count("TConfirmMess"), 1u);
  EXPECT_EQ(shown.Count("TPlacesTable"), 1u) << "the Y typed once it was up answered no question";
  EXPECT_EQ(shown.Count("TCommentForm"), 0u);
  EXPECT_TRUE(MainListHasTheKeys());
}

// A data-set switch asks to stay for what the data set holds: the Journal
// to print, the fresh data to back up. Esc typed once the question is up
// (Alt+F, 2, then Esc) leaves the data set open and the Journal as it was;
// it says nothing of staying, as Yes does.
TEST_F(KeysAsWindowsOpen, EscOnAQuestionToStayLeavesTheDataSetOpen) {
  struct Case {
    const char* name;
    std::function<void()> before;
    const char* question;
  } cases[] = {
      {"fresh data", [&] { state.NoFreshData = false; }, "You may have fresh data"},
      {"a Journal",
       [&] {
         state.Journal.push_back(JournalNodeType{1, 10, 1, 0});
       },
       "There is a Journal for this data set."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    const std::vector<JournalNodeType> journal = state.Journal;
    test::Typist typist;
    ShownWindows shown;
    std::string asked;
    Steps user;
    user.Then([&] { return ModalUp<TConfirmMess>() != nullptr && typist.Taken(); },
              [&] {
                asked = ModalUp<TConfirmMess>()->MessageLabel->text().toStdString();
                // The user reads the question for longer than it takes no key.
                QTest::qWait(kQuestionQuietMs + 300);
                typist.Type(Keys({"Escape"}));
              });
    user.WhenStalled([this] { StartLeaving(); });
    typist.Type(Keys({"Alt+F", "2"}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return user.Done() && typist.Taken() && !QApplication::activeModalWidget(); },
        2 * test::kPatienceMs));
    test::LetKeysSettle(typist);
    StopLeaving();
    EXPECT_NE(asked.find(c.question), std::string::npos) << asked;
    EXPECT_EQ(state.DataSetName, "SAMPLE");
    EXPECT_EQ(shown.Count("TXWForm"), 0u) << "the data set was switched";
    EXPECT_EQ(shown.Count("TQloMess"), 0u) << "a message came up";
    EXPECT_EQ(state.Journal, journal);
    EXPECT_TRUE(MainListHasTheKeys());
    state.Journal.clear();
    state.NoFreshData = true;
  }
}

// Alt+D, Alt+P and Alt+C work the Fix buttons as their clicks do, and Enter
// typed at once records the bird with what was just fixed: after a sighting
// the button goes down before the entry starts; before any, the Fix
// buttons' message comes up and no entry starts (the Enter, typed before
// the message was up, is dropped).
TEST_F(KeysAsWindowsOpen, TheFixKeysWorkTheirButtonsBeforeTheKeysTypedAfterThem) {
  struct Case {
    const char* name;
    const char* key;
    bool recorded;  // a sighting was recorded since the Fix buttons were let go
    QPushButton* TQloMain::*button;
    bool down;          // the button afterwards
    const char* first;  // the first window of the entry, or null for none
    bool fixed[3];      // date, place, comment as the entry started
  } cases[] = {
      {"Alt+D after a sighting",
       "Alt+D",
       true,
       &TQloMain::DateButton,
       true,
       "TPlacesTable",
       {true, false, false}},
      {"Alt+P after a sighting",
       "Alt+P",
       true,
       &TQloMain::PlaceButton,
       true,
       "TDateEntryForm",
       {false, true, false}},
      {"Alt+C after a sighting",
       "Alt+C",
       true,
       &TQloMain::CommentButton,
       true,
       "TDateEntryForm",
       {false, false, true}},
      {"Alt+D before any sighting", "Alt+D", false, &TQloMain::DateButton, false, nullptr, {}},
  };
  const int place = state.CurPlace != 0 ? state.CurPlace : 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->findChild<QAction*>("PopAltQ")->trigger();  // every Fix button up
    state.FixAllowed = c.recorded;
    state.CurPlace = place;
    window->View().SelectCell(1);  // the bird below the first family heading
    ASSERT_FALSE(window->View().SelectedNode()->record.IsFamily());
    test::Typist typist;
    ShownWindows shown;
    std::string said;
    bool fixed[3] = {};
    Steps user;
    user.Then(
        [&] {
          QWidget* modal = QApplication::activeModalWidget();
          return typist.Typed() && modal && modal->isVisible() &&
                 !modal->inherits("quillo::TXWForm");
        },
        [&] {
          if (auto* message = ModalUp<TQloMess>())
            said = message->MessageLabel->text().toStdString();
          fixed[0] = state.FixDate;
          fixed[1] = state.FixPlace;
          fixed[2] = state.FixComment;
          StartLeaving();
        });
    user.WhenStalled([this] { StartLeaving(); });
    typist.Type(Keys({c.key, "Return"}));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return user.Done() && NothingLeftOpen(); }, 2 * test::kPatienceMs));
    StopLeaving();
    EXPECT_EQ((window.get()->*c.button)->isChecked(), c.down);
    if (c.first) {
      ASSERT_FALSE(shown.names.empty());
      EXPECT_EQ(shown.names.front(), c.first);
      EXPECT_EQ(fixed[0], c.fixed[0]);
      EXPECT_EQ(fixed[1], c.fixed[1]);
      EXPECT_EQ(fixed[2], c.fixed[2]);
    } else {
      EXPECT_EQ(said, "You must record a sighting to have anything to \"Fix\"");
      EXPECT_EQ(shown.Count("TDateEntryForm"), 0u) << "an entry started";
    }
    EXPECT_TRUE(MainListHasTheKeys());
  }
  window->findChild<QAction*>("PopAltQ")->trigger();
}

// The controls worked by a key of their own, the key typed at once after the
// one that opens their window: the Backup window's Help (Alt+H) and Done
// (Alt+D, which asks first when nothing was backed up), the print options'
// Report Viewer (Alt+V) and Legend (Alt+G), the print preview's PgUp
// (Alt+U, after End), the listing's font button (Alt+A). None of the keys
// reaches the window beneath (the main window's Help menu and Date Fix, the
// criteria's Attributes).
TEST_F(KeysAsWindowsOpen, EachControlsKeyTypedAsItsWindowOpensWorksIt) {
  PrepareBackups();
  auto up = [](const char* name) {
    return [name] {
      QWidget* modal = QApplication::activeModalWidget();
      return modal && modal->isVisible() && modal->inherits(name);
    };
  };
  auto main_list = [&] { return QApplication::activeWindow() == window.get(); };
  auto listing_up = [&] {
    return ModalUp<TListCritform>() != nullptr && window->ListForm().isVisible() &&
           QApplication::activeWindow() == &window->ListForm();
  };
  QFont listing_font;
  QFont font_before;
  int page = 0, pages = 0;
  struct Case {
    const char* name;
    const char* item;
    std::vector<std::pair<std::function<bool()>, std::vector<Keystroke>>> steps;
    std::function<bool()> reached;
    const char* opened;  // the window the key opens, or null
    std::vector<std::string> never;
    std::function<void()> seen;
  } cases[] = {
      {"Help in the Backup window",
       nullptr,
       {{main_list, Keys({"Alt+W", "Alt+H"})}},
       up("quillo::THelpForm"),
       "THelpForm",
       {"TQloMess"},
       [] {}},
      {"Done in the Backup window",
       nullptr,
       {{main_list, Keys({"Alt+W", "Alt+D"})}},
       [] {
         auto* question = ModalUp<TConfirmMess>();
         return question && question->MessageLabel->text().contains("copy-and-paste");
       },
       "TConfirmMess",
       {},
       [] { ModalUp<TConfirmMess>()->YesButton->click(); }},
      {"Report Viewer in the print options",
       "SpeciesSeen",
       {{up("quillo::TRptCritForm"), Keys({"Alt+R", "Alt+V"})}},
       up("quillo::TColumnForm"),
       "TColumnForm",
       {"TDateEntryForm"},
       [] {}},
      {"Legend in the print options",
       "SpeciesSeen",
       {{up("quillo::TRptCritForm"), Keys({"Alt+R", "Alt+G"})}},
       up("quillo::TLegendForm"),
       "TLegendForm",
       {"TDateEntryForm"},
       [] {}},
      {"PgUp in the print preview",
       "SpeciesSeen",
       {{up("quillo::TRptCritForm"), Keys({"Alt+R"})},
        {up("quillo::TPrintOptForm"), Keys({"Alt+R", "End", "Alt+U"})}},
       [] {
         auto* preview = ModalUp<TReportForm>();
         return preview && preview->PageCount() > 2 &&
                preview->CurrentPage() == preview->PageCount() - 1;
       },
       "TReportForm",
       {},
       [&] {
         auto* preview = static_cast<TReportForm*>(QApplication::activeModalWidget());
         page = preview->CurrentPage();
         pages = preview->PageCount();
       }},
      {"the font button of the listing",
       "Listings1",
       {{up("quillo::TListCritform"), Keys({"Alt+L"})},
        {up("quillo::TSequenceForm"), Keys({"Return", "Alt+A"})}},
       // The button clicks a moment after its key.
       [&] { return listing_up() && !(window->ListForm().ListingFont() == font_before); },
       nullptr,
       {"TAttrForm"},
       [&] { listing_font = window->ListForm().ListingFont(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    font_before = window->ListForm().ListingFont();
    // An Alt+D that reached the main window would put its Date Fix button
    // down.
    state.FixAllowed = true;
    ShownWindows shown;
    const bool done = Run(
        c.item, c.steps, [&] { return (!c.opened || shown.Count(c.opened) > 0) && c.reached(); },
        c.seen);
    EXPECT_TRUE(done) << "the key did not work its control";
    if (c.opened) EXPECT_EQ(shown.Count(c.opened), 1u);
    for (const std::string& name : c.never) EXPECT_EQ(shown.Count(name), 0u) << name;
    EXPECT_TRUE(MainListHasTheKeys());
    EXPECT_FALSE(window->DateButton->isChecked()) << "the main window's Date Fix went down";
    window->findChild<QAction*>("PopAltQ")->trigger();
    if (std::string(c.name) == "PgUp in the print preview") {
      EXPECT_GT(pages, 2);
      EXPECT_EQ(page, pages - 1);
    }
    if (std::string(c.name) == "the font button of the listing") {
      EXPECT_FALSE(listing_font == font_before) << "the font stayed as it was";
    }
  }
}

// The listing's arrows work by keys: Ctrl+Down and Ctrl+Up move one line as
// the single arrows do, Page Down and Page Up a page as the double arrows
// do; each button names its key in its hint.
TEST_F(KeysAsWindowsOpen, TheListingsArrowsHaveKeysThatDoWhatTheyDo) {
  TListForm& listing = window->ListForm();
  struct Press {
    QPushButton* TListForm::*button;
    const char* key;
  } presses[] = {
      {&TListForm::ScrollDnBtn, "Ctrl+Down"}, {&TListForm::ScrollDnBtn, "Ctrl+Down"},
      {&TListForm::ScrollDnBtn, "Ctrl+Down"}, {&TListForm::ScrollUpBtn, "Ctrl+Up"},
      {&TListForm::PgDnBtn, "PgDown"},        {&TListForm::PgDnBtn, "PgDown"},
      {&TListForm::PgUpBtn, "PgUp"},          {&TListForm::ScrollDnBtn, "Ctrl+Down"},
  };
  for (const Press& press : presses) {
    QPushButton* button = listing.*press.button;
    EXPECT_EQ(GivenKey(button), QKeySequence(press.key)) << button->objectName().toStdString();
    EXPECT_TRUE(
        button->toolTip().contains(QKeySequence(press.key).toString(QKeySequence::NativeText)))
        << button->toolTip().toStdString();
  }
  // Where each press leaves the listing: clicked, then typed from the same
  // start.
  using Place = std::pair<size_t, int>;
  std::vector<Place> clicked, typed;
  auto place = [&] { return Place{listing.Logic().First(), listing.Logic().Row()}; };
  test::Typist typist;
  Steps user;
  user.Then([] { return ModalUp<TListCritform>() != nullptr; },
            [&] { typist.Type(Keys({"Alt+L"})); });
  user.Then([&] { return ModalUp<TSequenceForm>() != nullptr && typist.Typed(); },
            [&] { typist.Type(Keys({"Return"})); });
  user.Then(
      [&] {
        return listing.isVisible() && typist.Typed() && QApplication::activeWindow() == &listing;
      },
      [&] {
        for (const Press& press : presses) {
          QTest::mouseClick(listing.*press.button, Qt::LeftButton);
          clicked.push_back(place());
        }
        listing.Logic().FirstPage();
        listing.Logic().StartOfWindow();
        typist.Type(Keys({presses[0].key}));
      });
  for (size_t k = 0; k < std::size(presses); ++k)
    user.Then([&] { return test::KeysSettled(typist); },
              [&, k] {
                typed.push_back(place());
                if (k + 1 < std::size(presses))
                  typist.Type(Keys({presses[k + 1].key}));
                else
                  StartLeaving();
              });
  user.WhenStalled([this] { StartLeaving(); });
  window->findChild<QAction*>("Listings1")->trigger();
  EXPECT_TRUE(NothingLeftOpen());
  StopLeaving();
  EXPECT_TRUE(user.Done()) << "stopped before step " << user.Reached() + 1;
  EXPECT_EQ(typed, clicked);
  ASSERT_EQ(clicked.size(), std::size(presses));
  EXPECT_NE(clicked[2], clicked[0]) << "the single arrow did not move";
  EXPECT_NE(clicked[5], clicked[3]) << "the double arrow did not move";
}

}  // namespace
}  // namespace quillo
