// The listing criteria and Sequence dialogs driven through the main window on
// a builder-made program folder: the species is picked with a real double
// click in the main list, the listing made with the real Sequence dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "checklists/checklist_services_impl.h"
#include "core/io/file_names.h"
#include "core/rules/place_helpers.h"
#include "data/home_builder.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/name_form.h"
#include "entry/windows/places_table.h"
#include "entry/windows/plist_form.h"
#include "entry/windows/trip_window.h"
#include "mainwin/main_window.h"
#include "reports/stored_listings.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/sequence_form.h"
#include "reports/windows/stored_listing_forms.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Saves a picture only when QUILLO_SHOT_DIR is set, as <folder>/<name>.png; otherwise it does
// nothing, so the tests run the same without it.
void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

// Runs `step` once a modal window of class T is up.
template <typename T>
void WhenShown(std::function<void(T*)> step) {
  // The timer belongs to the application, not to a window, so it outlives the modal windows it
  // waits for. The step must be queued before the call that opens the modal, because that call
  // returns only once the modal closes.
  auto* timer = new QTimer(QApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, step]() {
    auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
    // A window of another class, or one not yet visible, leaves the timer polling on the next 5 ms
    // tick.
    if (!window || !window->isVisible()) return;
    // The timer is stopped and queued for deletion before the step runs. A step that opens further
    // modals spins nested event loops, and a still-running timer would call it again there.
    timer->stop();
    timer->deleteLater();
    step(window);
  });
  timer->start();
}

class ListingCriteriaWindow : public ::testing::Test {
 protected:
  // The program folder is built once and shared by every test in the suite. Tests that depend on
  // the stored-listings file remove it themselves.
  static void SetUpTestSuite() {
    home_ = new test::TempDir;
    test::MakeHome(*home_ / "home", test::SampleHomeSources(3));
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
    // Any listing result is recorded and the listing released at once, so the tests check what
    // would be listed without a listing window on show.
    window->ListingsOf().Host().ShowListing = [this](ListingResult result) {
      listed.push_back(result);
      window->ListingsOf().Release();
    };
  }
  void TearDown() override { test::CloseMainWindow(window, ui); }

  static test::TempDir* home_;
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
  std::vector<ListingResult> listed;
};

test::TempDir* ListingCriteriaWindow::home_ = nullptr;

TEST_F(ListingCriteriaWindow, ASpeciesPickedInTheMainListIsListedInDateOrder) {
  // First opening: all species, no key word, normal dates and normal listing, and SSBtn disabled
  // until a species is chosen. Species starts the pick in the main list.
  WhenShown<TListCritform>([](TListCritform* form) {
    EXPECT_EQ(form->SpeciesPanel->text(), " [ALL]");
    EXPECT_EQ(form->KeyPanel->text(), " [NONE]");
    EXPECT_TRUE(form->NormalBtn->isChecked());
    EXPECT_TRUE(form->NormalRadio->isChecked());
    EXPECT_FALSE(form->SSBtn->isEnabled());
    Shot(form, "list_criteria");
    QTest::mouseClick(form->SpeciesButton, Qt::LeftButton);
  });
  ListingRequest request;
  // RunListing returns with the main window in pick mode: Abort enabled, World disabled and the
  // cancel label shown.
  EXPECT_TRUE(window->ListingsOf().RunListing(request));
  EXPECT_TRUE(state.ListPickMode);
  EXPECT_TRUE(window->AbortButton->isEnabled());
  EXPECT_FALSE(window->WorldButton->isEnabled());
  EXPECT_TRUE(window->CancelLabel->isVisible());

  // The first seen species on the page.
  QTableWidget* grid = window->MasterGrid;
  const int rows = grid->rowCount();
  int cell = 0;
  const SpeciesNode* node = nullptr;
  // Slots has one entry per grid cell and may hold null. The loop stops at the first species row,
  // not a family, with the '*' seen mark.
  for (; cell < static_cast<int>(window->View().Slots().size()); ++cell) {
    node = window->View().Slots()[cell];
    if (node && !node->record.IsFamily() && node->record.seen_mark == '*') break;
  }
  ASSERT_LT(cell, static_cast<int>(window->View().Slots().size()));
  const int16_t species = node->record.species_number;
  const std::string name = node->record.english_name;

  bool sequence_shown = false;
  // Queued before the double click, which reopens the criteria as a modal and returns only once it
  // closes.
  WhenShown<TListCritform>([&](TListCritform* form) {
    EXPECT_EQ(form->SpeciesPanel->text(), QString::fromStdString(" " + name));
    EXPECT_TRUE(form->SSBtn->isEnabled());
    WhenShown<TSequenceForm>([&](TSequenceForm* sequence) {
      sequence_shown = true;
      EXPECT_TRUE(sequence->SpeciesBtn->isChecked());  // the first time
      Shot(sequence, "sequence");
      // On its label: a radio button takes clicks on its circle and caption only.
      QTest::mouseClick(sequence->DateBtn, Qt::LeftButton, Qt::NoModifier,
                        QPoint(8, sequence->DateBtn->height() / 2));
      QTest::mouseClick(sequence->OKBtn, Qt::LeftButton);
    });
    // OK runs a listing through the Sequence step queued above; the criteria stay open afterwards.
    QTest::mouseClick(form->OKButton, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());  // the dialog stays for another listing
    // Escape closes the criteria, so the double click below can return.
    QTest::keyClick(form, Qt::Key_Escape);
  });
  // Cells fill column by column: cell k is row k % rows, column k / rows. With 30 rows, cell 35 is
  // row 5 of column 1.
  const QRect rect = grid->visualItemRect(grid->item(cell % rows, cell / rows));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());

  EXPECT_TRUE(sequence_shown);
  EXPECT_FALSE(state.ListPickMode);
  EXPECT_FALSE(window->AbortButton->isEnabled());
  EXPECT_TRUE(window->WorldButton->isEnabled());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].sequence, kByDate);
  EXPECT_EQ(listed[0].title, "Sighting Record Listing");
  ASSERT_FALSE(listed[0].records.empty());
  EXPECT_FALSE(state.ListingOpen);
  // Every record listed is of the species, in date order.
  SightingFile file(ui, (state.DataDir / file_names::kSightings).string());
  ASSERT_TRUE(file.OpenSF());
  DateCodeType previous = 0;
  // Each listed reference is read back from the sighting file; dates must never decrease, starting
  // from 0.
  for (int32_t ref : listed[0].records) {
    uint8_t bytes[kSightingRecSize];
    engine::GetRec(file.SightFile(), ref, bytes);
    ASSERT_TRUE(engine::IsamOK);
    const SightingRecType record = UnpackSighting(bytes);
    EXPECT_EQ(record.species, species);
    EXPECT_GE(record.date, previous);
    previous = record.date;
  }
  file.CloseSF();
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  // Quit: the next opening starts cleared.
  WhenShown<TListCritform>([](TListCritform* form) {
    EXPECT_EQ(form->SpeciesPanel->text(), " [ALL]");
    form->CancelButton->click();
  });
  window->ShowListCriteria();
}

TEST_F(ListingCriteriaWindow, TheRedXCancelsThePick) {
  // click() presses the button directly, without a mouse event at its position.
  WhenShown<TListCritform>([](TListCritform* form) { form->SpeciesButton->click(); });
  window->ShowListCriteria();
  ASSERT_TRUE(state.ListPickMode);
  WhenShown<TListCritform>([](TListCritform* form) {
    EXPECT_EQ(form->SpeciesPanel->text(), " [ALL]");
    form->CancelButton->click();
  });
  // Abort ends the pick and brings the criteria back, answered by the step queued just above.
  QTest::mouseClick(window->AbortButton, Qt::LeftButton);
  EXPECT_FALSE(state.ListPickMode);
  EXPECT_FALSE(window->AbortButton->isEnabled());
}

// Esc during the species pick ("Double-click a species for listing") ends it
// as the red X does: the criteria come back with no species chosen.
TEST_F(ListingCriteriaWindow, EscapeCancelsThePick) {
  WhenShown<TListCritform>([](TListCritform* form) { form->SpeciesButton->click(); });
  window->ShowListCriteria();
  ASSERT_TRUE(state.ListPickMode);
  ASSERT_TRUE(window->CancelLabel->isVisible());
  bool back = false;
  WhenShown<TListCritform>([&](TListCritform* form) {
    back = true;
    EXPECT_EQ(form->SpeciesPanel->text(), " [ALL]");
    form->CancelButton->click();
  });
  // The Escape is sent to the master grid, not to the window.
  QTest::keyClick(window->MasterGrid, Qt::Key_Escape);
  EXPECT_TRUE(back);
  EXPECT_FALSE(state.ListPickMode);
  EXPECT_FALSE(window->AbortButton->isEnabled());
  EXPECT_FALSE(window->CancelLabel->isVisible());
  EXPECT_TRUE(window->WorldButton->isEnabled());
}

// Store refuses a name of blanks only and its name window stays open for
// another; storing again under a stored name is asked and then told once;
// Load's Delete asks first, naming the set-up, and No keeps it; Cancel in
// Load says nothing.
TEST_F(ListingCriteriaWindow,
       StoredListingsRefuseABlankNameReplaceWithOneMessageAndAskBeforeDeleting) {
  // With no stored-listings file, the first store creates it and the first name is new.
  const fs::path file = state.DataDir / file_names::kStoredListings;
  fs::remove(file);
  // Queues the name dialog's answer, typing the name and Return, then presses Store.
  auto store_as = [](TListCritform* form, const char* name) {
    WhenShown<TReportNameForm>([name](TReportNameForm* dialog) {
      QTest::keyClicks(dialog->NameEdit, name);
      QTest::keyClick(dialog->NameEdit, Qt::Key_Return);
    });
    QTest::mouseClick(form->StoreBtn, Qt::LeftButton);
  };
  // -1 marks a count not reached; the counts are taken inside the nested steps and checked after
  // the modal closes.
  int after_no = -1, after_yes = -1;
  WhenShown<TListCritform>([&](TListCritform* form) {
    // Clears earlier texts, so the counts below hold only this store.
    ui.shown.clear();
    QTest::mouseClick(form->ThisYrBtn, Qt::LeftButton);
    bool stayed_open = false;
    std::vector<std::string> said_while_open;
    WhenShown<TReportNameForm>([&](TReportNameForm* dialog) {
      // Four blanks and Return are refused with one message. The dialog stays open and no file is
      // written yet.
      QTest::keyClicks(dialog->NameEdit, "    ");
      QTest::keyClick(dialog->NameEdit, Qt::Key_Return);
      stayed_open = dialog->isVisible();
      said_while_open = ui.Texts("mess");
      EXPECT_FALSE(fs::exists(file));
      // What is typed next replaces the blanks.
      QTest::keyClicks(dialog->NameEdit, "Spring walk");
      QTest::keyClick(dialog->NameEdit, Qt::Key_Return);
    });
    QTest::mouseClick(form->StoreBtn, Qt::LeftButton);
    EXPECT_TRUE(stayed_open);
    ASSERT_EQ(said_while_open.size(), 1u);
    EXPECT_NE(said_while_open[0].find("blanks only"), std::string::npos) << said_while_open[0];
    EXPECT_EQ(ui.Texts("info"), std::vector<std::string>{"Spring walk stored for future use"});
    EXPECT_EQ(ui.shown.size(), 2u) << ui.LastText();
    ui.shown.clear();
    // answers feeds the questions in order: true is Yes to OVERWRITE.
    ui.answers = {true};
    store_as(form, "Spring walk");
    EXPECT_EQ(ui.Texts("confirm"),
              std::vector<std::string>{"A listing by that name is already stored - OVERWRITE?"});
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Stored listing replaced"});
    EXPECT_EQ(ui.shown.size(), 2u) << ui.LastText();

    ui.shown.clear();
    // The first delete question is answered No and the second Yes. The list count after each, 1
    // then 0, shows which answer removed the entry.
    ui.answers = {false, true};
    WhenShown<TStoredListingForm>([&](TStoredListingForm* stored) {
      stored->StoredListingListBox->setCurrentRow(0);
      QTest::mouseClick(stored->DeleteBtn, Qt::LeftButton);
      after_no = stored->StoredListingListBox->count();
      QTest::mouseClick(stored->DeleteBtn, Qt::LeftButton);
      after_yes = stored->StoredListingListBox->count();
      QTest::mouseClick(stored->CancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(form->LoadBtn, Qt::LeftButton);
    // Cancel in Load adds no message.
    EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
    form->CancelButton->click();
  });
  window->ShowListCriteria();
  EXPECT_EQ(after_no, 1);
  EXPECT_EQ(after_yes, 0);
  // The overwrite question was cleared before Load, so only the two delete questions remain, each
  // with No as its default.
  const auto questions = ui.Texts("confirm");
  ASSERT_EQ(questions.size(), 2u);
  for (const auto& shown : ui.shown) {
    if (shown.kind != "confirm") continue;
    EXPECT_EQ(shown.text, "OK to DELETE the stored listing \"Spring walk\"?");
    EXPECT_TRUE(shown.no_default);
  }
  // After the last delete the file may remain but be empty; either case counts as 0 bytes.
  EXPECT_EQ(fs::exists(file) ? fs::file_size(file) : 0u, 0u);
}

// Adding a trip in the trip log opened from the dialog works on the trip's
// own dates: the criteria's range stays as it was.
TEST_F(ListingCriteriaWindow, ATripAddedFromTheDialogLeavesTheRange) {
  // from and to hold This Year's range, read before the trip log runs.
  DateCodeType from = 0, to = 0;
  bool date_seen = false;
  WhenShown<TListCritform>([&](TListCritform* form) {
    form->ThisYrBtn->click();
    from = state.DateFrom;
    to = state.DateTo;
    // Season and First Sighting are set for the picture, then undone so only This Year remains.
    form->SeasonBtn->click();
    form->FirstSightRadio->click();
    Shot(form, "list_criteria_season_firsts");
    form->ThisYrBtn->click();
    form->NormalRadio->click();
    // The nested steps follow the trip log's chain. Add opens the places table, and rejecting it
    // leads to the start date. OK there leads to the end date, and rejecting that ends the chain.
    WhenShown<TTripForm>([&](TTripForm* log) {
      WhenShown<TPlacesTable>([&, log](TPlacesTable* places) {
        WhenShown<TDateEntryForm>([&, log](TDateEntryForm* start) {
          date_seen = true;
          WhenShown<TDateEntryForm>([log](TDateEntryForm* end) {
            end->reject();
            // Quit is queued on the log so it runs after the end-date dialog has finished closing,
            // not inside it.
            QTimer::singleShot(0, log, [log] { log->QuitBtn->click(); });
          });
          start->DateOKButton->click();
        });
        places->reject();
      });
      log->AddBtn->click();
    });
    form->TripBtn->click();
    // After the trip log returns, the state's dates and ListCrit both keep This Year's range, and
    // the From panel still matches FromDateRec.
    EXPECT_EQ(state.DateFrom, from);
    EXPECT_EQ(state.DateTo, to);
    EXPECT_EQ(state.ListCrit.date_from, from);
    EXPECT_EQ(state.ListCrit.date_to, to);
    EXPECT_EQ(form->FromPanel->text().toStdString(), DatePanelText(state.FromDateRec));
    form->CancelButton->click();
  });
  window->ShowListCriteria();
  EXPECT_TRUE(date_seen);
  EXPECT_EQ(state.ListCrit.date_from, 0);  // Quit cleared the criteria
  EXPECT_NE(from, 0);
  EXPECT_NE(to, 0);
}

// Clear and Store once shared Alt+R, so the letter pressed neither: a
// listing by place then kept the old date range. Each now has a letter of
// its own, typed as the window system delivers it: Alt+R clears the dates,
// Alt+H sets This Year and Alt+T stores.
TEST_F(ListingCriteriaWindow, AltLettersClearTheDatesAndStore) {
  std::vector<std::string> steps;
  WhenShown<TListCritform>([&](TListCritform* form) {
    // Keys sent through the window handle reach the active window, so the form is made active
    // first.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto type = [form](Qt::Key key) {
      QTest::keyClick(form->windowHandle(), key, Qt::AltModifier);
    };
    form->ThisYrBtn->click();
    ASSERT_NE(state.ListCrit.date_from, 0);
    type(Qt::Key_R);
    // The key goes through the event queue, so the change is awaited for up to 2 s. A step is
    // logged only if its effect showed.
    if (QTest::qWaitFor([&] { return state.ListCrit.date_from == 0; }, 2000))
      steps.push_back("Clear");
    EXPECT_EQ(form->FromPanel->text(), " [ALL]");
    EXPECT_TRUE(form->NormalBtn->isChecked());
    type(Qt::Key_H);
    if (QTest::qWaitFor([&] { return state.ListCrit.date_from != 0; }, 2000))
      steps.push_back("This Year");
    EXPECT_TRUE(form->ThisYrBtn->isChecked());
    // Alt+T opens the name dialog; its step logs Store and cancels, so nothing is stored.
    WhenShown<TReportNameForm>([&steps](TReportNameForm* name) {
      steps.push_back("Store");
      name->CancelBtn->click();
    });
    type(Qt::Key_T);
    // The wait ends once Store is logged or after 2 s, so a missing Store still lets the form be
    // cancelled.
    QTest::qWaitFor([&] { return !steps.empty() && steps.back() == "Store"; }, 2000);
    form->CancelButton->click();
  });
  window->ShowListCriteria();
  EXPECT_EQ(steps, (std::vector<std::string>{"Clear", "This Year", "Store"}));
}

TEST_F(ListingCriteriaWindow, StoresAndLoadsASetUpThroughItsDialogs) {
  WhenShown<TListCritform>([](TListCritform* form) {
    // A key word is set directly on the criteria and Last Year by its button, and both are then
    // stored.
    form->criteria().ApplyKeyWord("spring migrant");
    form->LstYrBtn->click();
    form->Refresh();
    WhenShown<TReportNameForm>([](TReportNameForm* name) {
      EXPECT_EQ(name->NameLabel->text(), "Enter a Listing Description - up to 36 characters");
      QTest::keyClicks(name->NameEdit, "Spring, last year");
      Shot(name, "listing_name");
      QTest::keyClick(name->NameEdit, Qt::Key_Return);
    });
    form->StoreBtn->click();
    // Clear empties the key word, so Load visibly restores it: upper-cased with an underscore for
    // the blank, and Last Year pressed again.
    form->ClearButton->click();
    EXPECT_EQ(form->KeyPanel->text(), " [NONE]");
    WhenShown<TStoredListingForm>([](TStoredListingForm* stored) {
      ASSERT_EQ(stored->StoredListingListBox->count(), 1);
      Shot(stored, "stored_listings");
      stored->SelectBtn->click();
    });
    form->LoadBtn->click();
    EXPECT_EQ(form->KeyPanel->text(), " SPRING_MIGRANT");
    EXPECT_TRUE(form->LstYrBtn->isChecked());
    form->CancelButton->click();
  });
  window->ShowListCriteria();
  EXPECT_EQ(ui.Texts("info"), std::vector<std::string>{"Spring, last year stored for future use"});
  EXPECT_TRUE(fs::exists(state.DataDir / file_names::kStoredListings));
}

// Load before anything is stored says how to store a set-up; No to
// overwriting a stored name stores nothing and says so in one message.
TEST_F(ListingCriteriaWindow, AStoreNotMadeSaysWhyOnce) {
  // With no stored-listings file, Load reports kNoListingsStored and the first Store of Yard is
  // new.
  fs::remove(state.DataDir / file_names::kStoredListings);
  WhenShown<TListCritform>([](TListCritform* form) {
    form->LoadBtn->click();
    // Yard is stored twice; the second store meets the overwrite question, answered No from
    // answers below.
    for (int time = 0; time < 2; ++time) {
      WhenShown<TReportNameForm>([](TReportNameForm* name) {
        QTest::keyClicks(name->NameEdit, "Yard");
        QTest::keyClick(name->NameEdit, Qt::Key_Return);
      });
      form->StoreBtn->click();
    }
    form->CancelButton->click();
  });
  ui.shown.clear();
  // answers is set before ShowListCriteria, which runs the whole queued step.
  ui.answers = {false};  // No to OVERWRITE
  window->ShowListCriteria();
  std::vector<std::string> said;
  // ui.shown holds questions and messages alike in order: four texts in all.
  for (const auto& shown : ui.shown) said.push_back(shown.text);
  EXPECT_EQ(said, (std::vector<std::string>{kNoListingsStored, "Yard stored for future use",
                                            "A listing by that name is already stored - OVERWRITE?",
                                            "Listing not stored - duplicate"}));
  fs::remove(state.DataDir / file_names::kStoredListings);
}

// The Z-LIST is chosen by its place on the Continents page of the places
// table (typed, then Enter); the listing holds the records of every place
// on the list and below it, and no other.
TEST_F(ListingCriteriaWindow, TheZListChosenByItsPlaceListsTheRecordsOfItsPlaces) {
  // Scans place slots 1 to 2250 for the name and returns its place number, or 0 if absent; 0 fails
  // the checks below.
  auto number_of = [&](const std::string& name) -> int16_t {
    for (int slot = 1; slot <= 2250; ++slot)
      if (!state.Places[slot].Empty() && state.Places[slot].name == name)
        return state.Places[slot].place_number;
    return 0;
  };
  const int16_t concord = number_of("Concord"), arizona = number_of("Arizona");
  ASSERT_NE(concord, 0);
  ASSERT_NE(arizona, 0);
  state.ZList = {{"Concord", concord}, {"Arizona", arizona}};

  // What the listing must hold: the records whose place chain passes through
  // a place of the list.
  std::vector<int32_t> expected;
  {
    SightingFile file(ui, (state.DataDir / file_names::kSightings).string());
    ASSERT_TRUE(file.OpenSF());
    // Walks every sighting by key 1 from the start; IsamOK turning false after the last key ends
    // the walk.
    engine::ClearKey(file.SightFile(), 1);
    for (;;) {
      int32_t ref = 0;
      engine::IsamKeyStr key;
      engine::NextKey(file.SightFile(), 1, ref, key);
      if (!engine::IsamOK) break;
      uint8_t bytes[kSightingRecSize];
      engine::GetRec(file.SightFile(), ref, bytes);
      ASSERT_TRUE(engine::IsamOK);
      // The chain gives the place slot at each level, with 0 for none. A record counts if any
      // level is Concord or Arizona, so places below either count too.
      const PlaceChainType chain =
          MakePlaceChain(state.Places, FindPlace(state.Places, UnpackSighting(bytes).place));
      bool inside = false;
      for (int level = 1; level <= kPlaceLevels; ++level) {
        const int slot = chain[static_cast<size_t>(level)];
        if (slot != 0 && (state.Places[slot].place_number == concord ||
                          state.Places[slot].place_number == arizona))
          inside = true;
      }
      if (inside) expected.push_back(ref);
    }
    file.CloseSF();
  }
  ASSERT_FALSE(expected.empty());

  bool zlist_shown = false;
  WhenShown<TListCritform>([&](TListCritform* form) {
    WhenShown<TPlacesTable>([&](TPlacesTable* table) {
      QTabBar* tabs = table->PlacesTabSet;
      // Clicks at the centre of tab 5 to reach that page, then types z-l to select the Z-LIST by
      // name.
      QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(5).center());
      QTest::keyClicks(table->PlacesGrid, "z-l");
      const int slot = table->Editor().SelectedSlot();
      const std::string picked = slot > 0 ? state.Places[slot].name : std::string();
      EXPECT_EQ(picked, "Z-LIST");
      // Without the Z-LIST selected, the table is cancelled and the step returns, so the failure
      // shows in the checks rather than in a hang.
      if (picked != "Z-LIST") {
        table->CancelButton->click();
        return;
      }
      WhenShown<TPListForm>([&](TPListForm* list) {
        zlist_shown = true;
        EXPECT_EQ(list->PListBox->count(), 2);
        QTest::mouseClick(list->OKBtn, Qt::LeftButton);
      });
      // Return on the grid picks the place; for the Z-LIST it opens the place list window with its
      // two entries.
      QTest::keyClick(table->PlacesGrid, Qt::Key_Return);
    });
    QTest::mouseClick(form->PlaceButton, Qt::LeftButton);
    EXPECT_EQ(form->PlacePanel->text(), " Z-LIST");
    Shot(form, "list_criteria_zlist");
    // Without the place list shown, the listing would not be the Z-LIST's, so the criteria are
    // cancelled.
    if (!zlist_shown) {
      form->CancelButton->click();
      return;
    }
    WhenShown<TSequenceForm>(
        [](TSequenceForm* sequence) { QTest::mouseClick(sequence->OKBtn, Qt::LeftButton); });
    // OK brings up the Sequence dialog, accepted as it opens; Cancel then closes the criteria.
    QTest::mouseClick(form->OKButton, Qt::LeftButton);
    form->CancelButton->click();
  });
  window->ShowListCriteria();

  EXPECT_TRUE(zlist_shown);
  ASSERT_EQ(listed.size(), 1u);
  std::vector<int32_t> records = listed[0].records;
  // Both sides are sorted: only the set of records is compared, not the listing order.
  std::sort(records.begin(), records.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(records, expected);
}

}  // namespace
}  // namespace quillo
