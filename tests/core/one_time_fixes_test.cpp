/*
 * Tests the one-time data fixes: relinking New Zealand and island nations to other continents,
 * renaming nations and places, and restoring Bermuda's link. Other tests add the [AOU] and Z-LIST
 * places in the continent range, rewrite sighting places in ScanConts and write marker files. Each
 * test starts from a small place table built in SetUp, in a temporary folder used as both data and
 * program folder. Tests that touch the sighting file start and stop the ISAM engine themselves.
 * They use CheckEveryIndex to confirm that every index still agrees with the records after a fix,
 * including when FailingKeyCalls makes a key add or a record write fail.
 */
#include "core/rules/one_time_fixes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/io/text_lines.h"
#include "core/rules/journal.h"
#include "core/rules/place_helpers.h"
#include "core/rules/taxon_lists.h"
#include "core/rules/zlist.h"
#include "core/text/text_helpers.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_nation_picker.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class OneTimeFixes : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    state.DataDir = dir.path();
    state.ProgDir = dir.path();
    // The table starts empty, so only these eight places exist: four continent-level places with
    // parent 0 in slots 2251 to 2254, and nations in slots 1801 to 1804, with New Zealand under
    // Australasia.
    test::ClearPlaces(state);
    test::SetPlace(state, 2251, 2251, "Atlantic Ocean", 0);
    test::SetPlace(state, 2252, 2252, "Australasia", 0);
    test::SetPlace(state, 2253, 2253, "Indian Ocean", 0);
    test::SetPlace(state, 2254, 2254, "Pacific Ocean", 0);
    test::SetPlace(state, 1801, 1801, "Bermuda", 2251);
    test::SetPlace(state, 1802, 1802, "Madagascar", 0);
    test::SetPlace(state, 1803, 1803, "Moluccas", 0);
    test::SetPlace(state, 1804, 1804, "New Zealand", 2252);
  }
  std::vector<std::string> Marker(const std::string& name) {
    // Reads a marker file written in the temporary folder back as lines.
    return SplitLines(test::ReadBytes(dir / name));
  }

  test::TempDir dir;
  AppState state;
  test::ScriptedUi ui;
};

TEST_F(OneTimeFixes, NewZealandRelinkRunsOnceAndSaysWhatItDid) {
  // The first run moves New Zealand from Australasia (2252) to Pacific Ocean (2254). It writes
  // CHGD to ZFILE.QLO, saves PLACES.QLO and shows one attention message.
  RelinkNewZealand(state, ui);
  EXPECT_EQ(state.Places[1804].parent, 2254);
  EXPECT_EQ(Marker("ZFILE.QLO"), std::vector<std::string>{"CHGD"});
  EXPECT_TRUE(fs::exists(dir / "PLACES.QLO"));
  EXPECT_EQ(ui.Texts("attention").size(), 1u);

  // With the marker present nothing is read or shown.
  ui.shown.clear();
  state.Places[1804].parent = 2252;
  RelinkNewZealand(state, ui);
  EXPECT_EQ(state.Places[1804].parent, 2252);
  EXPECT_TRUE(ui.shown.empty());

  struct Case {
    std::string nation, continent, marker;
  };
  // Without the marker, each outcome writes its own word: no New Zealand gives NO, no Pacific
  // Ocean gives MISSING, and a link that is already right gives NOCHG.
  for (const Case& c :
       {Case{"Nowhere", "Pacific Ocean", "NO"}, Case{"New Zealand", "Nowhere", "MISSING"},
        Case{"New Zealand", "Pacific Ocean", "NOCHG"}}) {
    SCOPED_TRACE(c.marker);
    fs::remove(dir / "ZFILE.QLO");
    state.Places[1804].name = c.nation;
    state.Places[1804].parent = 2254;
    state.Places[2254].name = c.continent;
    RelinkNewZealand(state, ui);
    EXPECT_EQ(Marker("ZFILE.QLO"), std::vector<std::string>{c.marker});
  }
}

TEST_F(OneTimeFixes, AMarkerThatCannotBeWrittenIsReported) {
  // When the marker cannot be written, some info message must name its full path.
  test::BlockWriting(dir / "ZFILE.QLO");
  state.Places[1804].parent = 2254;
  RelinkNewZealand(state, ui);
  bool named = false;
  for (const std::string& text : ui.Texts("info"))
    named = named || text.find((dir / "ZFILE.QLO").string()) != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(OneTimeFixes, NamesAndIslandLinks) {
  NationRecType eritrea;
  eritrea.code = "ZZ";
  eritrea.name = "Old";
  eritrea.image.fill(7);
  state.NationTable = {eritrea};
  test::SetPlace(state, 1805, 1805, "Mauritias", 0);
  // ZZ becomes ER and Eritrea, and byte 22 of the image is cleared. Mauritias is renamed
  // Mauritius, which marks the places changed.
  FixNationNames(state);
  EXPECT_EQ(state.NationTable[0].code, "ER");
  EXPECT_EQ(state.NationTable[0].name, "Eritrea");
  EXPECT_EQ(state.NationTable[0].image[22], 0);
  EXPECT_EQ(state.Places[1805].name, "Mauritius");
  EXPECT_TRUE(state.PlacesChanged);

  // Moluccas' continent is missing: its link stays as it was.
  state.Places[2252].name = "Gone";
  state.Places[1803].parent = 1234;
  // Madagascar and Mauritius move to Indian Ocean (2253), and a second call returns false because
  // nothing is left to change.
  EXPECT_TRUE(RelinkIslandNations(state));
  EXPECT_EQ(state.Places[1802].parent, 2253);
  EXPECT_EQ(state.Places[1805].parent, 2253);
  EXPECT_EQ(state.Places[1803].parent, 1234);
  EXPECT_FALSE(RelinkIslandNations(state));  // nothing left to change
}

TEST_F(OneTimeFixes, BermudaMarksPlacesChangedOnlyWhenItChangesThem) {
  // Bermuda starts under Atlantic Ocean, so the first call succeeds without marking a change. With
  // its parent cleared, the link is restored and marked. With no Atlantic Ocean the call still
  // returns true but shows an error.
  EXPECT_TRUE(BermudaFix(state, ui));
  EXPECT_FALSE(state.PlacesChanged);
  state.Places[1801].parent = 0;
  EXPECT_TRUE(BermudaFix(state, ui));
  EXPECT_TRUE(state.PlacesChanged);
  EXPECT_EQ(state.Places[1801].parent, 2251);
  state.Places[2251].name = "Gone";
  EXPECT_TRUE(BermudaFix(state, ui));
  EXPECT_EQ(ui.LastText(), "Error - Bermuda Fix - no Atlantic Ocean found.");
}

TEST_F(OneTimeFixes, AouAreaGetsAFreeNumberInsideTheContinents) {
  // The first free slot after the four continents, 2255, gets [AOU] with place number 2255, and a
  // second call finds it and changes nothing.
  EXPECT_TRUE(InsertAouArea(state, ui));
  EXPECT_EQ(state.Places[2255].name, "[AOU]");
  EXPECT_EQ(state.Places[2255].place_number, 2255);
  state.PlacesChanged = false;
  EXPECT_TRUE(InsertAouArea(state, ui));  // already there
  EXPECT_FALSE(state.PlacesChanged);

  // The largest number is the last of the range: a free one below is taken.
  state.Places[2255] = EmptyPlace();
  // With 2350, the top of the range, already used as a place number, the new place takes a free
  // number below instead: 2254, left free when slot 2254 was renumbered.
  state.Places[2254].place_number = 2350;
  EXPECT_TRUE(InsertAouArea(state, ui));
  EXPECT_EQ(state.Places[2255].place_number, 2254);

  // Every slot taken.
  for (int slot = 2251; slot <= 2350; ++slot) test::SetPlace(state, slot, slot, "C", 0);
  EXPECT_FALSE(InsertAouArea(state, ui));
  EXPECT_EQ(ui.LastText(), "Fatal Error adding AOU");
}

// Criteria choose the Z-LIST by its place: an opening adds it once, in name
// order with the lowest free number, and a full level loses nothing.
TEST_F(OneTimeFixes, TheZListPlaceIsAddedOnceOrTheUserIsToldWhyNot) {
  // [US] holds slot 2255, and [AOU] holds slot 2256 with place number 2257. Z-LIST sorts after
  // Pacific Ocean and before the bracketed names, since 'Z' comes before '[' in byte order. So it
  // takes slot 2255 and pushes the others up. Its number is 2256, the lowest not already used by
  // 2251 to 2255 or 2257.
  test::SetPlace(state, 2255, 2255, "[US]", 0);
  test::SetPlace(state, 2256, 2257, "[AOU]", 0);  // numbers need not follow the slots
  EXPECT_TRUE(InsertZListPlace(state, ui));
  EXPECT_TRUE(state.PlacesChanged);
  EXPECT_TRUE(ui.shown.empty());
  std::vector<std::string> names;
  for (int slot = 2251; slot <= 2350 && !state.Places[slot].Empty(); ++slot)
    names.push_back(state.Places[slot].name);
  EXPECT_EQ(names, (std::vector<std::string>{"Atlantic Ocean", "Australasia", "Indian Ocean",
                                             "Pacific Ocean", "Z-LIST", "[AOU]", "[US]"}));
  EXPECT_EQ(state.Places[2255].place_number, 2256);
  // [AOU] is looked up by number because it moved to a new slot.
  EXPECT_EQ(state.Places[FindPlace(state.Places, 2257)].name, "[AOU]");

  state.PlacesChanged = false;
  EXPECT_TRUE(InsertZListPlace(state, ui));  // already there
  EXPECT_FALSE(state.PlacesChanged);
  // A second call adds no duplicate, so the slot after the seven places stays empty.
  EXPECT_EQ(state.Places[2258].place_number, 0);

  for (int slot = 2251; slot <= 2350; ++slot) test::SetPlace(state, slot, slot, "C", 0);
  const PlaceTableType before = state.Places;
  // With every slot full the call fails and marks nothing changed. It shows the one
  // kNoRoomForZListPlace message and leaves every name in the table as it was.
  EXPECT_FALSE(InsertZListPlace(state, ui));
  EXPECT_FALSE(state.PlacesChanged);
  EXPECT_EQ(ui.Texts("info"), std::vector<std::string>{kNoRoomForZListPlace});
  for (int slot = 1; slot <= kPlaceSlots; ++slot)
    ASSERT_EQ(state.Places[slot].name, before[slot].name) << slot;
}

TEST_F(OneTimeFixes, ScanSkipsARecordWithoutSpeciesAndAlwaysClosesTheFile) {
  // IsamStart must succeed before any sighting file can be made, and the test ends with IsamStop.
  ASSERT_GT(engine::IsamStart(0, 24), 0);
  test::SetPlace(state, 1, 1, "Backyard", 1801);
  state.WorldList.Append(test::Species(10, "Mallard"), 1);
  SetWorldMode(state);
  SightingFile sightings(ui, (dir / "SIGHTING").string());
  test::ScriptedNationPicker picker;
  // Before CreateSightingFile there is no file, so ScanConts reports that it could not open it.
  EXPECT_FALSE(ScanConts(state, ui, sightings, picker));  // no file yet
  EXPECT_EQ(ui.LastText(), "Failed Open Sightings - Scan Conts");

  ASSERT_TRUE(sightings.CreateSightingFile());
  SightingRecType record;
  // A species number of 0 names no species. The scan shows the place name Backyard for this
  // record, leaves its regions untouched and still closes the file.
  record.species = 0;
  record.place = 1;
  record.date = 750101;
  record.regions = 12345;
  int32_t ref = 0;
  ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
  ui.shown.clear();
  EXPECT_TRUE(ScanConts(state, ui, sightings, picker));
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Backyard"});
  EXPECT_FALSE(sightings.IsOpen());
  ASSERT_TRUE(sightings.OpenSF());
  std::array<uint8_t, kSightingRecSize> bytes{};
  engine::GetRec(sightings.SightFile(), ref, bytes);
  EXPECT_EQ(UnpackSighting(bytes.data()).regions, 12345u);
  sightings.CloseSF();
  engine::IsamStop();
}

// Every key of every index names a record that holds that key, and each
// record is found exactly once in each index. Returns the records by number.
std::map<int32_t, SightingRecType> CheckEveryIndex(SightingFile& sightings) {
  // Records are collected across all three walks, so a record reached in one index but missing
  // from a later one fails the count check for that later index.
  std::map<int32_t, SightingRecType> records;
  engine::IsamFile f = sightings.SightFile();
  for (int key_nr : {kSpeciesKey, kPlaceKey, kDateKey}) {
    SCOPED_TRACE(key_nr);
    std::multiset<int32_t> seen;
    // Each walk starts from a cleared key position and reads keys with NextKey until IsamOK turns
    // false at the end.
    engine::ClearKey(f, key_nr);
    int32_t ref = 0;
    engine::IsamKeyStr key;
    for (;;) {
      engine::NextKey(f, key_nr, ref, key);
      if (!engine::IsamOK) break;
      std::array<uint8_t, kSightingRecSize> bytes{};
      engine::GetRec(f, ref, bytes);
      EXPECT_TRUE(engine::IsamOK);
      const SightingRecType record = UnpackSighting(bytes.data());
      std::string expected;
      // The key held in the index must equal the one rebuilt from the stored record.
      BuildSightingKey(record, key_nr, expected);
      EXPECT_EQ(key, expected) << "record " << ref;
      seen.insert(ref);
      records[ref] = record;
    }
    for (const auto& [ref_nr, record] : records) EXPECT_EQ(seen.count(ref_nr), 1u) << ref_nr;
    EXPECT_EQ(seen.size(), records.size());
  }
  return records;
}

// Fails the n-th key add or record write, once.
class FailingKeyCalls : public SightingEngineCalls {
 public:
  // Counts down on each AddKey. The call that brings it to zero fails, and later calls go through
  // because the count is then no longer above zero.
  int fail_add_key = 0;
  bool fail_put = false;
  void AddKey(engine::IsamFile f, int key_nr, int32_t ref_nr, const std::string& key) override {
    if (fail_add_key > 0 && --fail_add_key == 0) {
      // Clearing first and then setting kErrKeyNotFound makes the caller see this one call fail,
      // without the file being touched.
      engine::IsamClearError();
      engine::SetIsamError(engine::kErrKeyNotFound);
      return;
    }
    SightingEngineCalls::AddKey(f, key_nr, ref_nr, key);
  }
  void PutRec(engine::IsamFile f, int32_t ref_nr, std::span<uint8_t> buffer) override {
    if (fail_put) {
      // Reset first, so only the first record write fails.
      fail_put = false;
      engine::IsamClearError();
      engine::SetIsamError(engine::kErrKeyNotFound);
      return;
    }
    SightingEngineCalls::PutRec(f, ref_nr, buffer);
  }
};

TEST_F(OneTimeFixes, RelinkedSightingsMoveTheirPlaceKeyWithThem) {
  ASSERT_GT(engine::IsamStart(0, 24), 0);
  // Backyard, place 1, sits under New Zealand.
  test::SetPlace(state, 1, 1, "Backyard", 1804);
  state.WorldList.Append(test::Species(10, "Kea"), 1);
  state.WorldList.Append(test::Species(11, "Kaka"), 2);
  SetWorldMode(state);
  SightingFile sightings(ui, (dir / "SIGHTING").string());
  test::ScriptedNationPicker picker;
  ASSERT_TRUE(sightings.CreateSightingFile());
  struct Row {
    int species;
    int place;
    const char* nation;
    DateCodeType date;
  };
  // Three sightings are at Australasia (2252), two with nation NZ and one AU, and one is at
  // Backyard. Each is also put in the Journal as entered this session.
  const Row rows[] = {{10, 2252, "NZ", 900101},
                      {11, 2252, "AU", 900102},
                      {11, 2252, "NZ", 900103},
                      {10, 1, "NZ", 900104}};
  for (const Row& row : rows) {
    SightingRecType record;
    record.species = row.species;
    record.place = static_cast<int16_t>(row.place);
    record.nation = row.nation;
    record.date = row.date;
    record.regions = 1;
    int32_t ref = 0;
    ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
    AppendToJournal(state, ref, record);  // entered this session
  }
  ui.shown.clear();
  EXPECT_TRUE(ScanConts(state, ui, sightings, picker));
  EXPECT_EQ(ui.Texts("attention").size(), 1u);

  ASSERT_TRUE(sightings.OpenSF());
  std::map<int32_t, SightingRecType> records = CheckEveryIndex(sightings);
  ASSERT_EQ(records.size(), 4u);
  std::map<int, std::multiset<std::string>> by_place;
  for (const auto& [ref, record] : records) by_place[record.place].insert(record.nation);
  // After the scan, the two NZ sightings are at Pacific Ocean (2254), the AU one stays at 2252,
  // and the Backyard one keeps its place.
  EXPECT_EQ(by_place[2254], (std::multiset<std::string>{"NZ", "NZ"}));
  EXPECT_EQ(by_place[2252], (std::multiset<std::string>{"AU"}));
  EXPECT_EQ(by_place[1].size(), 1u);
  // The session's Journal follows the records it names.
  ASSERT_EQ(state.Journal.size(), 4u);
  for (const JournalNodeType& node : state.Journal)
    EXPECT_TRUE(JournalNodeMatches(node, records.at(node.record_number))) << node.record_number;
  // A walk by place under the old number no longer finds a moved record.
  int32_t ref = 0;
  // The place key is the number right aligned to kPlaceKeyLength. Looking up 2252 now reaches only
  // the AU record, so the moved records' old keys are gone.
  engine::FindKey(sightings.SightFile(), kPlaceKey, ref, RightAligned(2252, kPlaceKeyLength));
  ASSERT_TRUE(engine::IsamOK);
  EXPECT_EQ(records[ref].nation, "AU");
  sightings.CloseSF();
  engine::IsamStop();
}

TEST_F(OneTimeFixes, ARelinkThatCannotBeStoredLeavesRecordAndKeysAsTheyWere) {
  ASSERT_GT(engine::IsamStart(0, 24), 0);
  state.WorldList.Append(test::Species(10, "Kea"), 1);
  SetWorldMode(state);
  test::ScriptedNationPicker picker;
  struct Case {
    const char* name;
    int fail_add_key;
    bool fail_put;
  };
  // Two failures are tested: the first AddKey, which adds the new place key, and the record write.
  // Each runs on freshly made files, with a Journal holding only this record.
  for (const Case& c : {Case{"new place key", 1, false}, Case{"record write", 0, true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "SIGHTING.DAT");
    fs::remove_all(dir / "SIGHTING.IX");
    SightingFile sightings(ui, (dir / "SIGHTING").string());
    ASSERT_TRUE(sightings.CreateSightingFile());
    SightingRecType record;
    record.species = 10;
    record.place = 2252;
    record.nation = "NZ";
    record.date = 900101;
    record.regions = 1;
    int32_t ref = 0;
    ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
    ClearJournal(state);
    AppendToJournal(state, ref, record);
    FailingKeyCalls calls;
    calls.fail_add_key = c.fail_add_key;
    calls.fail_put = c.fail_put;
    // The failing calls are swapped in only for the scan and removed before the check.
    sightings.SetEngineCalls(&calls);
    ui.shown.clear();
    // The scan reports failure without an attention message. Afterwards the indexes still match,
    // the record is still at 2252 and its Journal entry still matches it.
    EXPECT_FALSE(ScanConts(state, ui, sightings, picker));
    EXPECT_TRUE(ui.Texts("attention").empty());
    sightings.SetEngineCalls(nullptr);
    ASSERT_TRUE(sightings.OpenSF());
    std::map<int32_t, SightingRecType> records = CheckEveryIndex(sightings);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.begin()->second.place, 2252);
    EXPECT_TRUE(JournalNodeMatches(state.Journal.at(0), records.begin()->second));
    sightings.CloseSF();
  }
  engine::IsamStop();
}

TEST_F(OneTimeFixes, MarkerFilesHoldTheirLines) {
  // SIXDATA.QLO must hold exactly two comment lines, and REGCHECK.CKA three lines.
  EXPECT_TRUE(WriteSixDataMarker(state, ui));
  EXPECT_EQ(Marker("SIXDATA.QLO"), (std::vector<std::string>{"// SixData", "// 90990039"}));
  EXPECT_TRUE(WriteRegionCheckMarker(state, ui));
  EXPECT_EQ(Marker("REGCHECK.CKA").size(), 1u + 2u);
}

}  // namespace
}  // namespace quillo
