// The nation / continent scan: continent records move to their nations,
// every record takes the nation and regions of its place with its own part
// of nation, and the scan stops before writing when a place or nation is
// missing.
#include "checklists/continent_scan.h"

#include <gtest/gtest.h>

#include "core/rules/regions.h"
#include "tests/checklists/maintenance_fixture.h"
#include "tests/core/reference_fixtures.h"

namespace quillo {
namespace {

// Uses one species, Mallard. TearDown requires ScanRunning to be cleared whether the scan finished
// or stopped.
class ContinentScan : public test::MaintenanceData {
 protected:
  void SetUp() override {
    MaintenanceData::SetUp();
    AddSpecies(10, "Mallard");
    Ready();
  }
  void TearDown() override {
    EXPECT_FALSE(state.ScanRunning);
    MaintenanceData::TearDown();
  }
  // Writes a species-10 sighting at the given place with a nation code and direction, and returns
  // its ref for lookup in Records().
  int32_t Add(int place, const std::string& nation, CountryDirType dir = kNoDir) {
    SightingRecType record;
    record.species = 10;
    record.place = static_cast<int16_t>(place);
    record.date = 760101;
    record.nation = nation;
    record.dir = dir;
    int32_t ref = 0;
    EXPECT_TRUE(sightings->AddSightingRecord(record, ref));
    return ref;
  }
  // The data and index bytes are joined, so a change to either file shows up in the comparison.
  std::string Sightings() const {
    return ReadBytes(state.DataDir / "SIGHTING.DAT") + ReadBytes(state.DataDir / "SIGHTING.IX");
  }
  std::string AllShown() const {
    std::string text;
    for (const auto& shown : ui.shown) text += shown.text + "|";
    return text;
  }
};

// The Africa record carrying KE moves to Kenya's nation place. The TX record with ".." takes US
// and nonzero regions.
TEST_F(ContinentScan, AContinentRecordMovesToItsNationAndEveryRecordIsRecomputed) {
  const int32_t africa = Add(AreaPlace("Africa"), "KE");
  const int32_t texas = Add(StatePlace("TX"), "..");
  ASSERT_TRUE(RunContinentScan(state, ui, *sightings));
  const auto records = Records();
  EXPECT_EQ(records.at(africa).place, test::kKenyaNation);
  EXPECT_EQ(records.at(africa).nation, "KE");
  EXPECT_EQ(records.at(texas).nation, "US");
  EXPECT_NE(records.at(texas).regions, 0u);
  EXPECT_NE(AllShown().find("KE - Kenya"), std::string::npos) << AllShown();
  EXPECT_NE(ui.LastText().find("2 records checked."), std::string::npos) << ui.LastText();
  // After a successful scan no work files remain.
  for (const char* name : {"MAINTAIN.RUN", "SIGHTING.MDT", "SIGHTING.MIX"})
    EXPECT_FALSE(Exists(name)) << name;
  ASSERT_TRUE(sightings->OpenSF());
  std::string key;
  BuildSightingKey(records.at(africa), kPlaceKey, key);
  // The moved record can be found under its place key with the new place.
  EXPECT_TRUE(engine::KeyExists(sightings->SightFile(), kPlaceKey, africa, key));
  sightings->CloseSF();
}

// TZ is in the nation table but has no place. The scan returns false, leaves both files
// byte-identical, and names Tanzania in its final box.
TEST_F(ContinentScan, AMissingNationPlaceChangesNothing) {
  NationRecType tanzania;
  tanzania.code = "TZ";
  tanzania.name = "Tanzania";
  state.NationTable.push_back(tanzania);
  Add(AreaPlace("Africa"), "TZ");
  Add(StatePlace("TX"), "..");
  const std::string before = Sightings();
  EXPECT_FALSE(RunContinentScan(state, ui, *sightings));
  EXPECT_EQ(Sightings(), before);
  EXPECT_NE(ui.LastText().find("Tanzania"), std::string::npos) << ui.LastText();
  EXPECT_NE(ui.LastText().find("Scan terminating"), std::string::npos);
}

TEST_F(ContinentScan, MoreThanFiftyNationsStopInTheFirstPass) {
  for (int i = 0; i < 51; ++i) {
    // i / 26 and i % 26 give 51 distinct codes, AA through BY.
    const std::string code = {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)};
    Add(AreaPlace("Africa"), code);
  }
  const std::string before = Sightings();
  EXPECT_FALSE(RunContinentScan(state, ui, *sightings));
  EXPECT_EQ(Sightings(), before);
  EXPECT_NE(AllShown().find("more than 50 nations"), std::string::npos);
  EXPECT_EQ(ui.LastText(), "Terminating utility");
}

TEST_F(ContinentScan, APlaceBeyondTheTableStopsTheScan) {
  Add(StatePlace("TX"), "..");
  // Place 2400 has no table entry, and the final message names it.
  Add(2400, "US");
  const std::string before = Sightings();
  EXPECT_FALSE(RunContinentScan(state, ui, *sightings));
  EXPECT_EQ(Sightings(), before);
  EXPECT_NE(ui.LastText().find("Place 2400 found in Sighting File"), std::string::npos);
}

TEST_F(ContinentScan, APlaceWithoutANationStopsBeforeAnythingIsWritten) {
  // Place 6 has nation 0. Five records there still produce one info box.
  test::SetPlace(state, 6, 6, "Loose Site", 0);
  for (int i = 0; i < 5; ++i) Add(6, "..");
  Add(StatePlace("TX"), "..");
  const std::string before = Sightings();
  EXPECT_FALSE(RunContinentScan(state, ui, *sightings));
  EXPECT_EQ(Sightings(), before);
  // One box, naming the place once.
  EXPECT_EQ(ui.Texts("info").size(), 1u) << AllShown();
  EXPECT_NE(ui.LastText().find("Loose Site"), std::string::npos);
}

TEST_F(ContinentScan, RussianRecordsKeepTheirOwnSideOfTheUrals) {
  // Moscow sits under the Russia place 1807. The records alternate west and east, and each keeps
  // its own direction along with that side's region set.
  test::SetPlace(state, 1807, 1807, "Russia", 0);
  NationRecType russia;
  russia.code = "RS";
  russia.name = "Russia";
  state.NationTable.push_back(russia);
  test::SetPlace(state, 7, 7, "Moscow", 1807);
  std::vector<int32_t> refs;
  for (int i = 0; i < 6; ++i) refs.push_back(Add(7, "RS", i % 2 ? kEasternDir : kWesternDir));
  ASSERT_TRUE(RunContinentScan(state, ui, *sightings));
  const auto records = Records();
  const ContSetType west = RegionSetOf("RS", "", kWesternDir);
  const ContSetType east = RegionSetOf("RS", "", kEasternDir);
  ASSERT_NE(west, east);
  for (int i = 0; i < 6; ++i) {
    const SightingRecType& record = records.at(refs[static_cast<size_t>(i)]);
    EXPECT_EQ(record.dir, i % 2 ? kEasternDir : kWesternDir) << i;
    EXPECT_EQ(record.regions, i % 2 ? east : west) << i;
  }
}

// A second scan over records already set finds nothing to change. It reports 0 changed and leaves
// the bytes identical.
TEST_F(ContinentScan, NothingToChangeWritesNothing) {
  Add(StatePlace("TX"), "..");
  ASSERT_TRUE(RunContinentScan(state, ui, *sightings));
  const std::string before = Sightings();
  ui.shown.clear();
  ASSERT_TRUE(RunContinentScan(state, ui, *sightings));
  EXPECT_EQ(Sightings(), before);
  EXPECT_NE(ui.LastText().find("0 records changed."), std::string::npos) << ui.LastText();
}

}  // namespace
}  // namespace quillo
