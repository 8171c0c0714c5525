/*
 * Tests the Z-LIST rules and its file format. Entries go in once and in order, places used only
 * for reports are refused, lookups past either end give 0, and a check after the places table
 * changed empties the list. The file holds one fixed-size record per entry: a length byte, the
 * name, a low-byte-first 16-bit place number at bytes 31 and 32, then link bytes that are written
 * as zeros. Each test builds its own PlacesFixture, whose state and ui every call shares, and
 * reads the last message through ui.LastText().
 */
#include "core/rules/zlist.h"

#include <gtest/gtest.h>

#include "core/io/safe_replace.h"
#include "core/text/path_text.h"
#include "entry/zlist_file.h"
#include "tests/entry/places_fixture.h"

namespace quillo {
namespace {

using test::PlacesFixture;

// Duplicates and both special places are refused, so the list stays at two entries in the order
// they were added.
TEST(ZList, EntriesAreAddedOnceInOrderAndSpecialPlacesAreRefused) {
  PlacesFixture f;
  int zlist = f.Put(6, "Z-LIST");
  int aba = f.Put(6, "[ABA Area]");
  int county = f.Put(3, "Essex");
  int state = f.Put(4, "Arizona");
  EXPECT_TRUE(AddToZList(f.state, f.ui, county, "Essex"));
  EXPECT_TRUE(AddToZList(f.state, f.ui, state, "Arizona"));
  EXPECT_FALSE(AddToZList(f.state, f.ui, county, "Essex"));
  EXPECT_EQ(f.ui.LastText(), "Duplicate - already in list");
  EXPECT_FALSE(AddToZList(f.state, f.ui, zlist, "Z-LIST"));
  EXPECT_EQ(f.ui.LastText(),
            "Can't add \"Z-LIST\" - it's used for reports only.\n\rPlease add ~real~ places.");
  // The message shows the bracketed name as "[xxx]" rather than as given.
  EXPECT_FALSE(AddToZList(f.state, f.ui, aba, "[ABA Area]"));
  EXPECT_EQ(f.ui.LastText(),
            "Can't add \"[xxx]\" Places - used for reports only.\n\rPlease add ~real~ places.");
  ASSERT_EQ(f.state.ZList.size(), 2u);
  EXPECT_EQ(ZListNumberAt(f.state, 0), county);
  EXPECT_EQ(ZListNumberAt(f.state, 1), state);
  // Indexes -1 and 2 both lie outside a two-entry list, so both give 0.
  EXPECT_EQ(ZListNumberAt(f.state, -1), 0);
  EXPECT_EQ(ZListNumberAt(f.state, 2), 0);
  // Removal goes by place number, and Arizona moves up to index 0.
  RemoveFromZList(f.state, county);
  ASSERT_EQ(f.state.ZList.size(), 1u);
  EXPECT_EQ(f.state.ZList[0].name, "Arizona");
}

TEST(ZList, ACheckAfterTheTableChangedClearsTheList) {
  PlacesFixture f;
  int county = f.Put(3, "Essex");
  int town = f.Put(2, "Salem");
  AddToZList(f.state, f.ui, county, "Essex");
  AddToZList(f.state, f.ui, town, "Salem");
  EXPECT_TRUE(CheckZList(f.state, f.ui));
  EXPECT_TRUE(f.ui.shown.empty());
  // The town is deleted in the places table.
  f.Select(town);
  // The true answer confirms the delete that the editor asks about.
  f.ui.answers = {true};
  f.Editor().Delete();
  // Salem's number no longer names a place, so the check fails and clears the list; checking the
  // empty list afterwards passes.
  EXPECT_FALSE(CheckZList(f.state, f.ui));
  EXPECT_EQ(
      f.ui.LastText(),
      "Requested Z-LIST now invalid due to\n\rPlaces Table changes. Z-LIST has been cleared.");
  EXPECT_TRUE(f.state.ZList.empty());
  EXPECT_TRUE(CheckZList(f.state, f.ui));  // an empty list is valid
}

// The bytes of one record as the file holds it.
std::string Record(const std::string& name, int16_t number) {
  // Worked: Record("Essex", 0x0102) gives byte 0 = 5, bytes 1 to 5 "Essex", zeros up to byte 31 =
  // 0x02 and byte 32 = 0x01.
  std::string record(kZListRecSize, '\0');
  record[0] = static_cast<char>(name.size());
  record.replace(1, name.size(), name);
  record[31] = static_cast<char>(number & 0xFF);
  record[32] = static_cast<char>((number >> 8) & 0xFF);
  return record;
}

TEST(ZListFile, SavedBytesFollowTheLayoutAndLoadBackTheSame) {
  PlacesFixture f;
  int county = f.Put(3, "Essex");
  // The name holds a one-byte accented letter, which the file stores as one name byte.
  int nation = f.Put(5, "Fran\xE7oise Land");
  AddToZList(f.state, f.ui, county, "Essex");
  AddToZList(f.state, f.ui, nation, "Fran\xE7oise Land");
  const auto file = f.dir / "TRIP.ZLF";
  ASSERT_TRUE(SaveZListFile(f.state, f.ui, file));
  EXPECT_EQ(f.ui.LastText(), "Z-LIST TRIP.ZLF saved");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, Record("Essex", static_cast<int16_t>(county)) +
                       Record("Fran\xE7oise Land", static_cast<int16_t>(nation)));
  // A first save leaves no backup file beside the list.
  EXPECT_FALSE(std::filesystem::exists(f.dir / "TRIP.BKP"));

  // A file written elsewhere with a pointer in its link field loads, and
  // saves again with four zero bytes there.
  bytes[33] = '\x12';
  bytes[36] = '\x7F';
  ASSERT_TRUE(ReplaceFileSafely(file, bytes));
  f.state.ZList.clear();
  ASSERT_TRUE(LoadZListFile(f.state, f.ui, file));
  ASSERT_EQ(f.state.ZList.size(), 2u);
  EXPECT_EQ(f.state.ZList[1].name, "Fran\xE7oise Land");
  EXPECT_EQ(f.state.ZList[1].place_number, nation);
  EXPECT_EQ(ZListFileBytes(f.state.ZList),
            Record("Essex", static_cast<int16_t>(county)) +
                Record("Fran\xE7oise Land", static_cast<int16_t>(nation)));
}

// The messages name the file with the letters it has on disk.
TEST(ZListFile, TheMessagesNameAFileWithAccentsAsItIsOnDisk) {
  PlacesFixture f;
  const int county = f.Put(3, "Essex");
  AddToZList(f.state, f.ui, county, "Essex");
  // The message, read through MessageUtf8, must name the file exactly as its name is written here.
  for (const char* name : {"Zliste \u00e9t\u00e9.ZLS", "\u0141\u00f3d\u017a.ZLF"}) {
    SCOPED_TRACE(name);
    const auto file = f.dir / name;
    ASSERT_TRUE(SaveZListFile(f.state, f.ui, file));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(MessageUtf8(f.ui.LastText()), std::string("Z-LIST ") + name + " saved");
    // A single byte is shorter than one record, so loading reports the file as damaged.
    ASSERT_TRUE(ReplaceFileSafely(file, "x"));
    EXPECT_FALSE(LoadZListFile(f.state, f.ui, file));
    EXPECT_EQ(
        MessageUtf8(f.ui.LastText()).rfind(std::string("Z-LIST file ") + name + " is damaged", 0),
        0u)
        << MessageUtf8(f.ui.LastText());
  }
}

TEST(ZListFile, AnEmptyListIsNotSavedAndAnEmptyFileLoadsEmpty) {
  PlacesFixture f;
  const auto file = f.dir / "NONE.ZLF";
  // An empty list is refused and no file is written.
  EXPECT_FALSE(SaveZListFile(f.state, f.ui, file));
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(ReplaceFileSafely(file, ""));
  // A zero-byte file loads as an empty list, replacing the entry that was there.
  f.state.ZList = {{"Old", 3}};
  EXPECT_TRUE(LoadZListFile(f.state, f.ui, file));
  EXPECT_TRUE(f.state.ZList.empty());
}

TEST(ZListFile, AFileThatFailsItsChecksIsKeptAndTheListStays) {
  PlacesFixture f;
  int county = f.Put(3, "Essex");
  const std::vector<ZListEntry> before = {{"Essex", static_cast<int16_t>(county)}};
  struct Case {
    std::string label, bytes, message_start;
  };
  std::string long_name = Record("Essex", static_cast<int16_t>(county));
  // A length byte of 31 makes the name run into byte 31, where the place number starts, so the
  // entry is refused.
  long_name[0] = 31;
  // Between them the cases cover a name that no longer matches its number, an unknown number, a
  // file ending part-way through a record and a name that is too long.
  const std::vector<Case> cases = {
      {"renamed place", Record("Essex County", static_cast<int16_t>(county)),
       "Requested Z-LIST now invalid due to\n\rPlaces Table changes. Z-LIST file not loaded."},
      {"unknown place", Record("Essex", 999), "Requested Z-LIST now invalid"},
      {"part record", Record("Essex", static_cast<int16_t>(county)) + std::string(10, '\0'),
       "Z-LIST file BAD.ZLF is damaged - it ends in the middle of an entry"},
      {"long name", long_name, "Z-LIST file BAD.ZLF is damaged - entry 1 has a name of 31"},
  };
  for (const Case& c : cases) {
    const auto file = f.dir / "BAD.ZLF";
    ASSERT_TRUE(ReplaceFileSafely(file, c.bytes));
    f.state.ZList = before;
    EXPECT_FALSE(LoadZListFile(f.state, f.ui, file)) << c.label;
    // rfind(prefix, 0) == 0 checks that the message begins with the prefix.
    EXPECT_EQ(f.ui.LastText().rfind(c.message_start, 0), 0u) << c.label << ": " << f.ui.LastText();
    EXPECT_TRUE(std::filesystem::exists(file)) << c.label;
    // Each failed load keeps the list as it was set before the load, and keeps the file on disk.
    ASSERT_EQ(f.state.ZList.size(), 1u) << c.label;
    EXPECT_EQ(f.state.ZList[0].name, "Essex") << c.label;
  }
  f.ui.shown.clear();
  // A missing file fails too, with its own message.
  EXPECT_FALSE(LoadZListFile(f.state, f.ui, f.dir / "ABSENT.ZLF"));
  EXPECT_EQ(f.ui.LastText().rfind("Couldn't read Z-LIST file ABSENT.ZLF", 0), 0u);
}

}  // namespace
}  // namespace quillo
