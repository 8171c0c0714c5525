// Moving a data set to a newer edition of its taxonomy as a user does: the
// program folder builder writes the update file, then Utilities > Update
// Master Checklist (from update file) of the real main window applies it,
// and the next start finishes it. Every sighting must stay on its bird.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <array>
#include <map>

#include "checklists/checklist_services_impl.h"
#include "checklists/windows/bird_name_form.h"
#include "checklists/windows/checklist_windows.h"
#include "checklists/windows/update_form.h"
#include "core/files/master_file.h"
#include "core/io/safe_replace.h"
#include "data/home_builder.h"
#include "data/master_update_builder.h"
#include "entry/windows/name_form.h"
#include "mainwin/document_viewer.h"
#include "mainwin/main_window.h"
#include "tests/support/qt_app.h"
#include "tests/support/sample_home.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/sighting_contents.h"
#include "tests/support/taxonomy_editions.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Where a bird of the older edition is in the newer one, by scientific name,
// where that changed; Vale Finch is lumped into Hill Finch.
std::string InNewerEdition(const std::string& scientific) {
  static const std::map<std::string, std::string> moved = {
      {"Turdus griseus", "Geokichla grisea"},
      {"Troglodytes priscus", "Thryomanes priscus"},
      {"Carpodacus vallis", "Carpodacus collinus"},
  };
  auto found = moved.find(scientific);
  return found == moved.end() ? scientific : found->second;
}

struct Bird {
  std::string english, scientific;
};

class TaxonomyUpdateWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteText(home / "older.csv", test::TaxonomyCsv(test::OlderEditionRows()));
    test::WriteText(home / "newer.csv", test::TaxonomyCsv(test::NewerEditionRows()));
    test::WriteText(home / "older_na.csv", test::NorthAmericaCsv(test::OlderEditionRows()));
    data::HomeSources sources = test::SampleHomeSources(3);
    sources.taxonomy = home / "older.csv";
    sources.north_america = home / "older_na.csv";
    test::MakeHome(home / "home", sources);
    state.ProgDir = home / "home";
    data_set = home / "home" / "SAMPLE";
  }
  void TearDown() override {
    if (window && window->isVisible()) {
      ui.answers = {true};
      window->close();
    }
    window.reset();
    engine::IsamStop();
  }

  void Start() {
    window.reset();
    engine::IsamStop();
    ui.shown.clear();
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

  // Utilities > Update Master Checklist (from update file), Start clicked,
  // the questions answered from `answers`; `window_text` gets the text the
  // update window shows.
  void RunUpdateFromTheMenu(std::deque<bool> answers, std::string* window_text = nullptr) {
    QAction* item = window->findChild<QAction*>("UpdateMaster");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    bool started = false;
    test::WhenModalShows([&started, window_text](QWidget* modal) {
      auto* form = qobject_cast<TUpdateForm*>(modal);
      if (!form) return;
      started = true;
      if (window_text)
        *window_text = (form->Label1->text() + "\n" + form->Label2->text()).toStdString();
      form->StartBtn->click();
    });
    ui.answers = std::move(answers);
    item->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(started);
  }

  data::MasterUpdateReport WriteUpdate(const fs::path& taxonomy) {
    data::MasterUpdateSources sources;
    sources.data_set = data_set;
    sources.taxonomy = taxonomy;
    sources.made_from = home / "older.csv";
    data::MasterUpdateReport report;
    std::string error;
    EXPECT_TRUE(data::WriteMasterUpdate(sources, report, &error)) << error;
    return report;
  }

  // The birds of the data set's master checklist on disk, by species number.
  std::map<int16_t, Bird> BirdsOnDisk() {
    AppState loaded;
    loaded.DataDir = data_set;
    test::ScriptedUi quiet;
    EXPECT_TRUE(LoadMaster(loaded, quiet));
    std::map<int16_t, Bird> birds;
    for (SpeciesNode* node = loaded.WorldList.head(); node; node = node->next) {
      const MasterRecType& record = node->record;
      if (!record.IsFamily())
        birds[record.species_number] = {record.english_name, record.genus + " " + record.epithet};
    }
    return birds;
  }

  // Every live sighting by record number; the engine runs (a window is open)
  // or is started for the read.
  std::map<int32_t, SightingRecType> Sightings() {
    const bool started_here = !engine::IsamStarted;
    if (started_here) engine::IsamStart(0, 24);
    std::map<int32_t, SightingRecType> records;
    {
      SightingFile sightings(ui, (data_set / "SIGHTING").string());
      EXPECT_TRUE(sightings.OpenSF());
      const engine::IsamFile file = sightings.SightFile();
      std::array<uint8_t, kSightingRecSize> buffer{};
      for (int32_t ref = 1; ref < engine::FileLen(file); ++ref) {
        engine::GetRec(file, ref, buffer);
        SightingRecType record = UnpackSighting(buffer.data());
        if (record.link == 0) records.emplace(ref, record);
      }
      sightings.CloseSF();
    }
    if (started_here) engine::IsamStop();
    return records;
  }

  // One more sighting of each bird named, like the first one on file.
  void AddSightingsOf(const std::vector<std::string>& english) {
    const auto birds = BirdsOnDisk();
    const SightingRecType model = Sightings().begin()->second;
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    {
      SightingFile sightings(ui, (data_set / "SIGHTING").string());
      for (const std::string& name : english) {
        SightingRecType record = model;
        record.species = 0;
        for (const auto& [number, bird] : birds)
          if (bird.english == name) record.species = number;
        ASSERT_NE(record.species, 0) << name;
        record.comment = "one of " + name;
        int32_t ref = 0;
        ASSERT_TRUE(sightings.AddSightingRecord(record, ref)) << name;
      }
    }
    engine::IsamStop();
  }

  // The bird of every sighting.
  std::map<int32_t, Bird> BirdOfEverySighting() {
    const auto birds = BirdsOnDisk();
    std::map<int32_t, Bird> seen;
    for (const auto& [ref, record] : Sightings()) seen[ref] = birds.at(record.species);
    return seen;
  }

  test::TempDir home;
  fs::path data_set;
  QApplication& app = test::EnsureQtApp();
  AppState state;
  test::ScriptedUi ui;
  QtNameEntry names{ui};
  ChecklistServices checklists;
  std::unique_ptr<TQloMain> window;
};

// The whole road: the update stops on a bird with sightings that the newer
// edition lumped, the user moves those sightings as the guide says, and the
// second run moves every sighting to its bird's new number.
TEST_F(TaxonomyUpdateWindow, EverySightingStaysOnItsBirdThroughTheNewerEdition) {
  ASSERT_NO_FATAL_FAILURE(AddSightingsOf({"Rosy Dove", "Wide Warbler", "Gray Robin", "Odd Tit",
                                          "Hill Finch", "Vale Finch", "Bog Wren"}));
  const std::map<int32_t, SightingRecType> records_before = Sightings();
  const std::map<int32_t, Bird> before = BirdOfEverySighting();
  const data::MasterUpdateReport report = WriteUpdate(home / "newer.csv");
  EXPECT_EQ(report.renames, 4u);
  EXPECT_EQ(report.without_counterpart_seen, std::vector<std::string>{"Vale Finch"});
  ASSERT_TRUE(fs::exists(data_set / "NEWNAMES11.QLO"));

  // The lumped Vale Finch has sightings: listed, and no sighting changes.
  Start();
  RunUpdateFromTheMenu({true, true, false});  // backed up; apply the names; do not view
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(ui.Texts("mess").back(),
            "Terminating update due to mismatched species.\n\rSee file UPDEXCEP.TXT for "
            "details.");
  std::string exceptions;
  ASSERT_TRUE(ReadWholeFile(data_set / "UPDEXCEP.TXT", exceptions));
  // The name and its filler make 37 characters, then the scientific name.
  const std::string listed = "Vale Finch " + std::string(25, '.') + " Carpodacus vallis";
  EXPECT_NE(exceptions.find("\r\n" + listed + "\r\n"), std::string::npos) << exceptions;
  EXPECT_EQ(exceptions.find("Carpodacus collinus"), std::string::npos) << exceptions;
  EXPECT_EQ(Sightings().size(), records_before.size());
  for (const auto& [ref, record] : Sightings())
    EXPECT_EQ(record.species, records_before.at(ref).species) << ref;
  EXPECT_TRUE(fs::exists(data_set / "MASTER.UPD"));

  // What the guide says to do: move the Vale Finch sightings to the bird it
  // joined, then run the update again.
  int16_t vale = 0, hill = 0;
  for (const auto& [number, bird] : BirdsOnDisk()) {
    if (bird.scientific == "Carpodacus vallis") vale = number;
    if (bird.scientific == "Carpodacus collinus") hill = number;
  }
  ASSERT_TRUE(vale && hill);
  {
    SightingFile& sightings = window->Opening().Sightings();
    ASSERT_TRUE(sightings.OpenSF());
    for (const auto& [ref, record] : records_before) {
      if (record.species != vale) continue;
      SightingRecType moved = record;
      moved.species = hill;
      EXPECT_TRUE(sightings.ReplaceOpenSightingRecord(record, moved, ref));
    }
    sightings.CloseSF();
  }
  ui.shown.clear();
  RunUpdateFromTheMenu({true, true});  // backed up; ready to update
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(ui.Texts("mess").back(),
            "Quillo will now be shut down.\n\rPlease restart Quillo to finish the update.");
  for (const char* gone : {"MASTER.UPD", "NEWNAMES11.QLO", "MAINTAIN.RUN", "WLDCODE.QLO"})
    EXPECT_FALSE(fs::exists(data_set / gone)) << gone;
  EXPECT_TRUE(fs::exists(data_set / "REBUILD.NOW"));

  // The next start rebuilds the indexes, the marks and the subspecies file,
  // asking nothing and saying so in one message: the indexes under the old
  // numbers are no damage.
  Start();
  EXPECT_EQ(ui.Texts("confirm"), std::vector<std::string>{});
  EXPECT_EQ(ui.shown.size(), 1u) << ui.LastText();
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{
                "Updating records --- Master Checklist update.\n\rThis could take a while.\n\rThe "
                "Subspecies File will be built too -- this will take a while."});
  EXPECT_FALSE(fs::exists(data_set / "REBUILD.NOW"));
  const std::map<int32_t, Bird> after = BirdOfEverySighting();
  const std::map<int32_t, SightingRecType> records_after = Sightings();
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [ref, bird] : before) {
    SCOPED_TRACE("record " + std::to_string(ref) + ", " + bird.english);
    EXPECT_EQ(after.at(ref).scientific, InNewerEdition(bird.scientific));
    SightingRecType expected = records_before.at(ref);
    expected.species = records_after.at(ref).species;
    EXPECT_EQ(records_after.at(ref), expected);
  }
  const std::map<std::string, std::string> renamed = {{"Rosy Dove", "Blushing Dove"},
                                                      {"Wide Warbler", "Western Warbler"},
                                                      {"Bog Wren", "Fen Wren"}};
  for (const auto& [ref, bird] : before) {
    if (auto name = renamed.find(bird.english); name != renamed.end()) {
      EXPECT_EQ(after.at(ref).english, name->second);
    }
  }
  EXPECT_EQ(test::ReadSightingContents(window->Opening().Sightings()).fault, "");

  // The list carries the newer edition with its marks, the world band codes
  // its names.
  std::map<std::string, bool> marked;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (!node->record.IsFamily()) marked[node->record.english_name] = node->record.seen_mark == '*';
  EXPECT_EQ(marked.size(), test::NewerEditionRows().size());
  EXPECT_TRUE(marked.at("Blushing Dove"));
  EXPECT_TRUE(marked.at("Common Finch"));
  EXPECT_FALSE(marked.at("Hidden Rail"));
  EXPECT_FALSE(marked.contains("Vale Finch"));
  std::string codes;
  ASSERT_TRUE(ReadWholeFile(data_set / "WLDCODE.QLO", codes));
  EXPECT_NE(codes.find("blushing dove"), std::string::npos);
  EXPECT_EQ(codes.find("rosy dove"), std::string::npos);
}

TEST_F(TaxonomyUpdateWindow, AnUpdateToTheSameEditionChangesNoSighting) {
  const std::map<int32_t, SightingRecType> before = Sightings();
  const std::map<int16_t, Bird> birds = BirdsOnDisk();
  const data::MasterUpdateReport report = WriteUpdate(home / "older.csv");
  EXPECT_EQ(report.renames, 0u);
  EXPECT_FALSE(fs::exists(data_set / "NEWNAMES11.QLO"));

  Start();
  std::map<std::string, bool> marked_before;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    marked_before[node->record.english_name] = node->record.seen_mark == '*';
  RunUpdateFromTheMenu({true, true});  // backed up; ready to update
  EXPECT_FALSE(window->isVisible());
  Start();
  EXPECT_EQ(Sightings(), before);
  EXPECT_EQ(BirdsOnDisk().size(), birds.size());
  for (const auto& [number, bird] : BirdsOnDisk()) {
    EXPECT_EQ(bird.english, birds.at(number).english);
    EXPECT_EQ(bird.scientific, birds.at(number).scientific);
  }
  std::map<std::string, bool> marked_after;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    marked_after[node->record.english_name] = node->record.seen_mark == '*';
  EXPECT_EQ(marked_after, marked_before);
}

// The update stopped on a lumped bird, and the user asks to see the
// exceptions on a desktop with no program for text files: Quillo's own
// reader shows them. The update window points to the guide's chapter.
TEST_F(TaxonomyUpdateWindow, TheExceptionsAreShownInQuillosReaderWithoutADesktopViewer) {
  ASSERT_NO_FATAL_FAILURE(AddSightingsOf({"Vale Finch"}));
  WriteUpdate(home / "newer.csv");
  Start();
  std::vector<fs::path> handed_to_desktop;
  window->OpenLocal = [&handed_to_desktop](const fs::path& file) {
    handed_to_desktop.push_back(file);
    return false;
  };
  std::string window_text;
  // backed up; apply the names; view the mismatch file
  ASSERT_NO_FATAL_FAILURE(RunUpdateFromTheMenu({true, true, true}, &window_text));
  EXPECT_NE(window_text.find("chapter 13 of the User's Guide, \"Moving to a newer taxonomy\""),
            std::string::npos)
      << window_text;
  EXPECT_EQ(window_text.find("instructions that came in a file"), std::string::npos);
  EXPECT_EQ(handed_to_desktop, std::vector<fs::path>{data_set / "UPDEXCEP.TXT"});
  TDocumentViewer* shown = nullptr;
  for (TDocumentViewer* reader : window->findChildren<TDocumentViewer*>())
    if (reader->isVisible()) shown = reader;
  ASSERT_TRUE(shown) << "no reader shows UPDEXCEP.TXT";
  const std::string text = shown->Browser->toPlainText().toStdString();
  EXPECT_NE(text.find("Vale Finch " + std::string(25, '.') + " Carpodacus vallis"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Ctrl+F3"), std::string::npos) << text;
  for (const std::string& said : ui.Texts("info"))
    EXPECT_EQ(said.find("Could not open"), std::string::npos) << said;
  EXPECT_TRUE(window->isVisible());
}

// The update's messages call it the update, and its backup question points
// to what the user can do here: an item of the main window's menu that is
// there and enabled, not a web site whose menu items are greyed.
TEST_F(TaxonomyUpdateWindow, TheUpdateSpeaksOfTheUpdateAndOfABackupMadeHere) {
  WriteUpdate(home / "older.csv");
  Start();
  ASSERT_NO_FATAL_FAILURE(RunUpdateFromTheMenu({false}));  // not backed up
  ASSERT_TRUE(window->isVisible());
  ASSERT_EQ(ui.Texts("confirm").size(), 1u);
  const std::string question = ui.Texts("confirm")[0];
  EXPECT_EQ(question.find("web site"), std::string::npos) << question;
  const std::string last_line = question.substr(question.rfind("\n\r") + 2);
  EXPECT_EQ(last_line, "If not, answer No and back it up first: Utilities | Back Up Data.");
  for (const auto& said : ui.shown)
    EXPECT_EQ(said.text.find("convert"), std::string::npos) << said.text;
  auto plain = [](QString caption) {
    return caption.remove('&').remove(" . . .").trimmed().toStdString();
  };
  QAction* backup = nullptr;
  for (QAction* menu : window->menuBar()->actions())
    if (menu->menu() && plain(menu->text()) == "Utilities")
      for (QAction* item : menu->menu()->actions())
        if (plain(item->text()) == "Back Up Data") backup = item;
  ASSERT_TRUE(backup) << "no Utilities | Back Up Data in the menu";
  EXPECT_TRUE(backup->isEnabled());

  ui.shown.clear();
  ASSERT_NO_FATAL_FAILURE(RunUpdateFromTheMenu({true, false}));  // backed up; not ready
  EXPECT_EQ(ui.Texts("info"),
            std::vector<std::string>{"There were no exceptions --- update continuing"});
  for (const auto& said : ui.shown)
    EXPECT_EQ(said.text.find("convert"), std::string::npos) << said.text;
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(fs::exists(data_set / "MASTER.UPD"));
}

// Utilities > Update Master Checklist (from update file) is greyed while the
// data set holds no MASTER.UPD: looked at again when the menu opens (an
// update file written while Quillo runs), at a data-set switch and after an
// update that stopped.
TEST_F(TaxonomyUpdateWindow, TheMenuItemIsEnabledExactlyWhileTheDataSetHoldsAnUpdateFile) {
  ASSERT_NO_FATAL_FAILURE(AddSightingsOf({"Vale Finch"}));
  WriteUpdate(home / "newer.csv");
  fs::create_directories(home / "side");
  for (const char* name : {"MASTER.UPD", "NEWNAMES11.QLO"})
    fs::rename(data_set / name, home / "side" / name);
  Start();
  QAction* item = window->findChild<QAction*>("UpdateMaster");
  QMenu* utilities = window->findChild<QMenu*>("Utilities1");
  ASSERT_TRUE(item && utilities);
  EXPECT_FALSE(item->isEnabled());
  // The builder writes the update while Quillo runs; the menu is opened.
  fs::copy_file(home / "side" / "MASTER.UPD", data_set / "MASTER.UPD");
  emit utilities->aboutToShow();
  EXPECT_TRUE(item->isEnabled());
  fs::remove(data_set / "MASTER.UPD");
  emit utilities->aboutToShow();
  EXPECT_FALSE(item->isEnabled());
  // A data-set switch looks again, without the menu opened.
  fs::copy_file(home / "side" / "MASTER.UPD", data_set / "MASTER.UPD");
  window->MClick("SAMPLE");
  ASSERT_TRUE(window->isVisible());
  EXPECT_TRUE(item->isEnabled());
  // The update stops on the lumped bird: the file waits, the item stays.
  ASSERT_NO_FATAL_FAILURE(RunUpdateFromTheMenu({true, false}));  // backed up; do not view
  EXPECT_TRUE(fs::exists(data_set / "MASTER.UPD"));
  EXPECT_TRUE(item->isEnabled());
  fs::remove(data_set / "MASTER.UPD");
  window->MClick("SAMPLE");
  EXPECT_FALSE(item->isEnabled());
}

}  // namespace
}  // namespace quillo
