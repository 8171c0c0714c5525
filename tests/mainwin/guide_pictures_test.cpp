// The pictures of the user guide, made from the real windows on a program
// folder made as ./run.sh makes it: $QUILLO_PICTURE_HOME when set (the
// pictures script makes one afresh there), else one made here the same way.
// With QUILLO_GUIDE_PICTURES set, each picture is saved in that folder under
// the name the guide gives it. A picture carries what it shows as text: the
// window's class, its menu items, its other texts and, for the main list,
// the seen marks on the page; the guide's own test checks those against the
// program (user_guide_test.cpp).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/bird_name_form.h"
#include "checklists/windows/checklist_windows.h"
#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/rules/place_helpers.h"
#include "data/user_guide.h"
#include "engine/isam.h"
#include "entry/windows/comment_form.h"
#include "entry/windows/date_entry_form.h"
#include "entry/windows/name_form.h"
#include "entry/windows/places_table.h"
#include "entry/windows/rec_confirm.h"
#include "exchange/windows/backup_window.h"
#include "exchange/windows/ebird_window.h"
#include "exchange/windows/spawn_window.h"
#include "mainwin/main_window.h"
#include "reports/windows/list_crit_form.h"
#include "reports/windows/list_form.h"
#include "reports/windows/sequence_form.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_main_window.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/backup/unzipper_window.h"
#include "tools/lifton/windows/convert6_form.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// A caption as the guide names it: no accelerator marks, no trailing dots.
QString Plain(QString caption) {
  caption.remove('&');
  caption.remove(QRegularExpression("[\\s.]+$"));
  return caption.simplified();
}

// The texts a window shows: its title and those of its visible controls.
QStringList VisibleTexts(QWidget* window) {
  QStringList texts = {window->windowTitle()};
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(window)) continue;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget))
      text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
      text = button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
      text = edit->text();
    else if (auto* box = qobject_cast<QComboBox*>(widget))
      text = box->currentText();
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
      text = group->title();
    text = Plain(text);
    if (!text.isEmpty()) texts << text;
  }
  return texts;
}

class GuidePictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::IsamStop();
    if (const char* given = std::getenv("QUILLO_PICTURE_HOME"); given && *given) {
      home_ = new fs::path(given);
      return;
    }
    made_ = new test::TempDir;
    // As ./run.sh makes it: the sample with 120 outings, and the guide.
    data::HomeSources sources = test::SampleHomeSources(120);
    sources.guide = fs::path(QUILLO_SAMPLE_DIR) / "guide";
    test::MakeHome(*made_ / "quillo", sources);
    home_ = new fs::path(*made_ / "quillo");
  }
  static void TearDownTestSuite() {
    delete home_;
    delete made_;
  }

  void SetUp() override {
    ui.FormsReady = true;
    state.ProgDir = *home_;
    // The windows the program installs, as app/main.cpp does.
    ChecklistServices checklists = MakeChecklistServices();
    InstallBirdNameWindow(checklists, ui);
    InstallChecklistWindows(checklists);
    window = std::make_unique<TQloMain>(state, ui, std::move(checklists), names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    ASSERT_TRUE(window->OpenDataSet());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    if (const char* folder = std::getenv("QUILLO_GUIDE_PICTURES")) pictures_ = folder;
  }
  void TearDown() override { test::CloseMainWindow(window, ui); }

  // Saves the picture of `window` as `name`, with what it shows.
  void Save(QWidget* window_shown, const QString& name, const QStringList& menus = {},
            const std::map<QString, QString>& more = {}) {
    QApplication::processEvents();
    QImage image = window_shown->grab().toImage();
    QString type = window_shown->metaObject()->className();
    type.remove(QRegularExpression("^.*::"));
    image.setText("Window", type);
    image.setText("Menus", menus.join('\n'));
    image.setText("Texts", VisibleTexts(window_shown).join('\n'));
    for (const auto& [key, value] : more) image.setText(key, value);
    made.push_back(name.toStdString());
    if (!pictures_.isEmpty())
      EXPECT_TRUE(image.save(pictures_ + "/" + name, "PNG")) << name.toStdString();
  }

  // The first site whose links reach a nation.
  int LinkedSite() const {
    for (int slot = 1; slot <= 450; ++slot) {
      if (state.Places[slot].Empty()) break;
      if (MakePlaceChain(state.Places, slot)[5] != 0) return slot;
    }
    return 0;
  }

  // The records of the outing with the most sightings: one site, one day.
  EBirdListingType LargestOuting() {
    SightingFile file(ui, (state.DataDir / file_names::kSightings).string());
    EXPECT_TRUE(file.OpenSF());
    std::map<std::pair<int16_t, DateCodeType>, std::vector<int32_t>> outings;
    engine::ClearKey(file.SightFile(), 1);
    for (;;) {
      int32_t ref = 0;
      engine::IsamKeyStr key;
      engine::NextKey(file.SightFile(), 1, ref, key);
      if (!engine::IsamOK) break;
      uint8_t bytes[kSightingRecSize];
      engine::GetRec(file.SightFile(), ref, bytes);
      const SightingRecType record = UnpackSighting(bytes);
      if (record.place >= 1 && record.place <= 450)
        outings[{record.place, record.date}].push_back(ref);
    }
    file.CloseSF();
    EBirdListingType listing;
    for (const auto& [outing, records] : outings) {
      if (records.size() <= listing.records.size()) continue;
      listing = {records, outing.first, outing.second, outing.second};
    }
    return listing;
  }

  static fs::path* home_;
  static test::TempDir* made_;
  QApplication& app_ = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  std::unique_ptr<TQloMain> window;
  QString pictures_;
  std::vector<std::string> made;
};

fs::path* GuidePictures::home_ = nullptr;
test::TempDir* GuidePictures::made_ = nullptr;

// One run through the program, in the order the guide shows it; nothing is
// written to the data set on the way but the backup's archive, outside it.
TEST_F(GuidePictures, AreMadeFromTheWindowsAsTheyAre) {
  // The main list, on the page of the first bird seen, with its marks.
  SpeciesNode* seen = state.ListHead;
  while (seen && seen->record.seen_mark != '*') seen = seen->next;
  ASSERT_NE(seen, nullptr);
  SpeciesNode* family = seen;
  while (family->prev && !family->record.IsFamily()) family = family->prev;
  window->View().ShowAtTop(family);
  window->View().SelectCell(0);
  int marks = 0;
  for (QTableWidgetItem* item : window->MasterGrid->findItems("  '", Qt::MatchStartsWith))
    marks += item ? 1 : 0;
  EXPECT_GT(marks, 0);
  QStringList menus;
  for (QAction* item : window->menuBar()->actions()) menus << Plain(item->text());
  QString status;
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->text().contains(" seen ")) status = label->text();
  for (QLineEdit* edit : window->findChildren<QLineEdit*>())
    if (edit->text().contains(" seen ")) status = edit->text();
  EXPECT_FALSE(status.isEmpty());
  Save(window.get(), "main-window.png", menus,
       {{"SeenMarks", QString::number(marks)}, {"Status", status}});

  // Recording: the date, the place, the comment, the confirmation, which is
  // cancelled, so the sample stays as it was.
  QTableWidget* grid = window->MasterGrid;
  int row = 0;
  for (; row < grid->rowCount() * grid->columnCount(); ++row) {
    window->View().SelectCell(row);
    const SpeciesNode* node = window->View().SelectedNode();
    if (node && !node->record.IsFamily() && node->record.seen_mark != '*') break;
  }
  const int site = LinkedSite();
  ASSERT_NE(site, 0);
  bool confirmed = false;
  test::WhenModalShows([&](QWidget* modal) {
    auto* date = qobject_cast<TDateEntryForm*>(modal);
    ASSERT_NE(date, nullptr);
    Save(date, "record-date.png");
    test::WhenModalShows([&](QWidget* modal) {
      auto* table = qobject_cast<TPlacesTable*>(modal);
      ASSERT_NE(table, nullptr);
      table->PlacesTabSetChange(0);
      const int k = site - table->Editor().PageStart() + 1;
      table->Editor().SelectCell(PlacesEditor::ColumnOfPosition(k), PlacesEditor::RowOfPosition(k));
      test::WhenModalShows([&](QWidget* modal) {
        auto* comment = qobject_cast<TCommentForm*>(modal);
        ASSERT_NE(comment, nullptr);
        comment->CommentEdit->clear();
        QTest::keyClicks(comment->CommentEdit, "Singing from the hedge");
        comment->QTYEdit->selectAll();
        QTest::keyClicks(comment->QTYEdit, "3");
        Save(comment, "record-comment.png");
        test::WhenModalShows([&](QWidget* modal) {
          auto* confirm = qobject_cast<TRecConfirm*>(modal);
          ASSERT_NE(confirm, nullptr);
          confirmed = true;
          Save(confirm, "record-confirm.png");
          QTest::mouseClick(confirm->CancelBtn, Qt::LeftButton);
        });
        QTest::mouseClick(comment->OKButton, Qt::LeftButton);
      });
      QTest::mouseClick(table->OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(date->DateOKButton, Qt::LeftButton);
  });
  const QRect cell =
      grid->visualItemRect(grid->item(row % grid->rowCount(), row / grid->rowCount()));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(state.Journal.empty());

  // The places table, on its sites.
  test::WhenModalShows([&](QWidget* modal) {
    auto* table = qobject_cast<TPlacesTable*>(modal);
    ASSERT_NE(table, nullptr);
    table->PlacesTabSetChange(0);
    Save(table, "places.png");
    QTest::mouseClick(table->CancelButton, Qt::LeftButton);
  });
  window->findChild<QAction*>("Places1")->trigger();

  // List Records: the criteria, then every record in species order.
  test::WhenModalShows([&](QWidget* modal) {
    auto* criteria = qobject_cast<TListCritform*>(modal);
    ASSERT_NE(criteria, nullptr);
    Save(criteria, "listing-criteria.png");
    test::WhenModalShows([](QWidget* next) {
      auto* sequence = qobject_cast<TSequenceForm*>(next);
      ASSERT_NE(sequence, nullptr);
      sequence->OKBtn->click();
    });
    QTest::mouseClick(criteria->OKButton, Qt::LeftButton);
    QTest::keyClick(criteria, Qt::Key_Escape);
  });
  window->findChild<QAction*>("Listings1")->trigger();
  TListForm& listing = window->ListForm();
  ASSERT_TRUE(listing.isVisible());
  listing.resize(1000, 660);
  Save(&listing, "listing.png");
  listing.close();

  // The eBird Export Manager, for the largest outing of the sample.
  const EBirdListingType outing = LargestOuting();
  ASSERT_GT(outing.records.size(), 2u);
  bool exported = false;
  test::WhenModalShows([&](QWidget* modal) {
    auto* export_window = qobject_cast<TeBirdForm*>(modal);
    ASSERT_NE(export_window, nullptr);
    exported = true;
    export_window->HourEdit->setText("7");
    export_window->MinutesEdit->setText("30");
    export_window->DurationEdit->setText("90");
    export_window->DistanceEdit->setText("1.5");
    export_window->PartyEdit->setText("2");
    export_window->SpeciesBox->setCurrentIndex(1);
    export_window->CountBox->setCurrentIndex(1);
    export_window->RefreshEBirdForm();
    Save(export_window, "ebird-export.png");
    export_window->CancelBtnClick();
  });
  ShowEBirdExport(state, ui, outing, window.get(), false);
  EXPECT_TRUE(exported);

  // The backup window: the first time its help comes first, and is closed.
  bool backed_up_window = false;
  {
    test::ModalAnswerer answerer([&](QWidget* modal) {
      if (auto* help = qobject_cast<THelpForm*>(modal)) {
        help->DoneBtn->click();
      } else if (auto* backup = qobject_cast<TBackupForm*>(modal)) {
        if (!fs::exists(state.ProgDir / "BUH.QLO")) return;  // its help is still to come
        backed_up_window = true;
        Save(backup, "backup.png");
        ui.answers = {false, true};  // no copy and paste; quit without a backup
        backup->DoneButton->click();
      }
    });
    window->findChild<QAction*>("BackUp")->trigger();
  }
  EXPECT_TRUE(backed_up_window);

  // Restoring: Quillo's window as Restore Data opens it, the restore
  // program's window, and Quillo's once the restore program restored.
  {
    TSpawnForm launcher(ui, {}, state.DataDir, window.get());
    launcher.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&launcher));
    Save(&launcher, "restore-start.png");
    TUnZipper restorer(ui, state.ProgDir, state.DataDir.string());
    restorer.resize(700, restorer.sizeHint().height());
    restorer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restorer));
    Save(&restorer, "restorer.png");
    restorer.close();
    launcher.SpawnerCompleted(RestorerEnd::kRestored);
    Save(&launcher, "restore-done.png");
    EXPECT_TRUE(launcher.MayHaveChanged());
  }

  // The converter's window, as Import Version 4/5 Data starts it.
  lifton::TConvert6Form converter(ui, state.ProgDir, state.DataDir);
  converter.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&converter));
  Save(&converter, "converter.png");
  converter.close();

  // Every picture the guide shows is made here.
  std::string html;
  {
    QFile in(QString::fromStdString(
        (fs::path(QUILLO_SAMPLE_DIR) / "guide" / data::kUserGuideFile).string()));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    html = in.readAll().toStdString();
  }
  const QRegularExpression picture("src=\"QUILLO6_files/([^\"]+)\"");
  for (auto it = picture.globalMatch(QString::fromStdString(html)); it.hasNext();) {
    const std::string name = it.next().captured(1).toStdString();
    EXPECT_NE(std::find(made.begin(), made.end(), name), made.end()) << name << " is not made";
  }
}

}  // namespace
}  // namespace quillo
