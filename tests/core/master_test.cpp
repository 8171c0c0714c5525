/*
 * Tests loading, saving and searching the master checklist file MASTER.QLO through LoadMaster,
 * SaveMaster, SaveMasterIfChanged and FindMasterRecord, using records from the reference fixtures
 * and a scripted UI that keeps every message shown. Each MasterTest gets a temporary program
 * folder with a SET data folder under it, writes MASTER.QLO there and loads it into its own
 * AppState, so tests share nothing on disk. Loading builds the world and North America species
 * lists, the counts and a family summary file. Later tests switch list modes and check which list
 * FindMasterRecord searches. A failed lookup calls the CloseProgram hook, which
 * FindMasterRecordTest replaces with a counter.
 */
#include <gtest/gtest.h>

#include "core/files/master_file.h"
#include "core/rules/taxon_lists.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

using test::Family;
using test::ReadBytes;
using test::Species;
using test::WriteBytes;

// Eight rows in file order: three family headings, each followed by its species. The Grouse
// heading names a subfamily. Species called with false gives a species off the North America list
// (Mandarin Duck, Steppe Eagle), which leaves three North American species out of five.
std::vector<MasterRecType> SampleMaster() {
  std::vector<MasterRecType> records = {
      Family("Ducks", "ANSERIFORMES", "ANATIDAE"),
      Species(10, "Wood Duck"),
      Species(20, "Mandarin Duck", false),
      Family("Grouse", "GALLIFORMES", "PHASIANIDAE: TETRAONINAE"),
      Species(30, "Ruffed Grouse"),
      Family("Hawks", "ACCIPITRIFORMES", "ACCIPITRIDAE"),
      Species(40, "Bald Eagle"),
      Species(50, "Steppe Eagle", false),
  };
  // Wood Duck, at index 1, is the one row given a seen mark, so the seen counts of 1 in the Counts
  // test come from it; Ruffed Grouse, at index 4, gets endemic bits.
  records[1].seen_mark = '*';
  records[1].aba_seen = 1;
  records[1].checklist_bits = 0x0006;
  records[1].state_bits_high = 0x80000001u;
  records[4].endemic_bits = 0x0004;
  return records;
}

class MasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ProgDir is the temporary folder and DataDir its SET subfolder, where MASTER.QLO is read.
    // Keeping them apart lets the family track test see a file leave one folder and appear in the
    // other.
    std::filesystem::create_directories(dir / "SET");
    state.ProgDir = dir.path();
    state.DataDir = dir / "SET";
  }
  // Replaces any MASTER.QLO left by an earlier step of the same test with the fixture bytes for
  // these records.
  void WriteMaster(const std::vector<MasterRecType>& records) {
    WriteBytes(dir / "SET" / "MASTER.QLO", test::MasterBytes(records));
  }
  test::TempDir dir;
  test::ScriptedUi ui;
  AppState state;
};

// Bytes are planted past a name's end inside its fixed field, so the round trip proves that load
// and save keep them, not just the text. The save must also write MASTER.BKP with the same bytes
// and show no message.
TEST_F(MasterTest, LoadThenSaveGivesBackTheSameBytes) {
  std::string bytes = test::MasterBytes(SampleMaster());
  bytes[7 + 1 + 9] = 'Z';                    // a leftover byte behind the family row's name
  bytes[kMasterRecSize + 52 + 1 + 5] = 'q';  // behind the genus of the first species
  WriteBytes(dir / "SET" / "MASTER.QLO", bytes);
  ASSERT_TRUE(LoadMaster(state, ui));
  ASSERT_TRUE(SaveMaster(state, ui));
  EXPECT_EQ(ReadBytes(dir / "SET" / "MASTER.QLO"), bytes);
  EXPECT_EQ(ReadBytes(dir / "SET" / "MASTER.BKP"), bytes);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(MasterTest, ReservedWordsAreWrittenAsZero) {
  std::string bytes = test::MasterBytes(SampleMaster());
  bytes[kMasterRecSize + 106] = 5;
  bytes[kMasterRecSize + 109] = 7;
  WriteBytes(dir / "SET" / "MASTER.QLO", bytes);
  ASSERT_TRUE(LoadMaster(state, ui));
  // The 7 at byte 109 of the second record shows up as work_number 7 << 8 = 1792, while the 5 at
  // byte 106 does not show in it. Saving writes both bytes back as zero and leaves everything else
  // as it was loaded.
  EXPECT_EQ(state.WorldList.head()->next->record.work_number, 7 << 8);
  ASSERT_TRUE(SaveMaster(state, ui));
  std::string saved = ReadBytes(dir / "SET" / "MASTER.QLO");
  EXPECT_EQ(saved[kMasterRecSize + 106], 0);
  EXPECT_EQ(saved[kMasterRecSize + 109], 0);
  bytes[kMasterRecSize + 106] = bytes[kMasterRecSize + 109] = 0;
  EXPECT_EQ(saved, bytes);
}

TEST_F(MasterTest, ListsAndLineNumbers) {
  WriteMaster(SampleMaster());
  ASSERT_TRUE(LoadMaster(state, ui));
  EXPECT_EQ(state.ListMode, kWorldMode);
  EXPECT_EQ(state.WorldList.size(), 8);
  // World line numbers run 2 to 9 for the eight rows. The North America list holds only its three
  // species, numbered 1 to 3, with no family rows and Wood Duck first.
  EXPECT_EQ(state.WorldList.head()->line_number, 2);
  EXPECT_EQ(state.WorldList.tail()->line_number, 9);
  EXPECT_EQ(state.NAList.size(), 3);
  EXPECT_EQ(state.NAList.head()->line_number, 1);
  EXPECT_EQ(state.NAList.head()->record.english_name, "Wood Duck");
  EXPECT_EQ(state.NAList.tail()->line_number, 3);
  EXPECT_EQ(state.ListHead, state.WorldList.head());
  EXPECT_EQ(state.ListTail, state.WorldList.tail());
  EXPECT_EQ(state.NANodeCount, 3);
  EXPECT_EQ(state.SpeciesCount, 5);
  EXPECT_EQ(state.NASpeciesCount, 3);
  EXPECT_EQ(state.ActiveNodeCount, 8);
  EXPECT_TRUE(MasterHasNASpecies(state));
}

TEST_F(MasterTest, FamilyTrackLeavesOutSubfamilyHeadings) {
  // A FAMILYTRACK.TXT left in the program folder is removed and a new one is written in the data
  // folder. Grouse is left out because its family field is a subfamily heading, giving a world
  // family count of 2. The ABA family count is 0 because no family row in the sample is marked
  // North American.
  WriteBytes(dir / "FAMILYTRACK.TXT", "old place");
  WriteMaster(SampleMaster());
  ASSERT_TRUE(LoadMaster(state, ui));
  EXPECT_FALSE(std::filesystem::exists(dir / "FAMILYTRACK.TXT"));
  EXPECT_EQ(ReadBytes(dir / "SET" / "FAMILYTRACK.TXT"),
            "\r\nData Set = " + state.DataDir.string() + "/" +
                "\r\n\r\nDucks\r\nHawks\r\n\r\nWorld family count = 2\r\n"
                "World species count = 5\r\n\r\n\r\nABA family count = 0\r\n"
                "ABA species count = 3\r\n");
}

// A family heading on the North America list, without a species under it
// that is.
MasterRecType NorthAmericanFamily() {
  MasterRecType family = Family("Ducks", "ANSERIFORMES", "ANATIDAE");
  family.aba_species = 1;
  return family;
}

TEST_F(MasterTest, RefusedFiles) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  // An empty file and a file of family rows alone both count as holding no species. A file whose
  // only species is off the North America list is refused as having no North American species,
  // even when a North American family heading comes before it.
  const Case cases[] = {
      {"", "MASTER.QLO holds no species - terminating."},
      {test::MasterBytes({Species(1, "Emu", false)}),
       "MASTER.QLO holds no North American species - terminating."},
      // Family rows alone: no lookup by species number could ever succeed.
      {test::MasterBytes({Family("Ducks", "ANSERIFORMES", "ANATIDAE"),
                          Family("Hawks", "ACCIPITRIFORMES", "ACCIPITRIDAE")}),
       "MASTER.QLO holds no species - terminating."},
      {test::MasterBytes({NorthAmericanFamily(), Species(1, "Emu", false)}),
       "MASTER.QLO holds no North American species - terminating."},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / "SET" / "MASTER.QLO", c.bytes);
    // Each case gets its own UI, so LastText is that case's message; state is shared, and each
    // refused load must leave ListHead null.
    test::ScriptedUi case_ui;
    EXPECT_FALSE(LoadMaster(state, case_ui));
    EXPECT_EQ(case_ui.LastText(), c.message);
    EXPECT_EQ(state.ListHead, nullptr);
  }
  // Removing the file gives the separate doesn't-exist message, matched as a substring because
  // more text may surround it.
  std::filesystem::remove(dir / "SET" / "MASTER.QLO");
  EXPECT_FALSE(LoadMaster(state, ui));
  EXPECT_NE(ui.LastText().find("File MASTER.QLO doesn't exist or bad - terminating."),
            std::string::npos);
}

TEST_F(MasterTest, AFileThatCannotBeReadIsNotCalledMissing) {
  // A link to itself: the name is there, reading it fails whoever runs the test.
  std::filesystem::create_symlink("MASTER.QLO", dir / "SET" / "MASTER.QLO");
  EXPECT_FALSE(LoadMaster(state, ui));
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].kind, "retry");
  EXPECT_EQ(ui.shown[0].text.substr(0, 35), "Hard drive error reading MASTER.QLO");
  EXPECT_EQ(ui.shown[1].text.substr(0, 40), "MASTER.QLO cannot be read - terminating.");
  for (const auto& shown : ui.shown) {
    EXPECT_EQ(shown.text.find("doesn't exist"), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("missing"), std::string::npos) << shown.text;
  }
  EXPECT_EQ(state.ListHead, nullptr);
}

TEST_F(MasterTest, AFilePaddedWithBlankRecordsIsRefusedAndKept) {
  // Eight real records plus 3000 all-zero ones make 3008, and the first blank one is record 9. The
  // message must name that record, the blank total and the full path. The load is refused and the
  // file is left byte for byte as it was.
  const std::string bytes =
      test::MasterBytes(SampleMaster()) + std::string(3000 * kMasterRecSize, '\0');
  WriteBytes(dir / "SET" / "MASTER.QLO", bytes);
  EXPECT_FALSE(LoadMaster(state, ui));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.LastText().rfind(
                "MASTER.QLO is damaged: record 9 of 3008 is blank (3000 blank records in all).", 0),
            0u)
      << ui.LastText();
  EXPECT_NE(ui.LastText().find((dir / "SET" / "MASTER.QLO").string()), std::string::npos);
  EXPECT_EQ(state.ListHead, nullptr);
  EXPECT_EQ(ReadBytes(dir / "SET" / "MASTER.QLO"), bytes);
}

TEST_F(MasterTest, PartialLastRecordIsReportedAndTheRestUsed) {
  // Three stray bytes, fewer than one record, are reported, but the eight whole records before
  // them still load.
  WriteBytes(dir / "SET" / "MASTER.QLO", test::MasterBytes(SampleMaster()) + "xyz");
  ASSERT_TRUE(LoadMaster(state, ui));
  EXPECT_EQ(state.WorldList.size(), 8);
  EXPECT_NE(ui.LastText().find("ends in part of a record"), std::string::npos);
}

TEST_F(MasterTest, FailedSaveKeepsTheFlagsAndTheOldFile) {
  WriteMaster(SampleMaster());
  std::string before = ReadBytes(dir / "SET" / "MASTER.QLO");
  ASSERT_TRUE(LoadMaster(state, ui));
  state.WorldList.head()->next->record.english_name = "Carolina Duck";
  // Setting both MasterChanged and MasterDirty marks an edit to save. With writing blocked, the
  // save must fail and leave no busy indicator showing. It must also keep both flags, so the edit
  // is not lost, and leave MASTER.QLO untouched.
  state.MasterChanged = state.MasterDirty = true;
  test::BlockWriting(dir / "SET" / "MASTER.QLO");
  EXPECT_FALSE(SaveMasterIfChanged(state, ui));
  EXPECT_TRUE(state.MasterChanged);
  EXPECT_TRUE(state.MasterDirty);
  EXPECT_FALSE(ui.BusyShown());
  EXPECT_EQ(ReadBytes(dir / "SET" / "MASTER.QLO"), before);
  EXPECT_NE(ui.LastText().find("Failed Rewrite Master Checklist"), std::string::npos);

  // Clearing the MASTER.QLO.new~ path is what lets the retried save go through and write the
  // edited name.
  std::filesystem::remove_all(dir / "SET" / "MASTER.QLO.new~");
  EXPECT_TRUE(SaveMasterIfChanged(state, ui));
  EXPECT_FALSE(state.MasterChanged);
  EXPECT_NE(ReadBytes(dir / "SET" / "MASTER.QLO").find("Carolina Duck"), std::string::npos);
}

TEST_F(MasterTest, OnlyBothFlagsSave) {
  WriteMaster(SampleMaster());
  ASSERT_TRUE(LoadMaster(state, ui));
  // With MasterChanged set alone the call still returns true but writes nothing: no backup appears
  // and the flag stays set.
  state.MasterChanged = true;
  EXPECT_TRUE(SaveMasterIfChanged(state, ui));
  EXPECT_FALSE(std::filesystem::exists(dir / "SET" / "MASTER.BKP"));
  EXPECT_TRUE(state.MasterChanged);
}

// Lookup by species number, with the failures that end the program.
class FindMasterRecordTest : public MasterTest {
 protected:
  void Load(const std::vector<MasterRecType>& records) {
    WriteMaster(records);
    ASSERT_TRUE(LoadMaster(state, ui));
    // CloseProgram is replaced after loading, so only closes caused by the lookup under test are
    // counted.
    state.CloseProgram = [this] { ++closes; };
  }
  int closes = 0;
};

TEST_F(FindMasterRecordTest, FindsEverySpecies) {
  Load(SampleMaster());
  // Every species number in the sample, across all three families, must be found without a close.
  for (int number : {10, 20, 30, 40, 50}) {
    SpeciesNode* node = FindMasterRecord(state, ui, number);
    ASSERT_NE(node, nullptr) << number;
    EXPECT_EQ(node->record.species_number, number);
  }
  EXPECT_EQ(closes, 0);
}

TEST_F(FindMasterRecordTest, NumberBelowTheFirstSpecies) {
  Load(SampleMaster());
  // 0 lies below the first species number, 10. Three info messages are shown, the first naming
  // Wood Duck with 10 passed and 0 sought. The program is ended once, without questions.
  EXPECT_EQ(FindMasterRecord(state, ui, 0), nullptr);
  std::vector<std::string> info = ui.Texts("info");
  ASSERT_EQ(info.size(), 3u);
  EXPECT_EQ(info[0], "Wood Duck\n\rPassed   10 - Looking for    0");
  EXPECT_EQ(info[1], "FindMasterRecord 1, Bird number 0 in Sighting File");
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(state.ProgramEnding);
  EXPECT_TRUE(state.CloseWithoutQuestions);
}

TEST_F(FindMasterRecordTest, AbsentNumbersBetweenAndAbove) {
  // 25 falls between 20 and 30, 51 is past the last species, 50, and 9999 is far above. Each case
  // gets its own AppState because a failed lookup ends the program. The number in the message is
  // right aligned to six places, so 25 reads as four blanks then 25, and 9999 as two blanks then
  // 9999.
  for (int number : {25, 51, 9999}) {
    test::ScriptedUi case_ui;
    AppState fresh;
    fresh.DataDir = dir / "SET";
    WriteMaster(SampleMaster());
    ASSERT_TRUE(LoadMaster(fresh, case_ui));
    int ended = 0;
    fresh.CloseProgram = [&] { ++ended; };
    EXPECT_EQ(FindMasterRecord(fresh, case_ui, number), nullptr);
    EXPECT_EQ(case_ui.Texts("info")[0],
              "FindMasterRecord 3 - Bird in Sighting File not in Master List" +
                  std::string(number == 9999 ? "  9999" : "    " + std::to_string(number)));
    EXPECT_EQ(ended, 1);
  }
}

TEST_F(FindMasterRecordTest, WorksForListsOfAnyLength) {
  // Lengths 1 to 4 cover the smallest lists and 200 a long one. Species numbers go 3, 6, 9 and so
  // on, so 4 is always absent and its failed lookup sets ProgramEnding.
  for (size_t length : {1u, 2u, 3u, 4u, 200u}) {
    std::vector<MasterRecType> records;
    for (size_t i = 1; i <= length; ++i)
      records.push_back(Species(static_cast<int>(i * 3), "Bird " + std::to_string(i)));
    AppState fresh;
    fresh.DataDir = dir / "SET";
    WriteMaster(records);
    test::ScriptedUi case_ui;
    ASSERT_TRUE(LoadMaster(fresh, case_ui));
    for (size_t i = 1; i <= length; ++i) {
      SpeciesNode* node = FindMasterRecord(fresh, case_ui, static_cast<int>(i * 3));
      ASSERT_NE(node, nullptr) << length << " " << i;
      EXPECT_EQ(node->record.english_name, "Bird " + std::to_string(i));
    }
    EXPECT_EQ(FindMasterRecord(fresh, case_ui, 4), nullptr);
    EXPECT_TRUE(fresh.ProgramEnding);
  }
}

// Records what the core tells the main window's list view.
struct RecordingListEvents : SpeciesListEvents {
  // Each event appends its name, so the test can compare the whole sequence in order.
  std::vector<std::string> told;
  void MasterLoaded() override { told.push_back("loaded"); }
  void ActiveListChanged() override { told.push_back("changed"); }
  void RedrawList() override { told.push_back("redraw"); }
  void NodeRemoved(SpeciesNode*) override { told.push_back("removed"); }
  void ListEdited() override { told.push_back("edited"); }
};

TEST_F(MasterTest, TheListViewIsToldWhenTheActiveListChanges) {
  RecordingListEvents events;
  state.ListEvents = &events;
  WriteMaster(SampleMaster());
  ASSERT_TRUE(LoadMaster(state, ui));
  SetNorthAmericaMode(state);
  SetWorldMode(state);
  // Loading reports once, and each mode switch reports a change, even the switch back to the mode
  // loaded with.
  EXPECT_EQ(events.told, (std::vector<std::string>{"loaded", "changed", "changed"}));
}

TEST_F(MasterTest, ModesAndTheWorldIndexBracket) {
  WriteMaster(SampleMaster());
  ASSERT_TRUE(LoadMaster(state, ui));
  // A checklist list made by the checklist code: copies of two species.
  state.CLList.Append(state.WorldList.head()->next->record, 1);
  state.CLList.Append(state.WorldList.tail()->record, 2);
  state.FixDate = true;
  SetChecklistMode(state);
  EXPECT_TRUE(state.FixDate);  // a hidden index rebuild never releases a fixed date
  EXPECT_EQ(state.ListMode, kChecklistMode);
  EXPECT_EQ(state.ActiveNodeCount, 2);
  // In checklist mode, number 10 resolves to the checklist copy, not the world node.
  EXPECT_EQ(FindMasterRecord(state, ui, 10), state.CLList.head());

  UseWorldIndex(state);
  // Ruffed Grouse is not on the checklist list, so finding 30 shows that the world index is in use
  // until RestoreModeIndex.
  EXPECT_EQ(FindMasterRecord(state, ui, 30)->record.english_name, "Ruffed Grouse");
  RestoreModeIndex(state);
  EXPECT_EQ(state.ListHead, state.CLList.head());
  EXPECT_EQ(state.ActiveNodeCount, 2);

  SetNorthAmericaMode(state);
  EXPECT_EQ(state.ListMode, kNorthAmericaMode);
  EXPECT_EQ(state.ActiveNodeCount, 3);
  EXPECT_EQ(FindMasterRecord(state, ui, 40), state.NAList.tail());
  UseWorldIndex(state);
  // Number 40, Bald Eagle, is the North America tail but the node before the world tail, so the
  // two indexes return different nodes.
  EXPECT_EQ(FindMasterRecord(state, ui, 40), state.WorldList.tail()->prev);
  RestoreModeIndex(state);
  EXPECT_EQ(FindMasterRecord(state, ui, 40), state.NAList.tail());

  SetWorldMode(state);
  EXPECT_EQ(state.ListMode, kWorldMode);
  EXPECT_EQ(state.ListHead, state.WorldList.head());
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(MasterTest, Counts) {
  WriteMaster(SampleMaster());
  ASSERT_TRUE(LoadMaster(state, ui));
  state.CLInvoked = true;
  state.CLBit = 2;
  // Only Wood Duck carries a seen mark, so both seen counts are 1. The checklist counts are taken
  // for the checklist chosen by CLBit, with CLInvoked set.
  RefreshCounts(state);
  EXPECT_EQ(state.SpeciesCount, 5);
  EXPECT_EQ(state.SeenCount, 1);
  EXPECT_EQ(state.NASeenCount, 1);
  EXPECT_EQ(state.CLSpeciesCount, 1);
  EXPECT_EQ(state.CLEndemicCount, 1);
  EXPECT_EQ(state.CLSeenCount, 0);
}

TEST(SpeciesLists, CountChecklistsAndSubfamilyHeadings) {
  AppState state;
  EXPECT_EQ(CountChecklists(state), 0);
  // Slots 1, 2 and 4 are given places, but only two are counted; filling every slot from 1 to
  // kCheckSlotCount counts 15.
  state.CheckSlots[1].place_number = 5;
  state.CheckSlots[2].place_number = 6;
  state.CheckSlots[4].place_number = 7;
  EXPECT_EQ(CountChecklists(state), 2);
  for (int slot = 1; slot <= kCheckSlotCount; ++slot) state.CheckSlots[slot].place_number = 1;
  EXPECT_EQ(CountChecklists(state), 15);

  // A subfamily heading is an upper-case family name, a colon and an upper-case subfamily, with
  // blanks around it allowed; lower case, or no colon, is not one.
  EXPECT_TRUE(IsSubfamilyHeader("  LARIDAE: STERNINAE "));
  EXPECT_TRUE(IsSubfamilyHeader("PHASIANIDAE: MELEAGRIDIN"));
  EXPECT_FALSE(IsSubfamilyHeader("laridae: sterninae"));
  EXPECT_FALSE(IsSubfamilyHeader("LARIDAE"));
}

TEST(SpeciesLists, MoveBackStopsAtTheHead) {
  SpeciesList list;
  for (int i = 0; i < 50; ++i) list.Append(Species(i + 1, "x"), static_cast<int16_t>(i + 1));
  // From the tail of 50 nodes numbered 1 to 50, 43 steps back reach 50 - 43 = 7, and 100 steps
  // stop at the head instead of running off the list.
  EXPECT_EQ(MoveBack(list.tail(), 43)->record.species_number, 7);
  EXPECT_EQ(MoveBack(list.tail(), 100), list.head());
  // Removing both ends leaves 48 nodes, with species 2 at the head and its prev link cleared.
  list.Remove(list.head());
  list.Remove(list.tail());
  EXPECT_EQ(list.size(), 48);
  EXPECT_EQ(list.head()->prev, nullptr);
  EXPECT_EQ(list.head()->record.species_number, 2);
}

}  // namespace
}  // namespace quillo
