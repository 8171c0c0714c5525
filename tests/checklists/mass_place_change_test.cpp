// The mass place change: the comment rebuild, which records move and what
// they carry afterwards, the places refused as the new place, and a failed
// write undone at once.
#include "checklists/mass_place_change.h"

#include <gtest/gtest.h>

#include "core/io/file_names.h"
#include "core/rules/geography.h"
#include "core/rules/journal.h"
#include "core/ui/wait_stages.h"
#include "tests/checklists/maintenance_fixture.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/meter_log.h"
#include "tests/support/scripted_nation_picker.h"

namespace quillo {
namespace {

// One rebuild case: the comment, the current key word, whether to remove it, the new key word, the
// expected comment, and whether the new word failed to fit.
struct CommentCase {
  const char* name;
  std::string comment;
  std::string current;  // as picked, unpadded
  bool remove;
  std::string fresh;
  std::string expected;
  bool left_out;
};

// Removal ignores case and closes the gap ("saw it at Pond today" becomes "saw it at today"). A
// new word is added after one blank. 74 z's plus " HERON" make exactly 80 and are taken. 78 y's
// would make 84, so the word is left out and the comment kept whole. The 45-character comment
// starting with digits grows to 51.
TEST(MassPlaceComment, KeyWordsGoAndComeWithoutCuttingTheComment) {
  const std::string digits45 = "12 " + std::string(42, 'x');
  const std::string long78 = std::string(78, 'y');
  const CommentCase cases[] = {
      {"pond deleted in any case", "saw it at Pond today", "pond", true, "", "saw it at today",
       false},
      {"at the end", "by the POND", "pond", true, "", "by the", false},
      {"at the start", "pond edge", "pond", true, "", "edge", false},
      {"kept without delete", "saw it at Pond today", "pond", false, "", "saw it at Pond today",
       false},
      {"new word appended", "saw it at Pond", "pond", true, "marsh", "saw it at marsh", false},
      {"45 characters with leading digits", digits45, "", false, "HERON", digits45 + " HERON",
       false},
      {"an 80-character overflow", long78, "", false, "HERON", long78, true},
      {"exactly 80", std::string(74, 'z'), "", false, "HERON", std::string(74, 'z') + " HERON",
       false},
  };
  for (const CommentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both words are padded as a choice stores them, the same way Choice() does.
    const CommentRebuild rebuilt =
        RebuildComment(c.comment, PadKeyWord(c.current), c.remove, PadKeyWord(c.fresh));
    EXPECT_EQ(rebuilt.comment, c.expected);
    EXPECT_EQ(rebuilt.key_word_left_out, c.left_out);
    EXPECT_LE(rebuilt.comment.size(), kCommentMax);
  }
}

// Case is ignored, but the word must stand alone: "ponds" and "sandpond" do not match.
TEST(MassPlaceComment, AKeyWordMatchesOnlyAsAWholeWord) {
  EXPECT_TRUE(CommentHasKeyWord("at the Pond", PadKeyWord("pond")));
  EXPECT_TRUE(CommentHasKeyWord("POND", PadKeyWord("pond")));
  EXPECT_FALSE(CommentHasKeyWord("two ponds", PadKeyWord("pond")));
  EXPECT_FALSE(CommentHasKeyWord("sandpond", PadKeyWord("pond")));
}

// Species 10, the states Texas and California, and site 5 "Big Pond" linked below Texas. Every
// added record carries nation "US".
class MassPlace : public test::MaintenanceData {
 protected:
  void SetUp() override {
    MaintenanceData::SetUp();
    AddSpecies(10, "Mallard");
    Ready();
    texas = StatePlace("TX");
    california = StatePlace("CA");
    // A site linked below Texas.
    test::SetPlace(state, 5, 5, "Big Pond", texas);
  }
  int32_t Add(int place, const std::string& comment) {
    SightingRecType record;
    record.species = 10;
    record.place = static_cast<int16_t>(place);
    record.date = 760101;
    record.comment = comment;
    record.nation = "US";
    int32_t ref = 0;
    EXPECT_TRUE(sightings->AddSightingRecord(record, ref));
    return ref;
  }
  std::string Sightings() const {
    return ReadBytes(state.DataDir / "SIGHTING.DAT") + ReadBytes(state.DataDir / "SIGHTING.IX");
  }
  // A change from Texas to California, filtered by the padded key word. The new key word is left
  // unset.
  MassPlaceChoice Choice(const std::string& key_word = "") const {
    MassPlaceChoice choice;
    choice.SwapCurrentPlace = static_cast<int16_t>(texas);
    choice.SwapNewPlace = static_cast<int16_t>(california);
    choice.SwapCurrentKeyWord = PadKeyWord(key_word);
    return choice;
  }
  int texas = 0;
  int california = 0;
  test::ScriptedNationPicker picker;
};

// Only the record at Texas itself whose comment has the whole word "pond" moves. "two ponds" does
// not match, and site 5 lies below Texas rather than at it. Deleting "Pond" and adding "moved"
// gives "at the moved". The moved record's nation and regions equal what BuildConts gives for
// California.
TEST_F(MassPlace, OnlyRecordsOfThePlaceItselfMoveWithTheNewPlacesRegions) {
  const int32_t pond = Add(texas, "at the Pond");
  const int32_t other = Add(texas, "two ponds");
  const int32_t below = Add(5, "at the pond");
  MassPlaceChoice choice = Choice("pond");
  choice.delete_current = true;
  choice.SwapNewKeyWord = PadKeyWord("moved");
  ui.answers = {true};
  ExecuteMassPlaceChange(state, ui, *sightings, picker, choice);
  EXPECT_EQ(ui.LastText(), "1 records modified.");
  const auto records = Records();
  EXPECT_EQ(records.at(pond).place, california);
  EXPECT_EQ(records.at(pond).comment, "at the moved");
  EXPECT_EQ(records.at(other).place, texas);
  EXPECT_EQ(records.at(below).place, 5);
  ContSetType regions = 0;
  std::string nation = "..";
  CountryDirType dir = kNoDir;
  ASSERT_TRUE(BuildConts(state, ui, picker, regions, california, nation, dir));
  EXPECT_EQ(records.at(pond).nation, nation);
  EXPECT_EQ(records.at(pond).regions, regions);
  EXPECT_NE(regions, 0u);
  for (const char* name : {"MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX"})
    EXPECT_FALSE(Exists(name)) << name;
  // The place index finds the moved record under its new place.
  ASSERT_TRUE(sightings->OpenSF());
  std::string key;
  BuildSightingKey(records.at(pond), kPlaceKey, key);
  EXPECT_TRUE(engine::KeyExists(sightings->SightFile(), kPlaceKey, pond, key));
  sightings->CloseSF();
}

// The change rewrites the data set: its question says that once under way it
// cannot be stopped, the busy window says so for the whole run, and no
// Cancel is offered.
TEST_F(MassPlace, SaysBeforeItStartsThatItCannotBeStopped) {
  // With no key word, the single Texas record moves.
  Add(texas, "at the pond");
  ui.answers = {true};
  ExecuteMassPlaceChange(state, ui, *sightings, picker, Choice());
  EXPECT_EQ(ui.LastText(), "1 records modified.");
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"OK to modify ALL records that match the Current criteria?"
                                     "\n\rOnce under way it cannot be stopped."});
  EXPECT_EQ(ui.cannot_stop_notices, (std::vector<bool>{true, false}));
  EXPECT_TRUE(ui.cancel_offers.empty());
}

// From the first moment to the marks the busy window is up with one meter
// that moves up only, from empty to full, over the whole run (the copy of
// the sighting file included), and it names each stage as it begins.
TEST_F(MassPlace, OneMeterMovesOverTheWholeRunAndNamesEachStage) {
  // 12,000 Canada sightings all move, and the count is printed with a thousands separator. The
  // busy window goes up and down once. One pass means the meter never went back. The progress
  // callback sees 0 first and 100 last.
  std::vector<int32_t> refs;
  ASSERT_NO_FATAL_FAILURE(AddSightingsInTurn(12000, {10}, refs));
  test::MeterLog log;
  log.FormsReady = true;
  log.answers = {true};
  SightingFile file(log, (state.DataDir / file_names::kSightings).string());
  MassPlaceChoice choice;
  choice.SwapCurrentPlace = static_cast<int16_t>(test::kCanadaNation);
  choice.SwapNewPlace = static_cast<int16_t>(california);
  std::vector<int> followed;
  ExecuteMassPlaceChange(
      state, log, file, picker, choice,
      [&followed](int percent, const std::string&) { followed.push_back(percent); });
  EXPECT_EQ(log.LastText(), "12,000 records modified.");

  EXPECT_EQ(log.busy_history, (std::vector<bool>{true, false}));
  const std::vector<std::vector<int>> passes = log.Passes();
  ASSERT_EQ(passes.size(), 1u) << "the meter went back " << passes.size() - 1 << " times";
  EXPECT_TRUE(log.FilledInSteps(50));
  EXPECT_EQ(passes[0].front(), 0);
  EXPECT_EQ(log.NamedStages(),
            (std::vector<std::string>{wait_stages::kFindPlaceRecords, wait_stages::kCopySightings,
                                      wait_stages::kMoveRecords, wait_stages::kChecklistMarks,
                                      wait_stages::kSeenMarks}));
  for (const char* stage :
       {wait_stages::kCopySightings, wait_stages::kMoveRecords, wait_stages::kChecklistMarks})
    EXPECT_GE(log.PercentsIn(stage).size(), 2u) << stage;
  ASSERT_FALSE(followed.empty());
  EXPECT_EQ(followed.front(), 0);
  EXPECT_EQ(followed.back(), 100);
}

// Both records move. The 78 y's cannot take " HERON", so the closing message lists that comment as
// one that lost the new word.
TEST_F(MassPlace, TheCountAndTheRecordsThatLostTheirNewKeyWord) {
  Add(texas, std::string(78, 'y'));
  Add(texas, "short");
  MassPlaceChoice choice = Choice();
  choice.SwapNewKeyWord = PadKeyWord("HERON");
  ui.answers = {true};
  ExecuteMassPlaceChange(state, ui, *sightings, picker, choice);
  const std::string text = ui.LastText();
  EXPECT_EQ(text.rfind("2 records modified.", 0), 0u) << text;
  EXPECT_NE(text.find("1 record(s)"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(78, 'y')), std::string::npos);
}

// Refused as the new place: Z-LIST, [US], Africa, and site 6, which is linked to 0. California and
// site 5 are accepted. As the current place, only Z-LIST is refused. An execute aimed at [US] asks
// nothing and changes nothing.
TEST_F(MassPlace, PlacesThatCannotTakeSightingsAreRefused) {
  EXPECT_FALSE(NewPlaceRefusal(state, AreaPlace("Z-LIST")).empty());
  EXPECT_FALSE(NewPlaceRefusal(state, AreaPlace("[US]")).empty());
  EXPECT_FALSE(NewPlaceRefusal(state, AreaPlace("Africa")).empty());  // no nation
  test::SetPlace(state, 6, 6, "Loose Site", 0);
  EXPECT_FALSE(NewPlaceRefusal(state, 6).empty());
  EXPECT_TRUE(NewPlaceRefusal(state, california).empty());
  EXPECT_TRUE(NewPlaceRefusal(state, 5).empty());
  EXPECT_EQ(CurrentPlaceRefusal(state, AreaPlace("Z-LIST")), "Can't use Z-LIST here");
  EXPECT_TRUE(CurrentPlaceRefusal(state, AreaPlace("[US]")).empty());
  // Execute refuses them too.
  Add(texas, "");
  const std::string before = Sightings();
  MassPlaceChoice choice = Choice();
  choice.SwapNewPlace = static_cast<int16_t>(AreaPlace("[US]"));
  ExecuteMassPlaceChange(state, ui, *sightings, picker, choice);
  EXPECT_TRUE(ui.Texts("confirm").empty());
  EXPECT_EQ(Sightings(), before);
}

// A zero new place stops the run before any question. Answering "no" cancels. Neither run changes
// the files.
TEST_F(MassPlace, BothPlacesAreNeededAndNoChangesNothing) {
  Add(texas, "");
  const std::string before = Sightings();
  MassPlaceChoice choice = Choice();
  choice.SwapNewPlace = 0;
  ExecuteMassPlaceChange(state, ui, *sightings, picker, choice);
  EXPECT_EQ(ui.LastText(), "You must have both a Current Place and a New Place");
  ui.answers = {false};
  ExecuteMassPlaceChange(state, ui, *sightings, picker, Choice());
  EXPECT_EQ(ui.LastText(), "Operation canceled.");
  EXPECT_EQ(Sightings(), before);
}

// Counts PutRec calls. The call numbered fail_at marks the engine's status as failed and skips the
// write.
class FailingPut : public SightingEngineCalls {
 public:
  int puts = 0;
  int fail_at = 3;
  void PutRec(engine::IsamFile f, int32_t ref, std::span<uint8_t> buffer) override {
    if (++puts == fail_at) {
      engine::IsamOK = false;
      engine::IsamError = 10105;
      return;
    }
    SightingEngineCalls::PutRec(f, ref, buffer);
  }
};

TEST_F(MassPlace, AFailedWriteIsUndoneAtOnce) {
  for (int i = 0; i < 6; ++i) Add(texas, "r" + std::to_string(i));
  // Journals every record so the test can show that undoing the run also restores state.Journal.
  for (const auto& [ref, record] : Records()) AppendToJournal(state, ref, record);
  const std::vector<JournalNodeType> journal = state.Journal;
  const std::string before = Sightings();
  FailingPut calls;
  sightings->SetEngineCalls(&calls);
  // The third write fails partway. The data and index bytes, the journal and the marker all return
  // to how they were. The message names SIGHTING.DAT and not the master checklist, which this
  // change never touches.
  const MassPlaceResult result = RunMassPlaceChange(state, ui, *sightings, picker, Choice());
  sightings->SetEngineCalls(nullptr);
  EXPECT_FALSE(result.done);
  EXPECT_EQ(Sightings(), before);
  EXPECT_EQ(state.Journal, journal);
  EXPECT_FALSE(Exists("MAINTAIN.RUN"));
  EXPECT_NE(ui.LastText().find("did not finish"), std::string::npos) << ui.LastText();
  // It never touches the master checklist, and does not say it put it back.
  EXPECT_EQ(ui.LastText().find("master checklist"), std::string::npos) << ui.LastText();
  EXPECT_NE(ui.LastText().find("SIGHTING.DAT"), std::string::npos) << ui.LastText();
}

}  // namespace
}  // namespace quillo
