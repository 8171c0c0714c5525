// The master checklist update: name tables, the match of the species with
// sightings, the exceptions file, the refusals and a finished update.
#include "checklists/master_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>

#include "core/files/master_file.h"
#include "core/files/master_record.h"
#include "core/io/file_names.h"
#include "core/text/bytes.h"
#include "core/ui/wait_stages.h"
#include "tests/checklists/maintenance_fixture.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/meter_log.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::kCanadaNation;

class MasterUpdate : public test::MaintenanceData {
 protected:
  void SetUp() override {
    MaintenanceData::SetUp();
    AddFamily("Ducks");
    for (int i = 1; i <= 50; ++i) AddSpecies(i * 10, "Bird " + std::to_string(i), {}, i < 5);
    Ready();
    WriteMaster();
  }

  // An update list of 60 species: "Bird k" becomes number 5 * k, with the
  // names given replacing theirs.
  void WriteUpdate(const std::map<int, std::string>& renamed = {}) {
    SpeciesList list;
    list.Append(test::Family("Ducks", "ORDER", "FAMILY"), 0);
    for (int k = 1; k <= 60; ++k) {
      auto name = renamed.find(k);
      list.Append(
          test::Species(5 * k, name != renamed.end() ? name->second : "Bird " + std::to_string(k)),
          0);
    }
    std::ofstream(state.DataDir / "MASTER.UPD", std::ios::binary) << MasterFileBytes(list);
  }

  void WriteNameTable(const std::string& name, int records, const std::string& from,
                      const std::string& to) {
    std::string bytes(static_cast<size_t>(records) * kNameChangeRecSize, '\0');
    for (int r = 0; r < records; ++r) {
      auto* out = reinterpret_cast<uint8_t*>(bytes.data()) + r * kNameChangeRecSize;
      PutShortString(out, 40, r == 0 ? from : "Nobody " + std::to_string(r));
      PutShortString(out + 41, 40, r == 0 ? to : "Still nobody");
    }
    std::ofstream(state.DataDir / name, std::ios::binary) << bytes;
  }

  void RunUpdate() {
    UpdateHooks hooks;
    RunMasterUpdate(state, ui, *sightings, hooks);
  }
};

TEST_F(MasterUpdate, ASuccessfulUpdateRenumbersTheSightingsAndLeavesTheRequests) {
  AddSighting(30, kCanadaNation);
  AddSighting(200, kCanadaNation);
  WriteUpdate();
  const auto before = Records();
  ui.answers = {true, true};  // backed up; ready to update
  RunUpdate();
  EXPECT_TRUE(state.MasterUpdated);
  const auto after = Records();
  EXPECT_EQ(after.at(1).species, 15);
  EXPECT_EQ(after.at(2).species, 100);
  EXPECT_EQ(MasterNames(state.DataDir / "MASTER.QLO").size(), 60u);
  EXPECT_TRUE(Exists("REBUILD.NOW"));
  EXPECT_FALSE(Exists("MASTER.UPD"));
  // No checklist slot is used: no "SUBFILE.UPD".
  EXPECT_FALSE(Exists("SUBFILE.UPD"));
  for (const char* name : {"MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX", "MASTER.NEW"})
    EXPECT_FALSE(Exists(name)) << name;
  EXPECT_FALSE(state.MasterChanged);
}

// The update rewrites every sighting: its last question says that once under
// way it cannot be stopped, the busy window says so for the whole run, and
// no Cancel is offered.
TEST_F(MasterUpdate, SaysBeforeItStartsThatItCannotBeStopped) {
  AddSighting(30, kCanadaNation);
  WriteUpdate();
  ui.answers = {true, true};
  RunUpdate();
  ASSERT_TRUE(state.MasterUpdated) << ui.LastText();
  const auto questions = ui.Texts("confirm");
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ(questions.back(),
            "Are you ready to update your data?\n\rThe update rewrites every sighting. "
            "Once under way it cannot be stopped.");
  EXPECT_EQ(ui.cannot_stop_notices, (std::vector<bool>{true, false}));
  EXPECT_TRUE(ui.cancel_offers.empty());
}

// The copy of the sighting file and the rewrite run under one meter of the
// busy window, up only from empty to full, each stage named; the window's
// gauge is told every move.
TEST_F(MasterUpdate, TheCopyAndTheRewriteRunUnderOneMeter) {
  std::vector<int32_t> refs;
  ASSERT_NO_FATAL_FAILURE(AddSightingsInTurn(6000, {30, 200}, refs));
  WriteUpdate();
  test::MeterLog log;
  log.FormsReady = true;
  log.answers = {true, true};
  SightingFile file(log, (state.DataDir / file_names::kSightings).string());
  std::vector<int> followed;
  UpdateHooks hooks;
  hooks.follow = [&followed](int percent, const std::string&) { followed.push_back(percent); };
  RunMasterUpdate(state, log, file, hooks);
  ASSERT_TRUE(state.MasterUpdated) << log.LastText();
  const std::vector<std::vector<int>> passes = log.Passes();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_TRUE(log.FilledInSteps(20));
  EXPECT_EQ(log.StagesWithoutCounts(), (std::vector<std::string>{wait_stages::kCopySightings,
                                                                 wait_stages::kNewSpeciesNumbers}));
  // The rewrite counts its records to the whole.
  const std::string rewrite = std::string(wait_stages::kNewSpeciesNumbers) + ": ";
  std::string last;
  for (const std::string& name : log.NamedStages())
    if (name.starts_with(rewrite)) last = name.substr(rewrite.size());
  const std::string all = last.substr(0, last.find(' '));
  EXPECT_EQ(last, all + " of " + all + " records");
  EXPECT_TRUE(all.starts_with("6,")) << last;
  ASSERT_FALSE(followed.empty());
  EXPECT_EQ(followed.back(), 100);
  EXPECT_FALSE(log.BusyShown());
}

TEST_F(MasterUpdate, ChecklistSlotsAreKeptInTheSubFile) {
  state.CheckSlots[1].place_number = 1805;
  state.WorldList.head()->next->record.checklist_bits = 2;
  WriteUpdate();
  ui.answers = {true, true};
  RunUpdate();
  ASSERT_TRUE(Exists("SUBFILE.UPD"));
  const auto records = SubFileRecords(ReadBytes(state.DataDir / "SUBFILE.UPD"));
  ASSERT_EQ(records.size(), 51u);
  EXPECT_EQ(records[1], (SubFileRecType{"Bird 1", 2}));
}

TEST_F(MasterUpdate, ASpeciesWithSightingsButNoCounterpartStopsTheUpdate) {
  AddSighting(30, kCanadaNation);
  AddSighting(40, kCanadaNation);
  // Bird 4 has a sighting but a stale seen mark; Bird 7 is seen but has none.
  WriteUpdate({{3, "Bird Three"}, {4, "Bird Four"}, {7, "Bird Seven"}});
  state.WorldList.head()->next->record.seen_mark = '*';
  const auto files = FolderFiles();
  const std::string data = ReadBytes(state.DataDir / "SIGHTING.DAT");
  ui.answers = {true, false};
  RunUpdate();
  EXPECT_FALSE(state.MasterUpdated);
  EXPECT_EQ(ReadBytes(state.DataDir / "SIGHTING.DAT"), data);
  const std::string text = ReadBytes(state.DataDir / "UPDEXCEP.TXT");
  EXPECT_NE(text.find("\r\nBird 3 " + std::string(29, '.') + " Genus epithet\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Bird 4 ..."), std::string::npos);
  EXPECT_EQ(text.find("Bird 7 ..."), std::string::npos);
  EXPECT_EQ(text.find("Birds in your Master Checklist for which\r\n"), 0u);
  EXPECT_TRUE(Exists("MASTER.UPD"));
  EXPECT_EQ(ui.Texts("mess").at(0),
            "Terminating update due to mismatched species.\n\rSee file UPDEXCEP.TXT for "
            "details.");
}

// The exceptions file tells what the user can do here: the menu items and
// keys that move the sightings, lumps among the causes, the guide's chapter;
// no document, menu item or page that does not exist.
TEST_F(MasterUpdate, TheExceptionsFileSaysHowToMoveTheSightings) {
  AddSighting(30, kCanadaNation);
  WriteUpdate({{3, "Bird Three"}});
  ui.answers = {true, false};
  RunUpdate();
  const std::string text = ReadBytes(state.DataDir / "UPDEXCEP.TXT");
  for (const char* said :
       {"lumped into another", "Ctrl+F3", "Utilities > Save Species for Edit", "F11", "mass modify",
        "Edit > Edit Species/Family Name", "Utilities > Update Master Checklist (from update file)",
        "chapter 13", "Moving to a newer\r\ntaxonomy", "MASTER.UPD\r\nstays"})
    EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
  for (const char* gone : {"XXXX", "PDF", "View Readme", "Page 92", "Version 6"})
    EXPECT_EQ(text.find(gone), std::string::npos) << gone << "\n" << text;
  // Every line of the header fits a plain text window.
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    EXPECT_LE(end - at, 72u) << text.substr(at, end - at);
}

// The name question names no one else's list; the run's marker goes with
// every way the update ends before its rewrite.
TEST_F(MasterUpdate, TheNameQuestionSpeaksOfTheNewTaxonomyAndNoMarkerStays) {
  AddSighting(30, kCanadaNation);
  WriteNameTable("NEWNAMES11.QLO", 1, "Bird 3", "Bird Three");
  struct Case {
    const char* name;
    std::deque<bool> answers;
    std::map<int, std::string> renamed;
  };
  const Case cases[] = {
      {"not backed up", {false}, {{3, "Bird Three"}}},
      {"stopped on an exception", {true, true, false}, {{3, "Bird Thr33"}}},
      {"not ready", {true, false, false}, {{3, "Bird Three"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteUpdate(c.renamed);
    ui.answers = c.answers;
    RunUpdate();
    EXPECT_FALSE(state.MasterUpdated);
    EXPECT_FALSE(Exists("MAINTAIN.RUN"));
  }
  const std::vector<std::string> asked = ui.Texts("confirm");
  ASSERT_GE(asked.size(), 3u);  // backed up?; backed up?, names?
  EXPECT_EQ(asked[2],
            "NEW NAMES UPDATE\n\rWould you like to automatically update your Master Checklist "
            "\n\rto change the existing English names to those of the new taxonomy?\n\rThis "
            "does NOT fix splits and lumps, etc.  YES is recommended.");
}

TEST_F(MasterUpdate, TheNewestNameTableRenamesAndAllGoOnceSaved) {
  AddSighting(30, kCanadaNation);
  WriteNameTable("NEWNAMES09.QLO", 3, "Bird 3", "Wrong Bird");
  WriteNameTable("NEWNAMES11.QLO", 150, "Bird 3", "Bird Three");
  WriteUpdate({{3, "Bird Three"}});
  ui.answers = {true, true, true};  // backed up; names; ready
  RunUpdate();
  EXPECT_TRUE(state.MasterUpdated);
  EXPECT_FALSE(Exists("NEWNAMES09.QLO"));
  EXPECT_FALSE(Exists("NEWNAMES11.QLO"));
  EXPECT_EQ(Records().at(1).species, 15);
  // The renamed old list was saved before the tables went.
  EXPECT_EQ(MasterNames(state.DataDir / "MASTER.BKP").at(30), "Bird Three");
}

TEST_F(MasterUpdate, ATableOfOneHundredFiftyOneRecordsChangesNothingAndStays) {
  WriteNameTable("NEWNAMES10.QLO", 151, "Bird 3", "Bird Three");
  ui.answers = {true};
  ApplyNameChanges(state, ui);
  EXPECT_EQ(World(30).english_name, "Bird 3");
  EXPECT_TRUE(Exists("NEWNAMES10.QLO"));
  EXPECT_EQ(ui.Texts("info"), std::vector<std::string>{"Error -- NewNameArray Size exceeded"});
}

TEST_F(MasterUpdate, ADamagedUpdateFileOrAnUnknownSpeciesIsRefusedBeforeAnyWrite) {
  std::string good;
  {
    WriteUpdate();
    good = ReadBytes(state.DataDir / "MASTER.UPD");
  }
  std::string descending = good;
  PutI16(reinterpret_cast<uint8_t*>(descending.data()) + 2 * kMasterRecSize + 5, 1);
  std::string long_name = good;
  long_name[kMasterRecSize + 7] = 37;
  // What the opening would refuse to load once it is in place.
  std::string no_north_american = good;
  for (size_t at = 102; at < good.size(); at += kMasterRecSize) no_north_american[at] = 0;
  std::string blank_row = good;
  std::fill_n(blank_row.begin() + 3 * kMasterRecSize, kMasterRecSize, '\0');
  const std::pair<std::string, std::string> cases[] = {
      {good.substr(0, good.size() - 1), "part of a record"},
      {good.substr(0, 43 * kMasterRecSize), "fewer than 44"},
      {descending, "do not ascend"},
      {long_name, "damaged"},
      {no_north_american, "North American"},
      {blank_row, "entry 4 is blank"},
  };
  for (const auto& [bytes, said] : cases) {
    std::unordered_map<std::string, int16_t> numbers;
    std::string why;
    EXPECT_FALSE(ReadUpdateMaster(bytes, numbers, &why));
    EXPECT_NE(why.find(said), std::string::npos) << why;
  }
  AddSighting(999, kCanadaNation);
  const auto files = FolderFiles();
  UpdatePlan plan = PlanUpdate(state, *sightings);
  EXPECT_FALSE(plan.allowed);
  EXPECT_NE(plan.refusal.find("Certify"), std::string::npos) << plan.refusal;
  EXPECT_EQ(FolderFiles(), files);
}

}  // namespace
}  // namespace quillo
