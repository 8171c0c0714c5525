/*
 * Tests the checks over the Places table and what refers to its places. These cover the one
 * message listing places with no parent, the Nunavut reminder, and linking a nation to the
 * continent whose list holds its code. They also cover the count of trips naming a place, and
 * whether sightings use a place. PlacesFixture supplies the table, a recorder of shown messages
 * and a data folder. Its Put adds a place at a level, from 1 for sites to 6 for continents, with
 * an optional parent, and returns the place's number.
 */
#include "core/rules/place_linkage.h"

#include <gtest/gtest.h>

#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "entry/place_references.h"
#include "tests/entry/places_fixture.h"

namespace quillo {
namespace {

using test::PlacesFixture;

TEST(PlaceLinkageCheck, OneMessageListsEveryUnlinkedPlaceBelowTheContinents) {
  PlacesFixture f;
  // Level-6 places are never listed, and Z-LIST is never listed at any level.
  int continent = f.Put(6, "Eurasia");
  f.Put(6, "Africa");  // continents are never linked
  f.Put(6, "Z-LIST");
  int nation = f.Put(5, "France", continent);
  f.Put(4, "Nunavut", nation);
  f.Put(3, "Loire");
  f.Put(1, "Z-LIST");  // the special name is never asked for
  f.Put(1, "Etang");
  f.Put(1, "Bois", nation);
  // Nunavut exists and has a parent, so no reminder joins the single info message. Bois is linked,
  // which leaves Etang on the Sites page and Loire on the Counties page, listed in that order.
  CheckPlaceLinkage(f.state, f.ui);
  ASSERT_EQ(f.ui.shown.size(), 1u);
  EXPECT_EQ(f.ui.shown[0].kind, "info");
  EXPECT_EQ(f.ui.shown[0].work, "");  // the places of the opening, not the reminder's
  EXPECT_EQ(f.ui.shown[0].text,
            "Caution: you should link the following Place(s)...\n\r\"Etang\" in the \"Sites\" "
            "table not linked!!\n\r\"Loire\" in the \"Counties\" table not linked!!");
}

TEST(PlaceLinkageCheck, ALongListIsCutWithACount) {
  PlacesFixture f;
  // Nunavut is given a parent so that only the site list is shown.
  f.Put(4, "Nunavut", 1801);
  // Forty-five unlinked sites named Site 100 to Site 144: the first 30, up to Site 129, are listed
  // and the remaining 15 only counted.
  for (int i = 0; i < 45; ++i) f.Put(1, "Site " + std::to_string(100 + i));
  CheckPlaceLinkage(f.state, f.ui);
  ASSERT_EQ(f.ui.shown.size(), 1u);
  const std::string& text = f.ui.shown[0].text;
  EXPECT_NE(text.find("Site 129"), std::string::npos);
  EXPECT_EQ(text.find("Site 130"), std::string::npos);
  EXPECT_NE(text.find("\n\r... and 15 more."), std::string::npos);
}

TEST(PlaceLinkageCheck, NunavutMissingOrTwiceIsTold) {
  PlacesFixture none;
  // With no Nunavut place at all, the reminder is the only message.
  CheckPlaceLinkage(none.state, none.ui);
  ASSERT_EQ(none.ui.shown.size(), 1u);
  EXPECT_EQ(none.ui.LastText(),
            "Please add the state (province) Nunavut\n\r    . . . spelled exactly like that . . "
            ".\n\rto the States page of your Places Tables.\n\r\n\r        Click Places | States "
            "| Add\n\r\n\rNunavut is one of the 64 states and provinces Quillo keeps lists for, "
            "and your places have none of that name (data sets of older versions lack it). You "
            "need it only to record birds seen in Nunavut or to keep its checklist; until it is "
            "added, this reminder comes each time the data set opens.");
  // F1 there opens the guide's section on the reminder.
  EXPECT_EQ(none.ui.shown[0].work, "nunavut");

  PlacesFixture thrice;
  // Three copies of Nunavut produce two identical "twice" messages.
  for (int i = 0; i < 3; ++i) thrice.Put(4, "Nunavut", 1801);
  CheckPlaceLinkage(thrice.state, thrice.ui);
  EXPECT_EQ(thrice.ui.Texts("info"),
            std::vector<std::string>(2, "You have \"Nunavut\" twice in your Places tables"));
}

TEST(AutoLinkContinent, ANationGoesUnderTheOneContinentThatHoldsItsCode) {
  PlacesFixture f;
  int africa = f.Put(6, "Africa");
  int eurasia = f.Put(6, "Eurasia");
  f.Put(6, "North America");
  int slot = 1801;
  f.state.Places[slot].place_number = 1801;
  f.state.Places[slot].name = "Egypt";
  // Egypt is in the Western Palearctic as well, which is no continent here.
  EXPECT_EQ(AutoLinkContinent(f.state, f.ui, slot, "EG"), africa);
  EXPECT_EQ(f.state.Places[slot].parent, africa);
  EXPECT_EQ(f.ui.Texts("mess"), (std::vector<std::string>{"Auto-linked to Africa"}));
  EXPECT_EQ(AutoLinkContinent(f.state, f.ui, slot, "FR"), eurasia);
  // No continent holds the code, or the data set lacks the continent place.
  f.ui.shown.clear();
  EXPECT_EQ(AutoLinkContinent(f.state, f.ui, slot, "QQ"), 0);
  EXPECT_EQ(AutoLinkContinent(f.state, f.ui, slot, "AU"), 0);
  // After the two failed attempts the parent reads 0, although FR had linked it to Eurasia just
  // before.
  EXPECT_EQ(f.state.Places[slot].parent, 0);
  EXPECT_TRUE(f.ui.shown.empty());
}

TEST(AutoLinkContinent, TheLastContinentSlotIsSearchedToo) {
  PlacesFixture f;
  // 99 continents fill slots 2251 to 2349, so South Polar lands in slot 2350, the last of the 100
  // continent slots.
  for (int i = 0; i < 99; ++i) f.Put(6, "A" + std::to_string(100 + i));
  int last = f.Put(6, "South Polar");
  ASSERT_EQ(f.state.Places[2350].place_number, last);
  EXPECT_EQ(FindContinentPlace(f.state, f.ui, "South Polar"), last);
}

TEST(PlaceReferences, TripsNamingAPlaceAreCountedAndNoLogMeansNone) {
  PlacesFixture f;
  // With no trip file the count is 0 rather than a failure.
  EXPECT_EQ(TripsNamingPlace(f.dir.path(), 7), 0);
  // Trip records lie 209 bytes apart with the place number in their first byte. Place 7 appears at
  // bytes 0 and 418, but byte 418 starts the 100-byte part record, so 7 counts once.
  std::string trips(2 * 209 + 100, '\0');  // a part record at the end is no trip
  trips[0] = 7;
  trips[209] = 8;
  trips[418] = 7;
  ASSERT_TRUE(ReplaceFileSafely(f.dir / file_names::kTrips, trips));
  EXPECT_EQ(TripsNamingPlace(f.dir.path(), 7), 1);
  EXPECT_EQ(TripsNamingPlace(f.dir.path(), 8), 1);
}

TEST(PlaceReferences, TheSightingFilesPlaceIndexTellsWhetherAPlaceIsUsed) {
  PlacesFixture f;
  // The file engine must be running before a sighting file can be created here; it is stopped at
  // the end of the test.
  ASSERT_GT(engine::IsamStart(0, 24), 0);
  {
    // One sighting at place 905 is added inside this block, so the file object is gone before the
    // queries open the file again.
    SightingFile file(f.ui, (f.dir / file_names::kSightings).string());
    ASSERT_TRUE(file.CreateSightingFile());
    file.CloseSF();
    SightingRecType record;
    record.species = 12;
    record.place = 905;
    record.date = 750101;
    int32_t ref = 0;
    ASSERT_TRUE(file.AddSightingRecord(record, ref));
  }
  EXPECT_EQ(SightingsNamePlace(f.state, f.ui, 905), PlaceUse::kUsed);
  EXPECT_EQ(SightingsNamePlace(f.state, f.ui, 906), PlaceUse::kUnused);
  EXPECT_TRUE(f.ui.shown.empty());
  // A data folder that does not exist leaves the place index unopenable. The answer is then
  // kUnknown, not kUnused, and the failure is reported.
  f.state.DataDir = f.dir / "missing";
  EXPECT_EQ(SightingsNamePlace(f.state, f.ui, 905), PlaceUse::kUnknown);
  EXPECT_EQ(f.ui.LastText(), "Couldn't open SF - Places - Index");
  engine::IsamStop();
}

}  // namespace
}  // namespace quillo
