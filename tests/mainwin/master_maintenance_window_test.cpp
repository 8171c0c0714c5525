// Renumbering and updating the master checklist from the real menu, on a
// program folder made by the builder: each test gets a folder of its own,
// since both change the data set for good.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <deque>
#include <map>
#include <fstream>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/bird_name_form.h"
#include "checklists/windows/checklist_windows.h"
#include "checklists/windows/renumber_form.h"
#include "checklists/windows/scan_conts_form.h"
#include "checklists/windows/swap_place_form.h"
#include "checklists/windows/update_form.h"
#include "core/files/master_file.h"
#include "data/home_builder.h"
#include "data/iso_codes.h"
#include "entry/windows/name_form.h"
#include "mainwin/main_window.h"
#include "reports/windows/list_form.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

template <typename T>
void WhenModalShows(std::function<void(T*)> step) {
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

void Snapshot(QWidget* window, const char* name) {
  if (const char* folder = std::getenv("QUILLO_SNAPSHOT_DIR"))
    window->grab().save(QString(folder) + "/" + name);
}

class MasterMaintenanceWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    data::HomeSources sources;
    sources.taxonomy = fs::path(QUILLO_SAMPLE_DIR) / "sample_checklist.csv";
    sources.north_america = fs::path(QUILLO_SAMPLE_DIR) / "sample_north_america.csv";
    sources.iso_codes = data::DefaultIsoCodesFolder();
    sources.outings = 3;
    data::HomeReport report;
    std::string error;
    ASSERT_TRUE(data::MakeProgramFolder(home / "home", sources, report, &error)) << error;
    state.ProgDir = home / "home";
  }
  void Start() {
    ui.FormsReady = true;
    checklists = MakeChecklistServices();
    InstallBirdNameWindow(checklists, ui);
    InstallChecklistWindows(checklists);
    window = std::make_unique<TQloMain>(state, ui, checklists, names);
    ASSERT_TRUE(window->FormCreate());
    window->show();
    window->OpenDataSet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    if (window && window->isVisible()) {
      ui.answers = {true};
      window->close();
    }
    window.reset();
    engine::IsamStop();
  }
  std::vector<int> WorldNumbers() const {
    std::vector<int> numbers;
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily()) numbers.push_back(node->record.species_number);
    return numbers;
  }

  test::TempDir home;
  QApplication& app = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  ChecklistServices checklists;
  std::unique_ptr<TQloMain> window;
};

TEST_F(MasterMaintenanceWindows, RenumberRunsFromTheMenu) {
  Start();
  QAction* item = window->findChild<QAction*>("RenumberMasterChecklist1");
  ASSERT_TRUE(item && item->isEnabled());
  WhenModalShows<TReNumberForm>([](TReNumberForm* form) {
    EXPECT_EQ(form->windowTitle(), "Re-number Master Checklist");
    EXPECT_TRUE(form->StartBtn->isEnabled());
    Snapshot(form, "renumber_master.png");
    form->StartBtn->click();
  });
  item->trigger();
  const std::vector<int> numbers = WorldNumbers();
  ASSERT_GT(numbers.size(), 3u);
  EXPECT_EQ(numbers[0], 1);
  EXPECT_EQ(numbers[1], 4);
  EXPECT_EQ(numbers[2], 7);
  EXPECT_TRUE(window->isVisible());
  for (const char* name : {"MAINTAIN.RUN", "SIGHTING.MDT", "MASTER.NEW", "REBUILD.NOW"})
    EXPECT_FALSE(fs::exists(state.DataDir / name)) << name;
  for (const auto& shown : ui.shown)
    EXPECT_EQ(shown.text.find("ail"), std::string::npos) << shown.text;
}

TEST_F(MasterMaintenanceWindows, UpdateRunsFromTheMenuAndClosesTheProgram) {
  // The update list: the data set's own checklist with every number doubled.
  {
    AppState copy;
    copy.DataDir = state.ProgDir / "SAMPLE";
    ASSERT_TRUE(LoadMaster(copy, ui));
    for (SpeciesNode* node = copy.WorldList.head(); node; node = node->next)
      node->record.species_number = static_cast<int16_t>(node->record.species_number * 2);
    std::ofstream(copy.DataDir / "MASTER.UPD", std::ios::binary) << MasterFileBytes(copy.WorldList);
  }
  Start();
  QAction* item = window->findChild<QAction*>("UpdateMaster");
  ASSERT_TRUE(item && item->isEnabled());
  WhenModalShows<TUpdateForm>([](TUpdateForm* form) {
    EXPECT_EQ(form->windowTitle(), "Update the Master Checklist");
    Snapshot(form, "update_master.png");
    form->StartBtn->click();
  });
  ui.shown.clear();
  ui.answers = {true, true};  // backed up; ready to convert
  item->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(fs::exists(state.DataDir / "REBUILD.NOW"));
  EXPECT_FALSE(fs::exists(state.DataDir / "MASTER.UPD"));
  EXPECT_EQ(ui.Texts("mess").back(),
            "Quillo will now be shut down.\n\rPlease restart Quillo to finish the update.");
}

// Every live sighting of the data set by record number.
std::map<int32_t, SightingRecType> AllSightings(SightingFile& sightings) {
  std::map<int32_t, SightingRecType> records;
  EXPECT_TRUE(sightings.OpenSF());
  const engine::IsamFile file = sightings.SightFile();
  std::array<uint8_t, kSightingRecSize> buffer{};
  for (int32_t ref = 1; ref < engine::FileLen(file); ++ref) {
    engine::GetRec(file, ref, buffer);
    SightingRecType record = UnpackSighting(buffer.data());
    if (record.link == 0) records.emplace(ref, record);
  }
  sightings.CloseSF();
  return records;
}

TEST_F(MasterMaintenanceWindows, CertifyDeletesABadSightingAndOffersTheScan) {
  Start();
  SightingFile& sightings = window->Opening().Sightings();
  SightingRecType bad;
  bad.species = 32000;
  bad.place = state.Places[1801].place_number;
  bad.date = 760101;
  bad.comment = "no such bird";
  int32_t ref = 0;
  ASSERT_TRUE(sightings.AddSightingRecord(bad, ref));
  const size_t count = AllSightings(sightings).size();
  QAction* item = window->findChild<QAction*>("CertifyDataSet1");
  ASSERT_TRUE(item && item->isEnabled());
  bool scanned = false;
  WhenModalShows<TScanContsForm>([&scanned](TScanContsForm* form) {
    EXPECT_EQ(form->windowTitle(), "Nation / Continent Scan");
    Snapshot(form, "scan_conts.png");
    form->StartBtn->click();
    EXPECT_EQ(form->CancelBtn->text(), "Done");
    scanned = true;
    form->CancelBtn->click();
  });
  ui.shown.clear();
  ui.answers = {true, true};  // delete the defective record; scan now
  item->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(scanned);
  const auto after = AllSightings(sightings);
  EXPECT_EQ(after.size(), count - 1);
  EXPECT_FALSE(after.contains(ref));
  EXPECT_TRUE(fs::exists(state.DataDir / "SIGHTING.CRT"));
  EXPECT_TRUE(fs::exists(state.DataDir / "EXCEPT.ION"));
  EXPECT_FALSE(fs::exists(state.DataDir / "MAINTAIN.RUN"));
  EXPECT_NE(ui.LastText().find("Nation / Continent scan complete."), std::string::npos)
      << ui.LastText();
  for (const auto& shown : ui.shown)
    EXPECT_EQ(shown.text.find("ail"), std::string::npos) << shown.text;
}

TEST_F(MasterMaintenanceWindows, MassPlaceChangeListsThenMovesTheRecordsOfAPlace) {
  Start();
  SightingFile& sightings = window->Opening().Sightings();
  const auto before = AllSightings(sightings);
  ASSERT_FALSE(before.empty());
  // The current place: the first record's; the new place: another place
  // that can take sightings.
  const int16_t current = before.begin()->second.place;
  int16_t fresh = 0;
  for (const auto& [ref, record] : before)
    if (record.place != current && NewPlaceRefusal(state, record.place).empty())
      fresh = record.place;
  ASSERT_NE(fresh, 0);
  size_t moving = 0;
  for (const auto& [ref, record] : before) moving += record.place == current ? 1 : 0;
  std::deque<int> picks = {current, fresh};
  state.PickPlace = [&picks] {
    const int place = picks.front();
    picks.pop_front();
    return place;
  };
  QAction* item = window->findChild<QAction*>("MassPlaceChange1");
  ASSERT_TRUE(item && item->isEnabled());
  bool listed = false;
  WhenModalShows<TSwapPlaceForm>([&](TSwapPlaceForm* form) {
    EXPECT_EQ(form->windowTitle(), "Mass Place Change");
    form->ArgPlaceBtn->click();
    form->NewPlaceBtn->click();
    Snapshot(form, "swap_place.png");
    EXPECT_NE(form->ArgPlaceEdit->text(), " . . . ");
    WhenModalShows<TListForm>([&listed](TListForm* list) {
      listed = true;
      list->close();
    });
    form->ViewBtn->click();
    ui.answers = {true};
    form->ExecuteBtn->click();
    form->CancelBtn->click();
  });
  ui.shown.clear();
  item->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(listed);
  EXPECT_EQ(ui.LastText(), std::to_string(moving) + " records modified.");
  const auto after = AllSightings(sightings);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [ref, record] : after) {
    EXPECT_NE(record.place, current);
    if (before.at(ref).place == current) EXPECT_EQ(record.place, fresh);
  }
  EXPECT_FALSE(fs::exists(state.DataDir / "MAINTAIN.RUN"));
}

}  // namespace
}  // namespace quillo
