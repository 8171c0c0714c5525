// The eBird windows driven offscreen: the export manager, the association
// manager and the hot-spot window.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>

#include "exchange/hot_spots.h"
#include "exchange/windows/association_windows.h"
#include "exchange/windows/ebird_window.h"
#include "platform/context_help.h"
#include "platform/text_gate.h"
#include "tests/entry/window_steps.h"
#include "tests/exchange/archive_fixtures.h"
#include "tests/exchange/ebird_file_checker.h"
#include "tests/exchange/ebird_fixture.h"
#include "tests/support/guide_section.h"
#include "tests/support/qt_app.h"

namespace quillo {
namespace {

using test::DateCode;
namespace fs = std::filesystem;

void Shot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name + ".png");
}

class EBirdWindows : public test::EBirdFixture {
 protected:
  void SetUp() override {
    test::EBirdFixture::SetUp();
    std::vector<HotSpotRecType> spots = {
        {"Lac Saint-Pierre -- marais de la rive nord", "46.2", "-72.8", "PQ", "CA", "L1001"},
        {"Mont Royal, parc du sommet", "45.5", "-73.6", "PQ", "CA", "L3003"},
        {"Hawaii Volcanoes NP -- Kilauea Iki", "19.41", "-155.24", "HI", "US", "L4004"},
    };
    std::string error;
    ASSERT_TRUE(WriteHotSpots(state.ProgDir, spots, &error)) << error;
    // Marsh Trail needs its nation: county -> Quebec -> Canada.
    Place(1801, "Canada", 0);
    state.Places[1351].parent = 1801;
    state.NationTable.push_back(NationRecType{"CA", "Canada"});
  }
  QApplication& app_ = test::EnsureQtApp();
};

TEST_F(EBirdWindows, ExportOfOneOutingFromTheWindow) {
  Sight(10, 1, DateCode(2024, 5, 7), 3, "CA", "by the \"old\" dock");
  Sight(11, 1, DateCode(2024, 5, 7), 1);
  Sight(12, 1, DateCode(2024, 5, 7), 0);
  EBirdListingType listing{listed, 1, DateCode(2024, 5, 7), DateCode(2024, 5, 7)};
  TeBirdForm form(state, ui, listing);
  form.resize(940, 600);
  form.show();
  ASSERT_TRUE(form.FormActivate()) << ui.LastText();
  EXPECT_EQ(form.PlaceLabel->text(), "Marsh Trail");
  EXPECT_EQ(form.StateLabel->text(), "PQ");
  EXPECT_EQ(form.AssocLabel->text(), "No eBird Hot Spot Association");
  EXPECT_EQ(form.DateLabel->text(), "05/07/2024");
  EXPECT_TRUE(form.AssociateBtn->isEnabled());
  EXPECT_TRUE(form.HourEdit->isEnabled());
  EXPECT_EQ(form.ProtocolLabel->text(), "Casual Submission");
  // Export before a name and before the statements.
  form.UpLoadBtn->click();
  EXPECT_EQ(ui.LastText(), "No CSV File name -- click \"Name CSV File\"");
  // F1 there opens the part of the guide that tells of the name.
  EXPECT_EQ(ui.shown.back().work, "ebird-first");
  EXPECT_NE(test::GuideSection("ebird-first").find(ui.LastText()), std::string::npos);
  form.RAWBtn->click();
  EXPECT_EQ(ui.LastText(), "No CSV File name -- click \"Name CSV File\"");
  EXPECT_EQ(ui.shown.back().work, "ebird-first");
  form.AskFileName = [this](const fs::path&) { return dir / "outing.txt"; };
  form.MakeBtn->click();
  EXPECT_NE(ui.LastText().find("requires a file name extension of .CSV"), std::string::npos);
  form.AskFileName = [this](const fs::path&) { return dir / "outing.CSV"; };
  form.MakeBtn->click();
  EXPECT_EQ(form.FileLabel->text().toStdString(), (dir / "outing.CSV").string());
  form.UpLoadBtn->click();
  EXPECT_NE(ui.LastText().find("All Species Were Recorded"), std::string::npos);
  form.SpeciesBox->setCurrentIndex(1);
  form.CountBox->setCurrentIndex(2);
  // The effort: a bad distance goes back to "0.0" with a message.
  form.HourEdit->setText("7");
  form.EditExit(form.HourEdit);
  form.MinutesEdit->setText("5");
  form.EditExit(form.MinutesEdit);
  form.DurationEdit->setText("45");
  form.EditExit(form.DurationEdit);
  form.DistanceEdit->setText("12345.6");
  form.EditExit(form.DistanceEdit);
  EXPECT_EQ(form.DistanceEdit->text(), "0.0");
  EXPECT_NE(ui.LastText().find("out of Range."), std::string::npos) << ui.LastText();
  EXPECT_EQ(form.ProtocolLabel->text(), "Stationary Count");
  form.DistanceEdit->setText("1.75");
  form.EditExit(form.DistanceEdit);
  EXPECT_EQ(form.ProtocolLabel->text(), "Traveling Count");
  form.LatEdit->setText("45.51");
  form.LongEdit->setText("-73.2");
  Shot(&form, "ebird_export_manager");
  form.UpLoadBtn->click();
  EXPECT_NE(ui.LastText().find("eBird Export complete - file at:"), std::string::npos)
      << ui.LastText();
  std::vector<test::EBirdRow> rows;
  const auto broken = test::CheckEBirdFiles({dir / "outing.CSV"}, {}, &rows);
  EXPECT_TRUE(broken.empty()) << broken.front();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][4], "by the 'old' dock");
  EXPECT_EQ(rows[0][9], "07:05");
  EXPECT_EQ(rows[0][12], "Traveling");
  EXPECT_EQ(rows[0][16], "1.75");
  EXPECT_EQ(rows[0][6], "45.51");
  EXPECT_EQ(rows[1][3], "X");  // a 1 without true counts
  // The check listing is there to look over; no staging file stays behind.
  EXPECT_FALSE(fs::exists(dir / "EBIRDBINARY.TMP"));
  const std::string check_listing = test::ReadFile(dir / "ETESTER.TXT");
  EXPECT_EQ(std::count(check_listing.begin(), check_listing.end(), '\n'), 3);

  // RAW: asked first, saying which records it writes; no effort, no observers.
  ui.answers = {true};
  form.RAWBtn->click();
  const auto told = ui.Texts("info");
  EXPECT_NE(std::find(told.begin(), told.end(),
                      "This will export a RAW CSV file of the 3 records listed\n\rwithout regard "
                      "for any Place associations or effort data."),
            told.end());
  rows.clear();
  test::EBirdCheckOptions raw;
  raw.raw = true;
  const auto raw_broken = test::CheckEBirdFiles({dir / "outing.CSV"}, raw, &rows);
  EXPECT_TRUE(raw_broken.empty()) << raw_broken.front();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][12], "Incidental");
  EXPECT_EQ(rows[0][13], "");
  EXPECT_EQ(rows[0][6], "");
}

// Help opens the user guide's chapter on the export, as F1 in the window
// does; no file outside the guide is looked for.
TEST_F(EBirdWindows, HelpOpensTheGuidesChapterOnTheExport) {
  EBirdListingType listing{listed, 1, 0, 0};
  TeBirdForm form(state, ui, listing);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  std::vector<std::pair<QWidget*, QString>> opened;
  InstallContextHelp(
      [&opened](QWidget* over, const QString& anchor) { opened.emplace_back(over, anchor); });
  form.HelpBtn->click();
  QTest::keyClick(form.PartyEdit, Qt::Key_F1);
  InstallContextHelp({});
  ASSERT_EQ(opened.size(), 2u);
  for (const auto& [over, anchor] : opened) {
    EXPECT_EQ(over, &form);
    EXPECT_EQ(anchor, "ebird");
  }
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

// The Party Size takes digits only, as they are typed: a full-width digit
// as its digit, every other key named at once, not on leaving the field.
// What it holds is the number the export writes. (Pastes into it are in the
// table of pasted numbers every number field shares.)
TEST_F(EBirdWindows, ThePartySizeTakesDigitsOnlyAsTheyAreTyped) {
  Sight(10, 1, DateCode(2024, 5, 7), 3);
  EBirdListingType listing{listed, 1, DateCode(2024, 5, 7), DateCode(2024, 5, 7)};
  TeBirdForm form(state, ui, listing);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_TRUE(form.FormActivate()) << ui.LastText();
  ui.shown.clear();
  struct Case {
    const char* what;
    const char* entered;
    const char* shown;
    const char* notice;
  } cases[] = {
      {"typed", "birders \u2013 \u00f3d", "",
       "\"b\", \"i\", \"r\", \"d\", \"e\", \"s\", a blank, \"\u2013\" and \"\u00f3\" cannot be in "
       "a whole number and were not taken."},
      {"typed digits", "12", "12", ""},
      {"typed full-width", "\uff13\uff12", "32", ""},
      {"typed again", "12", "12", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.PartyEdit->setFocus();
    QTest::keyClick(form.PartyEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.PartyEdit, Qt::Key_Delete);
    HideTextGateNotice(form.PartyEdit);
    test::TypeText(form.PartyEdit, QString::fromUtf8(c.entered));
    QApplication::processEvents();
    EXPECT_EQ(form.PartyEdit->text().toStdString(), c.shown);
    EXPECT_EQ(TextGateNotice(form.PartyEdit).toStdString(), c.notice);
  }
  if (const char* folder = std::getenv("QUILLO_SHOT_DIR"))
    form.grab().save(QString(folder) + "/ebird_party_size.png");
  // Leaving the field with a number in it says nothing.
  form.HourEdit->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(form.PartyEdit->text(), "12");
  EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
}

TEST_F(EBirdWindows, ManyPlacesAndDatesDisableTheEffort) {
  Sight(10, 1, DateCode(2024, 5, 7), 3);
  Sight(10, 2, DateCode(2024, 5, 8), 3);
  EBirdListingType listing{listed, 0, 0, 0};
  TeBirdForm form(state, ui, listing);
  form.show();
  ASSERT_TRUE(form.FormActivate());
  EXPECT_EQ(form.PlaceLabel->text(), "MULTIPLE");
  EXPECT_FALSE(form.HourEdit->isEnabled());
  EXPECT_FALSE(form.LatEdit->isEnabled());
  EXPECT_FALSE(form.AssociateBtn->isEnabled());
  EXPECT_EQ(form.DateLabel->text(), "ALL DATES");
  EXPECT_NE(form.OutingInfoLabel->text().indexOf("multiple dates"), -1);
  EXPECT_EQ(ui.Texts("info").size(), 2u);  // the notice of a listing without a place
}

// A listing without a criteria place is announced as what its export then
// writes: casual records at their places' associations, which only the RAW
// export leaves out.
TEST_F(EBirdWindows, AListingWithoutAPlaceSaysWhatItsExportWrites) {
  AssocRecType spot;
  spot.place_name = "Marsh Trail";
  spot.place_number = 1;
  spot.location_id = "L3003";
  spot.hot_spot_name = "Mont Royal, parc du sommet";
  spot.latitude_text = "45.5";
  spot.latitude = 45.5;
  spot.longitude_text = "-73.6";
  spot.longitude = -73.6;
  spot.state = "PQ";
  spot.nation = "CA";
  std::string error;
  ASSERT_TRUE(SaveAssociations(state.DataDir, {spot}, &error)) << error;
  Sight(10, 1, DateCode(2024, 5, 7), 3);
  Sight(11, 2, DateCode(2024, 5, 8), 2);
  EBirdListingType listing{listed, 0, 0, 0};
  TeBirdForm form(state, ui, listing);
  form.show();
  ASSERT_TRUE(form.FormActivate()) << ui.LastText();
  const auto notices = ui.Texts("info");
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0], kNoPlaceNotice);
  EXPECT_EQ(notices[0].find("RAW"), std::string::npos) << notices[0];
  EXPECT_EQ(form.ProtocolLabel->text(), "Casual Submission");

  // What it said: casual records, the associated place at its hot spot.
  state.EBirdFileName = dir / "all.csv";
  form.SpeciesBox->setCurrentIndex(1);
  form.CountBox->setCurrentIndex(1);
  form.UpLoadBtn->click();
  std::vector<test::EBirdRow> rows;
  auto broken = test::CheckEBirdFiles({dir / "all.csv"}, {}, &rows);
  EXPECT_TRUE(broken.empty()) << broken.front();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][5], "Mont Royal, parc du sommet");
  EXPECT_EQ(rows[0][6], "45.5");
  EXPECT_EQ(rows[1][5], "Oak Ridge");
  for (const auto& row : rows) EXPECT_EQ(row[12], "Incidental");
  // The RAW export is the other file: no association.
  ui.answers = {true};
  form.RAWBtn->click();
  rows.clear();
  test::EBirdCheckOptions raw;
  raw.raw = true;
  broken = test::CheckEBirdFiles({dir / "all.csv"}, raw, &rows);
  EXPECT_TRUE(broken.empty()) << broken.front();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][5], "Marsh Trail");
  EXPECT_EQ(rows[0][6], "");
}

// An association kept from the window's Associate counts at once in the
// listing's characteristics, whether a hot spot or typed coordinates; one
// not kept does not.
TEST_F(EBirdWindows, AnAssociationKeptShowsInTheListingAtOnce) {
  Sight(10, 1, DateCode(2024, 5, 7), 3);
  struct Case {
    const char* how;
    bool typed;  // MANUAL STORE, else a hot spot with ASSOCIATE
    bool kept;   // Yes to keeping it for every later export
  };
  const Case cases[] = {
      {"hot spot kept", false, true},
      {"coordinates kept", true, true},
      {"hot spot not kept", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove(state.DataDir / "ASSOCIAT.QLO");
    EBirdListingType listing{listed, 1, DateCode(2024, 5, 7), DateCode(2024, 5, 7)};
    TeBirdForm form(state, ui, listing);
    form.show();
    ASSERT_TRUE(form.FormActivate()) << ui.LastText();
    EXPECT_NE(form.PlacesInfoLabel->text().indexOf("There is NO eBird Hot Spot association"), -1)
        << form.PlacesInfoLabel->text().toStdString();
    test::WhenModalShows([&c](QWidget* modal) {
      auto* spots = qobject_cast<TLatLongForm*>(modal);
      ASSERT_NE(spots, nullptr);
      if (c.typed) {
        QTest::keyClicks(spots->LatEdit, "45.51");
        QTest::keyClicks(spots->LongEdit, "-73.2");
        spots->ManualBtn->click();
      } else {
        spots->LatLongGrid->selectRow(1);
        spots->AssociateBtn->click();
      }
    });
    // "OK to associate ...?" for a hot spot; then whether to keep it.
    ui.answers = c.typed ? std::deque<bool>{c.kept} : std::deque<bool>{true, c.kept};
    form.AssociateBtn->click();
    const QString told = form.PlacesInfoLabel->text();
    if (c.kept) {
      EXPECT_NE(told.indexOf("There is an eBird Hot Spot association for that Place."), -1)
          << told.toStdString();
      EXPECT_FALSE(form.AssociateBtn->isEnabled());
    } else {
      EXPECT_NE(told.indexOf("There is NO eBird Hot Spot association"), -1) << told.toStdString();
    }
    EXPECT_EQ(form.Manager().Facts().associated_places, c.kept ? 1 : 0);
  }
}

TEST_F(EBirdWindows, ACompactScreenGetsTheSmallerWindowAndHintsStayTenSeconds) {
  Sight(10, 1, DateCode(2024, 5, 7), 3);
  EBirdListingType listing{listed, 1, DateCode(2024, 5, 7), DateCode(2024, 5, 7)};
  TeBirdForm form(state, ui, listing);
  form.SetCompactScreen(true);
  form.show();
  ASSERT_TRUE(form.FormActivate());
  EXPECT_TRUE(form.Scaled());
  EXPECT_EQ(form.font().family(), "Arial");
  EXPECT_TRUE(form.font().bold());
  EXPECT_EQ(form.font().pointSize(), 8);
  EXPECT_EQ(form.ProtocolLabel->font().pointSize(), 8);
  // It fits a screen under 768 high.
  EXPECT_LT(form.frameGeometry().height(), 768);
  EXPECT_LE(form.width(), 1024);
  for (QLineEdit* edit : {form.HourEdit, form.DistanceEdit, form.LatEdit})
    EXPECT_EQ(edit->toolTipDuration(), TeBirdForm::kHintMilliseconds);
  Shot(&form, "ebird_export_manager_compact");
  // A second activation does not shrink it again.
  const QSize size = form.size();
  form.FormActivate();
  EXPECT_EQ(form.size(), size);
}

TEST_F(EBirdWindows, ManagerAddsAHotSpotAndDeletesIt) {
  TManageForm manager(state, ui, [] { return 1; });
  manager.resize(920, 560);
  manager.show();
  manager.FormActivate();
  EXPECT_EQ(manager.AssociationGrid->rowCount(), 0);
  // The hot-spot window lists Quebec's hot spots; the second is chosen.
  bool listed_two = false;
  test::WhenModalShows([&](QWidget* modal) {
    auto* form = static_cast<TLatLongForm*>(modal);
    listed_two = form->LatLongGrid->rowCount() == 2;
    Shot(form, "ebird_hot_spot_window");
    form->LatLongGrid->selectRow(1);
    form->AssociateBtn->click();
  });
  ui.answers = {true};  // "OK to associate ..."
  manager.AddBtn->click();
  EXPECT_TRUE(listed_two);
  ASSERT_EQ(manager.AssociationGrid->rowCount(), 1);
  EXPECT_EQ(manager.AssociationGrid->item(0, 0)->text(), "Marsh Trail");
  EXPECT_EQ(manager.AssociationGrid->item(0, 3)->text(), "Mont Royal, parc du sommet");
  EXPECT_EQ(manager.CountLabel->text(), "1 associations");
  manager.AssociationGrid->setCurrentCell(0, 0);
  Shot(&manager, "ebird_association_manager");
  std::vector<AssocRecType> table;
  ASSERT_TRUE(LoadAssociations(state.DataDir, table, nullptr));
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].location_id, "L3003");
  // Delete asks, then rewrites the file and keeps the old one.
  ui.answers = {true};
  manager.DeleteBtn->click();
  EXPECT_EQ(manager.AssociationGrid->rowCount(), 0);
  EXPECT_TRUE(fs::exists(state.DataDir / "ASSOCIAT.BKP"));
  ASSERT_TRUE(LoadAssociations(state.DataDir, table, nullptr));
  EXPECT_TRUE(table.empty());
}

TEST_F(EBirdWindows, AddRefusesLargePlacesAndUnlinkedSites) {
  Place(5, "Lost Pond", 0);  // linked to nothing
  struct Case {
    int place;
    const char* message;
  };
  const Case cases[] = {{0, "No Place selected -- add canceled."},
                        {901, "Too large an area for an association."},
                        {5, "Lost Pond not completely linked"}};
  for (const auto& c : cases) {
    ui.shown.clear();
    TManageForm manager(state, ui, [&c] { return c.place; });
    manager.FormActivate();
    manager.AddBtn->click();
    ASSERT_FALSE(ui.shown.empty()) << c.place;
    EXPECT_EQ(ui.shown.front().text.find(c.message), 0u) << ui.shown.front().text;
  }
}

TEST_F(EBirdWindows, ManualStoreTakesOnlyCoordinatesInRange) {
  TLatLongForm form(state, ui, 1);
  form.FormActivate();
  form.show();
  form.LatEdit->setText("0.0");
  form.LongEdit->setText("-73.2");
  form.ManualBtn->click();  // disabled until something is typed
  EXPECT_TRUE(ui.shown.empty());
  QTest::keyClicks(form.LatEdit, "5");
  EXPECT_TRUE(form.ManualBtn->isEnabled());
  const std::pair<const char*, bool> cases[] = {
      {"0", false}, {"45,5", false}, {"95", false}, {"4.5e1", false}, {"45.5", true}};
  for (const auto& [text, ok] : cases) {
    ui.shown.clear();
    form.LatEdit->setText(text);
    form.ManualStoreClick();
    EXPECT_EQ(ui.shown.empty(), ok) << text;
  }
  EXPECT_EQ(form.work.location_id, "");
  EXPECT_EQ(form.work.hot_spot_name, "Marsh Trail");
  EXPECT_EQ(form.work.latitude_text, "45.5");
  EXPECT_EQ(form.work.state, "PQ");
  EXPECT_EQ(form.work.nation, "CA");
}

TEST_F(EBirdWindows, MissingHotSpotFileIsAMessageAndAnEmptyGrid) {
  fs::remove(state.ProgDir / kHotSpotsFile);
  TLatLongForm form(state, ui, 1);
  EXPECT_FALSE(form.FormActivate());
  EXPECT_EQ(form.LatLongGrid->rowCount(), 0);
  EXPECT_NE(ui.LastText().find("eBirdLocs.qlo is missing"), std::string::npos) << ui.LastText();
  EXPECT_EQ(ui.LastText().find("I/O Error"), std::string::npos);
}

}  // namespace
}  // namespace quillo
