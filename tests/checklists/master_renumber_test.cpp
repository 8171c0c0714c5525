// Renumbering the master checklist: the numbers, the sightings that follow
// them, the refusals before anything is written, and a failed store that
// puts everything back.
#include "checklists/master_renumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/files/maintenance_marker.h"
#include "core/io/file_names.h"
#include "core/rules/journal.h"
#include "core/ui/wait_stages.h"
#include "tests/checklists/maintenance_fixture.h"
#include "tests/support/meter_log.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;
using test::kCanadaNation;
using test::kJapanNation;
using test::kKenyaNation;
using test::kMexicoNation;

// Three families; the second species is number 3 and the ninth number 25.
class Renumber : public test::MaintenanceData {
 protected:
  void SetUp() override {
    MaintenanceData::SetUp();
    const int numbers[] = {1, 3, 5, 10, 12, 15, 18, 20, 25, 30, 40, 50};
    for (int i = 0; i < 12; ++i) {
      if (i % 3 == 0 && i < 9) AddFamily("Family " + std::to_string(i / 3));
      AddSpecies(numbers[i], "Bird " + std::to_string(numbers[i]), {}, i % 2 == 0);
    }
    Ready();
    WriteMaster();
  }

  static std::vector<int> Numbers(const SpeciesList& list) {
    std::vector<int> numbers;
    for (SpeciesNode* node = list.head(); node; node = node->next)
      if (!node->record.IsFamily()) numbers.push_back(node->record.species_number);
    return numbers;
  }

  RewriteOutcome RunPlanned() {
    RenumberPlan plan = PlanRenumber(state, *sightings);
    EXPECT_TRUE(plan.allowed) << plan.refusal;
    return RunRenumber(state, ui, *sightings, plan);
  }
};

TEST_F(Renumber, SpeciesGetOneFourSevenAndSightingsKeepTheirBirds) {
  AddSighting(3, kCanadaNation);
  AddSighting(25, kJapanNation);
  AddSighting(25, kKenyaNation);
  AddSighting(50, kMexicoNation);
  const auto before = Records();
  const std::string old_master = ReadBytes(state.DataDir / "MASTER.QLO");

  EXPECT_EQ(RunPlanned(), RewriteOutcome::kDone);

  EXPECT_EQ(Numbers(state.WorldList),
            (std::vector<int>{1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34}));
  // The North America list holds copies of every other species.
  EXPECT_EQ(Numbers(state.NAList), (std::vector<int>{1, 7, 13, 19, 25, 31}));
  const auto after = Records();
  ASSERT_EQ(after.size(), before.size());
  const std::map<int, int> expected = {{3, 4}, {25, 25}, {50, 34}};
  for (const auto& [ref, record] : before) {
    SightingRecType moved = record;
    moved.species = static_cast<int16_t>(expected.at(record.species));
    EXPECT_EQ(after.at(ref), moved) << ref;
  }
  // The keys were rebuilt with the new numbers.
  EXPECT_EQ(SpeciesKeys(),
            (std::vector<std::pair<int, int32_t>>{{4, 1}, {25, 2}, {25, 3}, {34, 4}}));
  // The new master is on disk, the old one kept as its backup, and nothing
  // of the run is left.
  EXPECT_EQ(MasterNames(state.DataDir / "MASTER.QLO").at(4), "Bird 3");
  EXPECT_EQ(ReadBytes(state.DataDir / "MASTER.BKP"), old_master);
  for (const char* name :
       {"MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX", "MASTER.NEW", "REBUILD.NOW"})
    EXPECT_FALSE(Exists(name)) << name;
  EXPECT_EQ(World(4).seen_mark, '*');
}

// The end of Run says what was renumbered, in words that fit the counts.
TEST_F(Renumber, TheEndSaysWhatWasRenumbered) {
  const struct {
    int species;
    int sightings;
    const char* said;
  } cases[] = {
      {1, 1,
       "its 1 species is numbered 1.\n\r1 sighting record was given its species' new number."},
      {2, 0, "its 2 species are numbered 1 and 4.\n\r0 sighting records were given"},
      {3, 2, "its 3 species are numbered 1, 4 and 7.\n\r2 sighting records were given"},
      {5, 3, "its 5 species are numbered 1, 4, 7, ... 13.\n\r3 sighting records were given"},
      // Counts of a thousand and more have their separators.
      {1200, 1001,
       "its 1,200 species are numbered 1, 4, 7, ... 3598.\n\r1,001 sighting records were given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.species);
    TearDown();
    SetUp();
    state.WorldList.Clear();
    state.NAList.Clear();
    for (int i = 1; i <= c.species; ++i) AddSpecies(i * 10, "Bird " + std::to_string(i), {}, true);
    Ready();
    WriteMaster();
    for (int i = 0; i < c.sightings; ++i) AddSighting(10, kCanadaNation);
    ui.shown.clear();
    ASSERT_EQ(RunPlanned(), RewriteOutcome::kDone);
    const std::vector<std::string> said = ui.Texts("mess");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("The master checklist was renumbered: " + std::string(c.said), 0), 0u)
        << said[0];
    EXPECT_NE(said[0].find("\n\rThe sighting file's indexes were rebuilt."), std::string::npos);
  }
}

// The run rewrites every sighting: for its whole length the busy window says
// that it cannot be stopped, and offers no Cancel.
TEST_F(Renumber, TheBusyWindowSaysTheRunCannotBeStopped) {
  AddSighting(3, kCanadaNation);
  ASSERT_EQ(RunPlanned(), RewriteOutcome::kDone) << ui.LastText();
  EXPECT_EQ(ui.cannot_stop_notices, (std::vector<bool>{true, false}));
  EXPECT_TRUE(ui.cancel_offers.empty());
}

// The rewrite of a large file moves the gauge, and lets pending events run,
// only as its percent changes: about a hundred times, however many records.
TEST_F(Renumber, TheGaugeMovesByThePercentNotEveryHundredRecords) {
  std::vector<int32_t> refs;
  ASSERT_NO_FATAL_FAILURE(AddSightingsInTurn(15000, {1, 3, 5, 10, 12, 25}, refs));
  RenumberPlan plan = PlanRenumber(state, *sightings);
  ASSERT_TRUE(plan.allowed) << plan.refusal;
  std::vector<int> gauge;
  RenumberHooks hooks;
  hooks.progress = [&gauge](int percent) { gauge.push_back(percent); };

  EXPECT_EQ(RunRenumber(state, ui, *sightings, plan, hooks), RewriteOutcome::kDone);

  ASSERT_FALSE(gauge.empty());
  EXPECT_LE(gauge.size(), 101u);
  EXPECT_TRUE(std::is_sorted(gauge.begin(), gauge.end()) &&
              std::adjacent_find(gauge.begin(), gauge.end()) == gauge.end());
  EXPECT_EQ(gauge.back(), 101);
  EXPECT_LE(ui.pumped, 101 + 12);
  EXPECT_EQ(Records().at(refs[14995]).species, 4);  // was 3
}

// From the first moment to the marks the busy window is up with one meter
// that moves up only, from empty to full, over the whole run (the copy of
// the sighting file included), and it names each stage as it begins.
TEST_F(Renumber, OneMeterMovesOverTheWholeRunAndNamesEachStage) {
  std::vector<int32_t> refs;
  ASSERT_NO_FATAL_FAILURE(AddSightingsInTurn(15000, {1, 3, 5, 10, 12, 25}, refs));
  test::MeterLog log;
  log.FormsReady = true;
  SightingFile file(log, (state.DataDir / file_names::kSightings).string());
  RenumberPlan plan = PlanRenumber(state, file);
  ASSERT_TRUE(plan.allowed) << plan.refusal;
  std::vector<int> followed;
  RenumberHooks hooks;
  hooks.follow = [&followed](int percent, const std::string&) { followed.push_back(percent); };
  ASSERT_EQ(RunRenumber(state, log, file, plan, hooks), RewriteOutcome::kDone);

  EXPECT_EQ(log.busy_history, (std::vector<bool>{true, false}));
  const std::vector<std::vector<int>> passes = log.Passes();
  ASSERT_EQ(passes.size(), 1u) << "the meter went back " << passes.size() - 1 << " times";
  EXPECT_TRUE(log.FilledInSteps(50));
  EXPECT_EQ(passes[0].front(), 0);
  EXPECT_EQ(log.StagesWithoutCounts(),
            (std::vector<std::string>{
                wait_stages::kCopySightings, wait_stages::kNewSpeciesNumbers,
                wait_stages::kRebuildReadKeys, wait_stages::kRebuildSpeciesIndex,
                wait_stages::kRebuildPlaceIndex, wait_stages::kRebuildDateIndex,
                wait_stages::kChecklistMarks, wait_stages::kSeenMarks}));
  // Every stage moves the meter, the copy too.
  for (const std::string& stage : log.StagesWithoutCounts())
    EXPECT_GE(log.PercentsUnder(stage).size(), 2u) << stage;
  // The rewrite counts its records, from none to every one, as the closing
  // message counts them: 15,000 and more, with separators.
  const std::string rewrite = std::string(wait_stages::kNewSpeciesNumbers) + ": ";
  std::vector<std::string> counted;
  for (const std::string& name : log.NamedStages())
    if (name.starts_with(rewrite)) counted.push_back(name.substr(rewrite.size()));
  ASSERT_GE(counted.size(), 2u);
  EXPECT_TRUE(counted.front().starts_with("0 of ")) << counted.front();
  const std::string all = counted.back().substr(0, counted.back().find(' '));
  EXPECT_EQ(counted.back(), all + " of " + all + " records");
  EXPECT_TRUE(all.starts_with("15,")) << all;
  EXPECT_NE(log.Texts("mess").front().find("\n\r" + all + " sighting records were given"),
            std::string::npos)
      << log.Texts("mess").front();
  // A window's own gauge is told every move.
  EXPECT_EQ(std::set<int>(followed.begin(), followed.end()),
            std::set<int>(passes[0].begin(), passes[0].end()));
  // The closing message comes once the busy window is down.
  EXPECT_EQ(log.Texts("mess").size(), 1u);
}

TEST_F(Renumber, RunningTwiceGivesTheNumbersOfOnce) {
  AddSighting(25, kJapanNation);
  ASSERT_EQ(RunPlanned(), RewriteOutcome::kDone);
  const std::vector<int> once = Numbers(state.WorldList);
  const auto records = Records();
  ASSERT_EQ(RunPlanned(), RewriteOutcome::kDone);
  EXPECT_EQ(Numbers(state.WorldList), once);
  EXPECT_EQ(Records(), records);
}

TEST_F(Renumber, StepIsThreeWhileTheLastNumberFitsSixteenBits) {
  const std::pair<int, int> cases[] = {{1, 3},     {11, 3},    {10923, 3}, {10924, 2},
                                       {16384, 2}, {16385, 0}, {30000, 0}};
  for (const auto& [count, step] : cases) EXPECT_EQ(RenumberStep(count), step) << count;
}

TEST_F(Renumber, AStepOfTwoIsSaidBeforeRun) {
  state.WorldList.Clear();
  state.NAList.Clear();
  for (int i = 1; i <= 11000; ++i) AddSpecies(i, "Bird " + std::to_string(i), {}, i == 1);
  Ready();
  RenumberPlan plan = PlanRenumber(state, *sightings);
  ASSERT_TRUE(plan.allowed) << plan.refusal;
  EXPECT_EQ(plan.step, 2);
  EXPECT_NE(plan.notice.find("2 apart"), std::string::npos) << plan.notice;
  EXPECT_EQ(plan.notice.rfind("With 11,000 species, ", 0), 0u) << plan.notice;
  EXPECT_EQ(plan.new_numbers.at(11000), 1 + 2 * 10999);
}

TEST_F(Renumber, RefusesBeforeAnyWrite) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* said;
  };
  const Case cases[] = {
      {"unknown species", [this] { AddSighting(999, kCanadaNation); }, "Certify"},
      {"species twice",
       [this] {
         AddSpecies(30, "Bird 30 again");
         Ready();
       },
       "two species"},
      {"too many species",
       [this] {
         for (int i = 100; i < 16500 + 100; ++i) AddSpecies(i, "B", {}, false);
         Ready();
       },
       "not possible"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.make();
    const auto files = FolderFiles();
    RenumberPlan plan = PlanRenumber(state, *sightings);
    EXPECT_FALSE(plan.allowed);
    EXPECT_NE(plan.refusal.find(c.said), std::string::npos) << plan.refusal;
    EXPECT_EQ(RunRenumber(state, ui, *sightings, plan), RewriteOutcome::kRolledBack);
    EXPECT_EQ(FolderFiles(), files);
  }
}

// Fails the store of one chosen record.
class FailingPut : public SightingEngineCalls {
 public:
  explicit FailingPut(int32_t failing) : failing_(failing) {}
  void PutRec(engine::IsamFile f, int32_t ref_nr, std::span<uint8_t> buffer) override {
    if (ref_nr == failing_) {
      engine::IsamOK = false;
      engine::IsamError = engine::kErrShortWrite;
      return;
    }
    SightingEngineCalls::PutRec(f, ref_nr, buffer);
  }

 private:
  int32_t failing_;
};

TEST_F(Renumber, AFailedStoreRollsEverythingBack) {
  for (int species : {1, 3, 5, 10, 12, 25}) AddSighting(species, kCanadaNation);
  const std::string data = ReadBytes(state.DataDir / "SIGHTING.DAT");
  const std::string index = ReadBytes(state.DataDir / "SIGHTING.IX");
  const std::string master = ReadBytes(state.DataDir / "MASTER.QLO");
  const auto files = FolderFiles();
  const std::vector<int> numbers = Numbers(state.WorldList);
  for (const auto& [ref, record] : Records()) AppendToJournal(state, ref, record);
  const std::vector<JournalNodeType> journal = state.Journal;
  FailingPut failing(4);
  sightings->SetEngineCalls(&failing);

  EXPECT_EQ(RunPlanned(), RewriteOutcome::kRolledBack);

  sightings->SetEngineCalls(nullptr);
  EXPECT_EQ(ReadBytes(state.DataDir / "SIGHTING.DAT"), data);
  EXPECT_EQ(ReadBytes(state.DataDir / "SIGHTING.IX"), index);
  EXPECT_EQ(ReadBytes(state.DataDir / "MASTER.QLO"), master);
  EXPECT_EQ(FolderFiles(), files);
  EXPECT_EQ(Numbers(state.WorldList), numbers);
  // The Journal still names the sightings as the file holds them again.
  EXPECT_EQ(state.Journal, journal);
  const auto infos = ui.Texts("info");
  ASSERT_GE(infos.size(), 2u);
  EXPECT_NE(infos[0].find("Failed ReNumber 4 - write"), std::string::npos) << infos[0];
  EXPECT_NE(infos[1].find("Nothing was changed"), std::string::npos) << infos[1];
}

}  // namespace
}  // namespace quillo
