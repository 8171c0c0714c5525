/*
 * Exercises the places file and the place helpers on data built inside each test. File tests put
 * raw bytes in a temporary data folder, run LoadPlaces or SavePlaces with a scripted UI, then
 * compare the bytes on disk and the recorded messages. Helper tests fill AppState::Places slot by
 * slot with SetPlace. A place's parent is a place number, not a slot, and FindPlace turns a number
 * back into its slot.
 */
#include <gtest/gtest.h>

#include "core/files/places_file.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_levels.h"
#include "core/rules/place_lists.h"
#include "core/text/bytes.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

using test::ReadBytes;
using test::SetPlace;
using test::WriteBytes;

// A version-6 file with a few places; one name carries leftover bytes behind
// its end, as files of older versions do.
std::string SamplePlacesFile() {
  // Every record starts zeroed with a name of 30 blanks, so empty slots are not all zeros. The
  // offsets used below are the place number (i16) at 0, the note number (i32) at 2, the name at 6,
  // and at 37 slot 1's parent, which is Travis's number 901.
  std::string bytes(kPlacesFileSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (int slot = 1; slot <= kPlaceSlots; ++slot) {
    uint8_t* record = out + (slot - 1) * kPlaceRecSize;
    PutShortString(record + 6, kPlaceNameMax, std::string(30, ' '));
  }
  PutI16(out, 1);
  PutI32(out + 2, 77);
  // Home Marsh fills offsets 7 to 16, so the 'x' at 17 lies in the unused room and must survive
  // the round trip.
  PutShortString(out + 6, kPlaceNameMax, "Home Marsh");
  out[6 + 1 + 10] = 'x';  // leftover byte after the name
  PutI16(out + 37, 901);
  // Record 900 is slot 901, the first county slot.
  uint8_t* county = out + 900 * kPlaceRecSize;
  PutI16(county, 901);
  PutShortString(county + 6, kPlaceNameMax, "Travis");
  return bytes;
}

class PlacesFileTest : public ::testing::Test {
 protected:
  void SetUp() override { state.DataDir = dir.path(); }
  test::TempDir dir;
  test::ScriptedUi ui;
  AppState state;
};

TEST_F(PlacesFileTest, LoadThenSaveGivesBackTheSameBytes) {
  std::string original = SamplePlacesFile();
  WriteBytes(dir / "PLACES.QLO", original);
  ASSERT_TRUE(LoadPlaces(state, ui));
  EXPECT_EQ(state.Places[1].name, "Home Marsh");
  EXPECT_EQ(state.Places[1].note_number, 77);
  EXPECT_EQ(state.Places[901].name, "Travis");
  ASSERT_TRUE(SavePlaces(state, ui));
  // The save keeps the file it replaces as PLACES.BKP.
  EXPECT_EQ(ReadBytes(dir / "PLACES.QLO"), original);
  EXPECT_EQ(ReadBytes(dir / "PLACES.BKP"), original);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(PlacesFileTest, FoundWhateverTheCaseOfItsName) {
  WriteBytes(dir / "places.qlo", SamplePlacesFile());
  EXPECT_TRUE(LoadPlaces(state, ui));
}

TEST_F(PlacesFileTest, VersionFiveFileIsConvertedAndKept) {
  // A version-5 file is known by its size; its name room is 18 bytes, which puts the parent at 6 +
  // 1 + 18 = 25.
  std::string old(kOldPlacesFileSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(old.data());
  PutI16(out, 3);
  PutI32(out + 2, -5);
  PutShortString(out + 6, 18, "Old Pond");
  PutI16(out + 25, 452);
  WriteBytes(dir / "PLACES.QLO", old);

  ASSERT_TRUE(LoadPlaces(state, ui));
  EXPECT_EQ(ui.Texts("info").size(), 1u);  // the conversion notice (no windows yet)
  EXPECT_EQ(state.Places[1].place_number, 3);
  EXPECT_EQ(state.Places[1].note_number, -5);
  EXPECT_EQ(state.Places[1].name, "Old Pond");
  EXPECT_EQ(state.Places[1].parent, 452);
  // The converted file has the current size.
  EXPECT_EQ(ReadBytes(dir / "PLACES.QLO").size(), kPlacesFileSize);
  EXPECT_EQ(ReadBytes(dir / "OLDPLACE.QLO"), old);
}

// Names are read by their length byte whatever pads them; a name the program
// writes (a renamed or converted place) has blanks in its unused room, while
// an unchanged name keeps the bytes it was read with.
TEST_F(PlacesFileTest, NamesReadWithEitherPaddingAndAreWrittenWithBlanks) {
  for (const char fill : {'\0', ' '}) {
    SCOPED_TRACE(fill == ' ' ? "blanks" : "zeros");
    std::string bytes = SamplePlacesFile();
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    for (int slot = 1; slot <= kPlaceSlots; ++slot) {
      uint8_t* name = out + (slot - 1) * kPlaceRecSize + 6;
      // Fills from just past each name's length to the end of its room; for slot 1 this overwrites
      // the 'x', while names of 30 blanks have no room left.
      std::fill(name + 1 + name[0], name + 1 + kPlaceNameMax, static_cast<uint8_t>(fill));
    }
    WriteBytes(dir / "PLACES.QLO", bytes);
    test::ScriptedUi case_ui;
    ASSERT_TRUE(LoadPlaces(state, case_ui));
    EXPECT_EQ(state.Places[1].name, "Home Marsh");
    EXPECT_EQ(state.Places[901].name, "Travis");
    EXPECT_EQ(state.Places[2].name, std::string(30, ' '));

    state.Places[1].name = "Pond";
    ASSERT_TRUE(SavePlaces(state, case_ui));
    const std::string saved = ReadBytes(dir / "PLACES.QLO");
    // Length byte 4 and Pond at 7 to 10, then blanks up to offset 37 whichever fill was read.
    EXPECT_EQ(saved.substr(6, 5), "\x04Pond");
    EXPECT_EQ(saved.substr(11, 26), std::string(26, ' '));
    // Every other record is as it was read.
    EXPECT_EQ(saved.substr(kPlaceRecSize), bytes.substr(kPlaceRecSize));
  }
}

TEST_F(PlacesFileTest, AConvertedVersionFiveFilePadsItsNamesWithBlanks) {
  std::string old(kOldPlacesFileSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(old.data());
  PutI16(out, 3);
  PutShortString(out + 6, 18, "Old Pond");
  WriteBytes(dir / "PLACES.QLO", old);
  ASSERT_TRUE(LoadPlaces(state, ui));
  const std::string converted = ReadBytes(dir / "PLACES.QLO");
  ASSERT_EQ(converted.size(), kPlacesFileSize);
  // The loop checks that every record, empty ones included, has blanks after its name.
  EXPECT_EQ(converted.substr(6, 9), "\x08Old Pond");
  for (int slot = 1; slot <= kPlaceSlots; ++slot) {
    const size_t at = static_cast<size_t>(slot - 1) * kPlaceRecSize + 6;
    const size_t length = static_cast<uint8_t>(converted[at]);
    EXPECT_EQ(converted.substr(at + 1 + length, kPlaceNameMax - length),
              std::string(kPlaceNameMax - length, ' '))
        << "slot " << slot;
  }
}

TEST_F(PlacesFileTest, NoConversionWhenTheOldFileCannotBeKept) {
  // The file has the version-5 size, but the earlier OLDPLACE.QLO cannot be replaced, so the load
  // fails before PLACES.QLO is rewritten.
  std::string old(kOldPlacesFileSize, '\0');
  WriteBytes(dir / "PLACES.QLO", old);
  WriteBytes(dir / "OLDPLACE.QLO", "an older conversion");
  test::BlockWriting(dir / "OLDPLACE.QLO");
  EXPECT_FALSE(LoadPlaces(state, ui));
  EXPECT_EQ(ReadBytes(dir / "PLACES.QLO"), old);
  EXPECT_EQ(ReadBytes(dir / "OLDPLACE.QLO"), "an older conversion");
  EXPECT_NE(ui.LastText().find("Failed rename file"), std::string::npos);
}

TEST_F(PlacesFileTest, ShortOrDamagedFilesAreFatalAndNeverConverted) {
  struct Case {
    size_t size;
    std::string count_message;
  };
  // Neither exact size matches, so nothing is converted; the message pairs a count that falls with
  // the length (2349 when one record short, 0 when empty) with the 2350 slots.
  for (const Case& c : {Case{kPlacesFileSize - kPlaceRecSize, "I = 2349 2350"},
                        Case{kOldPlacesFileSize - 1, "I = 1626 2350"}, Case{0, "I = 0 2350"}}) {
    test::ScriptedUi case_ui;
    std::string bytes(c.size, '\0');
    WriteBytes(dir / "PLACES.QLO", bytes);
    EXPECT_FALSE(LoadPlaces(state, case_ui)) << c.size;
    std::vector<std::string> info = case_ui.Texts("info");
    ASSERT_EQ(info.size(), 3u) << c.size;
    EXPECT_EQ(info[0], "Fatal error reading Places file");
    EXPECT_EQ(info[1], c.count_message);
    EXPECT_EQ(ReadBytes(dir / "PLACES.QLO"), bytes);
    // No OLDPLACE.QLO appears, so no conversion began.
    EXPECT_FALSE(std::filesystem::exists(dir / "OLDPLACE.QLO"));
  }
}

TEST_F(PlacesFileTest, MissingFileIsReported) {
  EXPECT_FALSE(LoadPlaces(state, ui));
  EXPECT_NE(ui.LastText().find("PLACES.QLO missing - terminating."), std::string::npos);
}

TEST_F(PlacesFileTest, AFileThatCannotBeReadIsNotCalledMissing) {
  // A link to itself: the name is there, reading it fails whoever runs the test.
  std::filesystem::create_symlink("PLACES.QLO", dir / "PLACES.QLO");
  // First comes a retry prompt for the read, then the fatal notice with the system's reason, which
  // for a link loop mentions symbolic links.
  EXPECT_FALSE(LoadPlaces(state, ui));
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].kind, "retry");
  EXPECT_EQ(ui.shown[0].text.substr(0, 25), "Failed reading PLACES.QLO");
  EXPECT_EQ(ui.shown[1].text.substr(0, 40), "PLACES.QLO cannot be read - terminating.");
  EXPECT_NE(ui.shown[1].text.find("symbolic links"), std::string::npos) << ui.shown[1].text;
  for (const auto& shown : ui.shown) EXPECT_EQ(shown.text.find("missing"), std::string::npos);
}

TEST_F(PlacesFileTest, FailedSaveLeavesTheOldFileAndCanBeCancelled) {
  std::string original = SamplePlacesFile();
  WriteBytes(dir / "PLACES.QLO", original);
  ASSERT_TRUE(LoadPlaces(state, ui));
  state.Places[1].name = "Renamed";
  // Every write attempt now fails, and SavePlaces asks about retrying after each one.
  test::BlockWriting(dir / "PLACES.QLO");
  ui.answers = {true, false};  // retry once, then cancel
  EXPECT_FALSE(SavePlaces(state, ui));
  EXPECT_EQ(ui.Texts("retry").size(), 2u);
  EXPECT_EQ(ReadBytes(dir / "PLACES.QLO"), original);
}

// Sites 1-450, cities 451-900, counties 901-1350, states 1351-1800, nations
// 1801-2250, continents 2251-2350.
class PlaceHelpersTest : public ::testing::Test {
 protected:
  // Austin sits in slot 451 under number 453 and parents are numbers, so a helper that mixed slots
  // and numbers would fail here.
  void SetUp() override {
    test::ClearPlaces(state);
    SetPlace(state, 1, 5, "Backyard", 453);      // site in Austin
    SetPlace(state, 2, 7, "Lake Shore", 902);    // site in a county
    SetPlace(state, 3, 9, "Lost Site", 0);       // not linked
    SetPlace(state, 451, 453, "Austin", 1360);   // city linked straight to the state
    SetPlace(state, 901, 902, "Travis", 1360);   // county
    SetPlace(state, 1351, 1360, "Texas", 1805);  // state
    SetPlace(state, 1801, 1805, "United States", 2260);
    SetPlace(state, 1802, 1810, "Atlantis", 2260);  // not in the nation table
    SetPlace(state, 2251, 2260, "North America", 0);
    // Only chains that reach the United States can find a nation code.
    NationRecType us;
    us.code = "US";
    us.name = "United States";
    state.NationTable = {us};
  }
  AppState state;
  test::ScriptedUi ui;
};

TEST_F(PlaceHelpersTest, FindPlace) {
  EXPECT_EQ(FindPlace(state.Places, 0), 0);
  EXPECT_EQ(FindPlace(state.Places, 5), 1);
  EXPECT_EQ(FindPlace(state.Places, 1360), 1351);
  EXPECT_EQ(FindPlace(state.Places, 2260), 2251);
  EXPECT_EQ(FindPlace(state.Places, 6), 0);     // in range, not present
  EXPECT_EQ(FindPlace(state.Places, 3000), 0);  // beyond every range
  EXPECT_EQ(FindPlace(state.Places, -4), 0);
}

TEST_F(PlaceHelpersTest, ChainSkipsTheLevelsAPlaceIsNotLinkedThrough) {
  // LinkChain is indexed by level, 1 site to 6 continent; Austin links straight to Texas, so the
  // county entry stays 0.
  PlaceChain(state, 1);
  EXPECT_EQ(state.LinkChain, (PlaceChainType{0, 1, 451, 0, 1351, 1801, 2251}));
  // ListPlaceChain fills ReportPlaceChain the same way; Lake Shore has no city.
  ListPlaceChain(state, 2);
  EXPECT_EQ(state.ReportPlaceChain, (PlaceChainType{0, 2, 0, 901, 1351, 1801, 2251}));
  EXPECT_EQ(state.LinkChain[2], 451);  // the report chain leaves the link chain alone
  PlaceChain(state, 0);
  EXPECT_EQ(state.LinkChain, PlaceChainType{});
}

TEST_F(PlaceHelpersTest, ChainOfALoopOfLinksEnds) {
  // Loop names itself as parent; the chain must still end, with the site at level 1.
  SetPlace(state, 4, 11, "Loop", 11);
  PlaceChain(state, 4);
  EXPECT_EQ(state.LinkChain[1], 4);
}

TEST_F(PlaceHelpersTest, NationCode) {
  struct Case {
    int slot;
    const char* code;
  };
  for (const Case& c : {Case{1, "US"}, Case{2, "US"}, Case{1801, "US"}, Case{3, ".."},
                        Case{2251, ".."}, Case{1802, ".."}, Case{0, ".."}}) {
    EXPECT_EQ(PlaceNationCode(state, c.slot), c.code) << c.slot;
  }
  SetPlace(state, 902, 903, "Lonely County", 0);
  EXPECT_EQ(PlaceNationCode(state, 902), "..");  // chain stops at a county
}

TEST_F(PlaceHelpersTest, PlaceListSortGivesEverythingBelowInNumberOrder) {
  // The list holds the root plus every place whose parents lead to it, in rising number order;
  // Lost Site (no parent) and Atlantis (another nation) are not under 1805.
  EXPECT_EQ(PlaceListSort(state.Places, 1805), (PlaceList{5, 7, 453, 902, 1360, 1805}));
  EXPECT_EQ(PlaceListSort(state.Places, 9), (PlaceList{9}));
  EXPECT_EQ(PlaceListSort(state.Places, 2260), (PlaceList{5, 7, 453, 902, 1360, 1805, 1810, 2260}));
}

TEST_F(PlaceHelpersTest, BuildPlaceListChainsTheZListEntries) {
  EXPECT_TRUE(BuildPlaceList(state, ui).empty());
  EXPECT_EQ(ui.LastText(), "Unknown error - BuildPlaceList");
  state.ZList = {{"Travis", 902}, {"Austin", 453}, {"Backyard", 5}};
  // Each ZList entry appends its own PlaceListSort list in ZList order, with repeats kept: Travis
  // gives 7, 902; Austin gives 5, 453; Backyard gives 5.
  EXPECT_EQ(BuildPlaceList(state, ui), (PlaceList{7, 902, 5, 453, 5}));
}

TEST(Fixlink, MapsTheOldRangesOntoTheLevels) {
  test::ScriptedUi ui;
  struct Case {
    int old_number, new_number;
  };
  // Old numbers come in blocks of 80 per level below the continents, which take 401 to 420; each
  // block shifts onto its level, e.g. old 161, the first county, becomes 901.
  for (const Case& c : {Case{1, 1}, Case{80, 80}, Case{81, 452}, Case{160, 531}, Case{161, 901},
                        Case{240, 980}, Case{241, 1351}, Case{320, 1430}, Case{321, 1801},
                        Case{400, 1880}, Case{401, 2251}, Case{420, 2270}}) {
    EXPECT_EQ(Fixlink(ui, c.old_number, "ctx"), c.new_number) << c.old_number;
  }
  EXPECT_TRUE(ui.shown.empty());
  // Numbers out of range give 0 and a message naming the number and the context.
  for (int bad : {0, -1, 421}) EXPECT_EQ(Fixlink(ui, bad, "Trip 4"), 0);
  EXPECT_EQ(ui.LastText(), "Failed Places Fixlink 421 Trip 4");
}

TEST(PlaceLevels, AddThenSortKeepsTheLevelPackedAndFindable) {
  AppState state;
  test::ClearPlaces(state);
  SetPlace(state, 451, 451, "austin", 0);
  SetPlace(state, 452, 453, "Zapata", 0);
  EXPECT_EQ(FilledSlotCount(state.Places, 2), 2);
  // A new place takes the lowest unused number and the first empty slot.
  int number = LowestUnusedPlaceNumber(state.Places, 2);
  // 451 and 453 are taken, so 452 is the first free city number.
  EXPECT_EQ(number, 452);
  SetPlace(state, 453, number, "Boerne", 0);
  // SortLevel reorders the city slots by name: Boerne moves from slot 453 to 452, and Zapata from
  // 452 to 453.
  SortLevel(state.Places, 2);
  EXPECT_EQ(state.Places[451].name, "austin");  // without regard to case
  EXPECT_EQ(state.Places[452].name, "Boerne");
  EXPECT_EQ(state.Places[453].name, "Zapata");
  EXPECT_TRUE(state.Places[454].Empty());
  EXPECT_EQ(FindPlace(state.Places, 453), 453);
  EXPECT_EQ(FindPlace(state.Places, 452), 452);
  EXPECT_EQ(FindPlace(state.Places, 451), 451);
}

TEST(PlaceLevels, NameCompare) {
  auto named = [](const std::string& name) {
    PlaceRecType place;
    place.name = name;
    return place;
  };
  // Case is ignored, and a name that is a prefix of another sorts first.
  EXPECT_EQ(PlaceNameCompare(named("abc"), named("ABC")), 0);
  EXPECT_EQ(PlaceNameCompare(named("AB"), named("abc")), -1);
  EXPECT_EQ(PlaceNameCompare(named("b"), named("A")), 1);
  EXPECT_EQ(PlaceNameCompare(named("\xe9"), named("\xc9")), 0);  // e acute
}

TEST(PlaceLevels, LowestUnusedNumberOfAFullLevelIsZero) {
  AppState state;
  test::ClearPlaces(state);
  // Every continent slot is filled, so level 6 has no free number and the result is 0.
  for (int slot = 2251; slot <= 2350; ++slot) SetPlace(state, slot, slot, "x", 0);
  EXPECT_EQ(LowestUnusedPlaceNumber(state.Places, 6), 0);
}

}  // namespace
}  // namespace quillo
