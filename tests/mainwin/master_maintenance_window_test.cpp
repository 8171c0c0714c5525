// Renumbering and updating the master checklist from the real menu, on a
// program folder made by the builder: each test gets a folder of its own,
// since both change the data set for good.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>

#include "checklists/checklist_services_impl.h"
#include "checklists/master_update.h"
#include "checklists/windows/bird_name_form.h"
#include "checklists/windows/checklist_windows.h"
#include "checklists/windows/renumber_form.h"
#include "checklists/windows/scan_conts_form.h"
#include "checklists/windows/swap_place_form.h"
#include "checklists/windows/update_form.h"
#include "core/files/master_file.h"
#include "core/files/rebuild_request.h"
#include "core/files/sighting_check.h"
#include "core/io/safe_replace.h"
#include "core/io/text_lines.h"
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "data/home_builder.h"
#include "entry/windows/name_form.h"
#include "entry/windows/ss_select_form.h"
#include "mainwin/main_window.h"
#include "mainwin/utility_commands.h"
#include "reports/windows/list_form.h"
#include "tests/support/meter_log.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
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
    test::MakeHome(home / "home", test::SampleHomeSources(3));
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
  // The next start: quillo left as the user leaves it, and started again.
  void StartAgain() {
    ui.answers = {true};
    window->close();
    window.reset();
    engine::IsamStop();
    ui.shown.clear();
    Start();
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
  test::MeterLog ui;
  QtNameEntry names{ui};
  ChecklistServices checklists;
  std::unique_ptr<TQloMain> window;
};

// Canada Goose renamed from Edit > Edit Species/Family Name keeps its three
// subspecies: at the next start the subspecies file still matches the
// master checklist and is not built again, and when it is built again (here
// after it was deleted) the species is found by its scientific name.
TEST_F(MasterMaintenanceWindows, ARenamedSpeciesKeepsItsSubspeciesAcrossStartsAndRebuilds) {
  Start();
  SpeciesNode* goose = nullptr;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.english_name == "Canada Goose") goose = node;
  ASSERT_NE(goose, nullptr);
  const int16_t number = goose->record.species_number;
  auto select_goose = [&] {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
      if (node->record.species_number != number) continue;
      window->View().ShowAtTop(node);
      window->View().SelectCell(0);
    }
    ASSERT_EQ(window->View().SelectedNode()->record.species_number, number);
  };
  // SubSpec on the goose: the heading and the lines listed, or nothing.
  auto listed = [&](std::string& heading) {
    std::vector<std::string> lines;
    heading.clear();
    select_goose();
    WhenModalShows<TSSSelectForm>([&](TSSSelectForm* form) {
      heading = form->NameLabel->text().toStdString();
      for (int row = 0; row < form->SSListBox->count(); ++row)
        lines.push_back(form->SSListBox->item(row)->text().toStdString());
      Snapshot(form, "subspecies_after_rename.png");
      form->CancelBtn->click();
    });
    QTest::mouseClick(window->SubSpeciesBtn, Qt::LeftButton);
    return lines;
  };
  std::string heading;
  const std::vector<std::string> before = listed(heading);
  ASSERT_EQ(before.size(), 3u);

  select_goose();
  WhenModalShows<TBNameForm>([](TBNameForm* form) {
    form->EnglishEdit->selectAll();
    QTest::keyClicks(form->EnglishEdit, "Canada Goose (incl. Giant)");
    form->OKBtn->click();
  });
  window->findChild<QAction*>("EditSpecies1")->trigger();
  ASSERT_EQ(goose->record.english_name, "Canada Goose (incl. Giant)");

  StartAgain();
  for (const std::string& text : ui.Texts("info"))
    EXPECT_EQ(text.find("build the Subspecies File"), std::string::npos) << text;
  EXPECT_EQ(listed(heading), before);
  EXPECT_EQ(heading, "Canada Goose (incl. Giant)");

  // Built again from the source, which still says "Canada Goose".
  for (const char* name : {"SSDATA.DAT", "SSDATA.IX"}) fs::remove(state.DataDir / name);
  ui.shown.clear();
  EXPECT_EQ(listed(heading), before);
  EXPECT_EQ(heading, "Canada Goose (incl. Giant)");
  std::string missed;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / "SSMISS.TXT", missed));
  EXPECT_NE(missed.find("\r\n0 missed subspecies"), std::string::npos) << missed;
}

TEST_F(MasterMaintenanceWindows, RenumberRunsFromTheMenu) {
  Start();
  QAction* item = window->findChild<QAction*>("RenumberMasterChecklist1");
  ASSERT_TRUE(item && item->isEnabled());
  WhenModalShows<TReNumberForm>([](TReNumberForm* form) {
    EXPECT_EQ(form->windowTitle(), "Re-number Master Checklist");
    EXPECT_TRUE(form->StartBtn->isEnabled());
    // Before Run the window says that the run cannot be stopped.
    EXPECT_TRUE(form->NoStopLabel->isVisible());
    EXPECT_TRUE(form->NoStopLabel->text().contains("cannot be stopped"));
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

// Run greys the window's buttons at once, before the work shows anything;
// the window's gauge keeps step with the one meter of the busy window.
TEST_F(MasterMaintenanceWindows, RenumberGreysItsButtonsAtOnceAndItsGaugeFollowsTheMeter) {
  Start();
  struct Seen {
    bool run_enabled, cancel_enabled;
    int gauge, percent;
  };
  std::vector<Seen> seen;
  WhenModalShows<TReNumberForm>([&](TReNumberForm* form) {
    ui.on_meter = [&seen, form](const test::MeterLog::Presented& shown) {
      if (!shown.visible) return;
      if (shown.percent >= 50 && (seen.empty() || seen.back().percent < 50))
        Snapshot(form, "renumber_master_at_work.png");
      seen.push_back({form->StartBtn->isEnabled(), form->CancelBtn->isEnabled(),
                      form->ReNumberGauge->value(), shown.percent});
    };
    form->StartBtn->click();
    ui.on_meter = nullptr;
    Snapshot(form, "renumber_master_done.png");
  });
  ui.presented.clear();
  window->findChild<QAction*>("RenumberMasterChecklist1")->trigger();
  ASSERT_GE(seen.size(), 20u);
  EXPECT_EQ(seen.front().percent, 0);
  EXPECT_EQ(seen.back().percent, 100);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_FALSE(seen[i].run_enabled || seen[i].cancel_enabled) << "at " << seen[i].percent;
    // The gauge shows the meter's last move before this one.
    if (i > 0) EXPECT_EQ(seen[i].gauge, seen[i - 1].percent) << i;
  }
  EXPECT_EQ(ui.Passes().size(), 1u);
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
  ui.answers = {true, true};  // backed up; ready to update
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

// The live records of the data set, read with no program holding them.
int64_t LiveSightings(const fs::path& data_dir) {
  test::ScriptedUi quiet;
  SightingFile sightings(quiet, (data_dir / "SIGHTING").string());
  return static_cast<int64_t>(AllSightings(sightings).size());
}

// Run tells what it renumbered: the species with their new numbers, the
// sighting records rewritten, the indexes rebuilt; and why the subspecies
// file is made again. The next start then has no rebuild to do.
TEST_F(MasterMaintenanceWindows, RenumberSaysWhatItRenumbered) {
  Start();
  const int species = static_cast<int>(WorldNumbers().size());
  const int64_t records = LiveSightings(state.DataDir);
  ASSERT_GT(records, 1);
  WhenModalShows<TReNumberForm>([](TReNumberForm* form) { form->StartBtn->click(); });
  ui.shown.clear();
  window->findChild<QAction*>("RenumberMasterChecklist1")->trigger();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{
                "The master checklist was renumbered: its " + std::to_string(species) +
                " species are numbered 1, 4, 7, ... " + std::to_string(1 + 3 * (species - 1)) +
                ".\n\r" + std::to_string(records) +
                " sighting records were given their species' new numbers.\n\rThe sighting "
                "file's indexes were rebuilt.\n\rThe Subspecies File is made again for the new "
                "numbers at the next start, or when it is first used."});

  StartAgain();
  for (const std::string& text : ui.Texts("info"))
    EXPECT_EQ(text.find("ebuil"), std::string::npos) << text;
}

// A sighting file whose index rebuild fails, as a full disk would fail it.
class FailingReindex : public SightingEngineCalls {
 public:
  void Reindex(const std::string&, int, const engine::IsamKeyDescr&,
               const engine::IsamBuildKey&) override {
    engine::IsamOK = false;
    engine::IsamError = 10075;
  }
};

// The renumbering's own rebuild of the indexes fails: the sightings carry
// the new numbers, but the keys still the old ones. Run says so and the
// program closes; the next start rebuilds the indexes and says it is after
// the renumbering.
TEST_F(MasterMaintenanceWindows, ARenumberWhoseRebuildFailsIsFinishedAtTheNextStart) {
  ui.FormsReady = true;
  checklists = MakeChecklistServices();
  InstallBirdNameWindow(checklists, ui);
  InstallChecklistWindows(checklists);
  FailingReindex failing;
  checklists.ShowRenumberMaster = [&failing](AppState& state, UiServices& ui) {
    auto sightings = MakeDataSetSightingFile(state, ui);
    sightings->SetEngineCalls(&failing);
    TReNumberForm form(state, ui, *sightings, QApplication::activeWindow());
    form.exec();
  };
  window = std::make_unique<TQloMain>(state, ui, checklists, names);
  ASSERT_TRUE(window->FormCreate());
  window->show();
  window->OpenDataSet();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const int species = static_cast<int>(WorldNumbers().size());

  WhenModalShows<TReNumberForm>([](TReNumberForm* form) { form->StartBtn->click(); });
  ui.shown.clear();
  window->findChild<QAction*>("RenumberMasterChecklist1")->trigger();
  QApplication::processEvents();
  const std::vector<std::string> said = ui.Texts("mess");
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said.back().find("The sighting file's indexes could not be rebuilt: Quillo closes now "
                             "and rebuilds them at the next start."),
            std::string::npos)
      << said.back();
  EXPECT_FALSE(window->isVisible());
  std::string request;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / "REBUILD.NOW", request));
  EXPECT_EQ(request, kRebuildAfterRenumberText);
  window.reset();
  engine::IsamStop();

  // The next start, as a new program.
  AppState next;
  next.ProgDir = home / "home";
  ChecklistServices services = MakeChecklistServices();
  InstallChecklistWindows(services);
  ui.shown.clear();
  window = std::make_unique<TQloMain>(next, ui, services, names);
  ASSERT_TRUE(window->FormCreate());
  window->show();
  ASSERT_TRUE(window->OpenDataSet());
  const std::vector<std::string> told = ui.Texts("info");
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front().rfind("Rebuilding the Sighting File Indexes after the master checklist "
                               "was renumbered.\n\rThis could take a while.",
                               0),
            0u)
      << told.front();
  EXPECT_FALSE(fs::exists(next.DataDir / "REBUILD.NOW"));
  std::vector<int> numbers;
  for (SpeciesNode* node = next.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily()) numbers.push_back(node->record.species_number);
  ASSERT_EQ(static_cast<int>(numbers.size()), species);
  EXPECT_EQ(numbers[1], 4);
  ui.answers = {true};
  window->close();
  window.reset();
  // The rebuilt keys name the new numbers: every key of every index names
  // its own record.
  engine::IsamStop();
  engine::IsamStart(0, 24);
  test::ScriptedUi quiet;
  SightingFile sightings(quiet, (next.DataDir / "SIGHTING").string());
  ASSERT_TRUE(sightings.OpenSF());
  const SightingCheckResult checked = CheckSightingFileWhole(sightings);
  sightings.CloseSF();
  EXPECT_TRUE(checked.sound) << checked.fault;
}

// Whether the running journal's `text` holds an entry of `bird` at `place`:
// a first line that begins with the bird's name and names the place.
bool HasJournalEntry(const std::string& text, const std::string& bird, const std::string& place) {
  for (const std::string& line : SplitLines(text))
    if (line.starts_with(bird + " ") && line.find(" " + place + " ") != std::string::npos)
      return true;
  return false;
}

// The update gives this session's sightings new species numbers, and its name
// table may rename birds on the way, two of them into one; then the program
// closes without the questions of a normal close. The session's Journal still
// reaches the running journal, each entry under the bird's name as it was
// recorded.
TEST_F(MasterMaintenanceWindows, UpdateWritesTheSessionsJournalUnderTheNamesItWasRecordedWith) {
  Start();
  state.Options.WriteJournalOnClose = true;
  auto bird_name = [this](int16_t species) {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily() && node->record.species_number == species)
        return node->record.english_name;
    return std::string("(no species)");
  };
  // Sightings of the first and the last bird seen, entered this session.
  SightingFile& sightings = window->Opening().Sightings();
  const auto before = AllSightings(sightings);
  ASSERT_FALSE(before.empty());
  SightingRecType first = before.begin()->second, last = first;
  for (const auto& [ref, record] : before) {
    if (record.species < first.species) first = record;
    if (record.species > last.species) last = record;
  }
  ASSERT_NE(first.species, last.species);
  SightingRecType middle = first;
  for (const auto& [ref, record] : before)
    if (record.species != first.species && record.species != last.species) middle = record;
  ASSERT_NE(middle.species, first.species);
  struct Entry {
    std::string bird, place;
  };
  std::vector<Entry> entered;
  for (SightingRecType record : {first, last, middle}) {
    record.date = 920315;  // 15 March 2022
    record.comment = "this session";
    int32_t ref = 0;
    ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
    AppendToJournal(state, ref, record);
    entered.push_back(
        {bird_name(record.species), state.Places[FindPlace(state.Places, record.place)].name});
  }

  // The name table renames the first bird and the third into one; the new
  // list holds them under the new name, every number doubled, and both birds'
  // sightings take the number of its first entry.
  const std::string renamed = "Renamed by the update";
  {
    std::vector<NameChange> changes = {{entered[0].bird, renamed}, {entered[2].bird, renamed}};
    std::ofstream(state.DataDir / "NEWNAMES11.QLO", std::ios::binary) << NameTableBytes(changes);
    AppState copy;
    copy.DataDir = state.DataDir;
    ASSERT_TRUE(LoadMaster(copy, ui));
    for (SpeciesNode* node = copy.WorldList.head(); node; node = node->next) {
      node->record.species_number = static_cast<int16_t>(node->record.species_number * 2);
      if (node->record.english_name == entered[0].bird ||
          node->record.english_name == entered[2].bird)
        node->record.english_name = renamed;
    }
    std::ofstream(copy.DataDir / "MASTER.UPD", std::ios::binary) << MasterFileBytes(copy.WorldList);
  }
  WhenModalShows<TUpdateForm>([](TUpdateForm* form) { form->StartBtn->click(); });
  ui.shown.clear();
  ui.answers = {true, true, true};  // backed up; apply the names; ready to update
  // The update file came while Quillo ran: the menu sees it when it opens.
  emit window->findChild<QMenu*>("Utilities1")->aboutToShow();
  window->findChild<QAction*>("UpdateMaster")->trigger();
  QApplication::processEvents();
  ASSERT_FALSE(window->isVisible());
  EXPECT_FALSE(fs::exists(state.DataDir / "MASTER.UPD"));
  for (const auto& shown : ui.shown)
    EXPECT_EQ(shown.text.find("no longer match"), std::string::npos) << shown.text;

  // The two birds renamed into one now have one number.
  ASSERT_EQ(state.Journal.size(), 3u);
  EXPECT_EQ(state.Journal[0].species, state.Journal[2].species);
  std::string text, error;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / "RUNNING JOURNAL.TXT", text, &error)) << error;
  for (const Entry& entry : entered)
    EXPECT_TRUE(HasJournalEntry(text, entry.bird, entry.place)) << entry.bird << "\n" << text;
  EXPECT_EQ(text.find(renamed), std::string::npos) << text;
}

// A session's Journal of a million entries, as an Import all of a million
// sightings leaves it: Renumber and Update open their windows (left with
// Cancel: nothing changes), and a renumbering run from its window gives
// every entry its species' new number, each still naming its own bird.
TEST_F(MasterMaintenanceWindows, RenumberAndUpdateOpenTheirWindowsOverAMillionEntryJournal) {
  constexpr size_t kEntries = 1000000;
  Start();
  const auto records = AllSightings(window->Opening().Sightings());
  ASSERT_FALSE(records.empty());
  std::unordered_map<int16_t, std::string> name_before;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily())
      name_before.emplace(node->record.species_number, node->record.english_name);
  // The data set's sightings, entered over and over.
  state.Journal.reserve(kEntries);
  while (state.Journal.size() < kEntries) {
    for (const auto& [ref, record] : records) {
      if (state.Journal.size() == kEntries) break;
      AppendToJournal(state, ref, record);
    }
  }
  const std::vector<JournalNodeType> journal = state.Journal;

  fs::copy_file(state.DataDir / "MASTER.QLO", state.DataDir / "MASTER.UPD");
  emit window->findChild<QMenu*>("Utilities1")->aboutToShow();
  bool renumber_shown = false, update_shown = false;
  WhenModalShows<TReNumberForm>([&](TReNumberForm* form) {
    renumber_shown = true;
    form->CancelBtn->click();
  });
  window->findChild<QAction*>("RenumberMasterChecklist1")->trigger();
  QApplication::processEvents();
  WhenModalShows<TUpdateForm>([&](TUpdateForm* form) {
    update_shown = true;
    form->CancelBtn->click();
  });
  window->findChild<QAction*>("UpdateMaster")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(renumber_shown);
  EXPECT_TRUE(update_shown);
  ASSERT_TRUE(window->isVisible());
  EXPECT_TRUE(state.Journal == journal);
  fs::remove(state.DataDir / "MASTER.UPD");

  WhenModalShows<TReNumberForm>([](TReNumberForm* form) { form->StartBtn->click(); });
  window->findChild<QAction*>("RenumberMasterChecklist1")->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(window->isVisible());
  EXPECT_FALSE(fs::exists(state.DataDir / "MAINTAIN.RUN"));
  std::unordered_map<int16_t, std::string> name_after;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily())
      name_after.emplace(node->record.species_number, node->record.english_name);
  const auto rewritten = AllSightings(window->Opening().Sightings());
  ASSERT_EQ(state.Journal.size(), kEntries);
  size_t renumbered = 0, misnamed = 0, stale = 0;
  for (size_t i = 0; i < kEntries; ++i) {
    const JournalNodeType& node = state.Journal[i];
    if (node.species != journal[i].species) ++renumbered;
    if (name_after[node.species] != name_before.at(journal[i].species)) ++misnamed;
    if (!JournalNodeMatches(node, rewritten.at(node.record_number))) ++stale;
  }
  EXPECT_GT(renumbered, 0u);
  EXPECT_EQ(misnamed, 0u);
  EXPECT_EQ(stale, 0u);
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
    EXPECT_EQ(form->CancelBtn->text(), "&Done");
    scanned = true;
    form->CancelBtn->click();
  });
  ui.shown.clear();
  ui.answers = {true, true, true};  // certify; delete the defective record; scan now
  item->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(scanned);
  // Before the work and before the scan, the user heard it cannot be stopped.
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown.front().text, CertifyStartQuestion());
  EXPECT_TRUE(std::any_of(ui.shown.begin(), ui.shown.end(),
                          [](const auto& shown) { return shown.text == ContinentScanQuestion(); }));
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
  int meter_shown = 0;
  std::set<std::string> enabled_during;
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
    // From the work's first moment to its end no button of the window is
    // enabled; they are again after it.
    ui.on_meter = [&](const test::MeterLog::Presented& shown) {
      if (!shown.visible) return;
      ++meter_shown;
      for (QPushButton* button : form->findChildren<QPushButton*>())
        if (button->isEnabled()) enabled_during.insert(button->objectName().toStdString());
    };
    form->ExecuteBtn->click();
    ui.on_meter = nullptr;
    EXPECT_TRUE(form->ExecuteBtn->isEnabled() && form->CancelBtn->isEnabled());
    form->CancelBtn->click();
  });
  ui.shown.clear();
  item->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(listed);
  EXPECT_EQ(ui.LastText(), std::to_string(moving) + " records modified.");
  EXPECT_GE(meter_shown, 2);
  EXPECT_TRUE(enabled_during.empty()) << *enabled_during.begin();
  const auto after = AllSightings(sightings);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [ref, record] : after) {
    EXPECT_NE(record.place, current);
    if (before.at(ref).place == current) {
      EXPECT_EQ(record.place, fresh);
    }
  }
  EXPECT_FALSE(fs::exists(state.DataDir / "MAINTAIN.RUN"));
}

// The session's Journal after the maintenance that moves sightings to other
// species or place numbers: each entry still names its own bird and the
// sighting's place, and the running journal written at the close keeps it.
class JournalAfterMaintenance;
struct JournalCase {
  const char* name;
  // Adds the sightings entered this session and says where each should be
  // found afterwards; then runs the maintenance from the menu.
  void (*arrange)(JournalAfterMaintenance& test);
  void (*run)(JournalAfterMaintenance& test);
};

void PrintTo(const JournalCase& operation, std::ostream* out) {
  *out << operation.name;
}

class JournalAfterMaintenance : public MasterMaintenanceWindows,
                                public ::testing::WithParamInterface<JournalCase> {
 public:
  using MasterMaintenanceWindows::state;
  using MasterMaintenanceWindows::ui;
  using MasterMaintenanceWindows::window;
  struct Expected {
    std::string bird, place;
  };

  std::string BirdName(int16_t species) const {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily() && node->record.species_number == species)
        return node->record.english_name;
    return "(no species " + std::to_string(species) + ")";
  }
  std::string PlaceName(int16_t place) const {
    const int slot = FindPlace(state.Places, place);
    return slot > 0 ? state.Places[slot].name : "(no place " + std::to_string(place) + ")";
  }
  // A sighting like `model` entered this session, as the entry road leaves
  // it: in the file and in the Journal.
  void Enter(SightingRecType record, const std::string& comment, int16_t place_after) {
    record.date = 920315;  // 15 March 2022
    record.comment = comment;
    int32_t ref = 0;
    ASSERT_TRUE(window->Opening().Sightings().AddSightingRecord(record, ref));
    AppendToJournal(state, ref, record);
    expected.push_back({BirdName(record.species), PlaceName(place_after)});
  }
  std::map<int32_t, SightingRecType> Sightings() {
    return AllSightings(window->Opening().Sightings());
  }

  std::vector<Expected> expected;
  std::deque<int> picks;
  int16_t current_place = 0, new_place = 0;

 private:
  static std::map<int32_t, SightingRecType> AllSightings(SightingFile& sightings) {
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
};

void ArrangeRenumber(JournalAfterMaintenance& test) {
  // Sightings of the first and the last bird seen.
  const auto before = test.Sightings();
  auto first = before.begin()->second, last = first;
  for (const auto& [ref, record] : before) {
    if (record.species < first.species) first = record;
    if (record.species > last.species) last = record;
  }
  ASSERT_NE(first.species, last.species);
  test.Enter(first, "first bird", first.place);
  test.Enter(last, "last bird", last.place);
}

void RunRenumber(JournalAfterMaintenance& test) {
  std::vector<int16_t> numbers;
  for (const JournalNodeType& node : test.state.Journal) numbers.push_back(node.species);
  WhenModalShows<TReNumberForm>([](TReNumberForm* form) { form->StartBtn->click(); });
  test.window->findChild<QAction*>("RenumberMasterChecklist1")->trigger();
  // The file's numbers did change.
  const auto after = test.Sightings();
  bool changed = false;
  for (size_t i = 0; i < numbers.size(); ++i)
    changed = changed || after.at(test.state.Journal[i].record_number).species != numbers[i];
  EXPECT_TRUE(changed);
}

void ArrangeMassPlaceChange(JournalAfterMaintenance& test) {
  const auto before = test.Sightings();
  test.current_place = before.begin()->second.place;
  for (const auto& [ref, record] : before)
    if (record.place != test.current_place && NewPlaceRefusal(test.state, record.place).empty())
      test.new_place = record.place;
  ASSERT_NE(test.new_place, 0);
  test.Enter(before.begin()->second, "moved along", test.new_place);
  // A sighting of another place stays where it is.
  for (const auto& [ref, record] : before) {
    if (record.place == test.current_place) continue;
    test.Enter(record, "stays", record.place);
    break;
  }
  test.picks = {test.current_place, test.new_place};
  test.state.PickPlace = [&test] {
    const int place = test.picks.front();
    test.picks.pop_front();
    return place;
  };
}

void RunMassPlaceChange(JournalAfterMaintenance& test) {
  WhenModalShows<TSwapPlaceForm>([&test](TSwapPlaceForm* form) {
    form->ArgPlaceBtn->click();
    form->NewPlaceBtn->click();
    test.ui.answers = {true};
    form->ExecuteBtn->click();
    form->CancelBtn->click();
  });
  test.window->findChild<QAction*>("MassPlaceChange1")->trigger();
}

void ArrangeContinentScan(JournalAfterMaintenance& test) {
  // A sighting assigned directly to the continent of a nation that the
  // places table holds: the scan moves it to that nation.
  const AppState& state = test.state;
  for (const auto& [ref, record] : test.Sightings()) {
    const PlaceChainType chain =
        MakePlaceChain(state.Places, FindPlace(state.Places, record.place));
    if (chain[5] == 0 || chain[6] == 0) continue;
    std::string code;
    if (!NationCodeOfPlace(state, chain[5], code) || code != record.nation) continue;
    SightingRecType on_continent = record;
    on_continent.place = state.Places[chain[6]].place_number;
    test.Enter(on_continent, "on the continent", state.Places[chain[5]].place_number);
    test.Enter(record, "already in its nation", record.place);
    return;
  }
  FAIL() << "no sighting lies in a nation of the places table";
}

void RunContinentScan(JournalAfterMaintenance& test) {
  WhenModalShows<TScanContsForm>([](TScanContsForm* form) {
    form->StartBtn->click();
    EXPECT_EQ(form->CancelBtn->text(), "&Done");
    form->CancelBtn->click();
  });
  test.ui.answers = {true, true};  // certify; scan now
  test.window->findChild<QAction*>("CertifyDataSet1")->trigger();
}

TEST_P(JournalAfterMaintenance, EntriesNameTheirOwnBirdAndPlaceAndReachTheRunningJournal) {
  Start();
  GetParam().arrange(*this);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(state.Journal.size(), expected.size());
  ui.shown.clear();
  GetParam().run(*this);
  QApplication::processEvents();
  ASSERT_TRUE(window->isVisible());
  EXPECT_FALSE(fs::exists(state.DataDir / "MAINTAIN.RUN"));

  const auto records = Sightings();
  ASSERT_EQ(state.Journal.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const JournalNodeType& node = state.Journal[i];
    SCOPED_TRACE("Journal entry " + std::to_string(i));
    ASSERT_TRUE(records.contains(node.record_number));
    const SightingRecType& record = records.at(node.record_number);
    EXPECT_TRUE(JournalNodeMatches(node, record));
    EXPECT_TRUE(IsInJournal(state, record));
    EXPECT_EQ(BirdName(node.species), expected[i].bird);
    EXPECT_EQ(PlaceName(node.place), expected[i].place);
  }

  // The close writes the Journal to the running journal: every entry, with
  // its bird and place.
  state.Options.WriteJournalOnClose = true;
  ui.shown.clear();
  ui.answers = {true};
  window->close();
  for (const auto& shown : ui.shown)
    EXPECT_EQ(shown.text.find("no longer match"), std::string::npos) << shown.text;
  std::string text, error;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / "RUNNING JOURNAL.TXT", text, &error)) << error;
  for (const Expected& entry : expected)
    EXPECT_TRUE(HasJournalEntry(text, entry.bird, entry.place))
        << entry.bird << " at " << entry.place;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, JournalAfterMaintenance,
    ::testing::Values(JournalCase{"Renumber", ArrangeRenumber, RunRenumber},
                      JournalCase{"MassPlaceChange", ArrangeMassPlaceChange, RunMassPlaceChange},
                      JournalCase{"ContinentScan", ArrangeContinentScan, RunContinentScan}),
    [](const ::testing::TestParamInfo<JournalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillo
