/*
 * Exercises the loaders and savers of the small reference files: state codes and names with their
 * index over places, bit positions, the nation table, range nation codes, checklist slots and
 * print preferences. Files go into a temporary folder laid out as a program folder that holds a
 * data set, SET1. They are loaded through a scripted UI that records messages, then the state, the
 * messages and the bytes on disk are compared. A refused file must leave both the loaded values
 * and the file unchanged.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/files/checklist_slots.h"
#include "core/files/nation_table.h"
#include "core/files/print_prefs.h"
#include "core/files/range_nations.h"
#include "core/files/states.h"
#include "core/text/bytes.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

using test::ReadBytes;
using test::SetPlace;
using test::WriteBytes;

// StateCodes runs from 1 to kStateCount; StateCodeIndex gives a code's index, or 0 for an unknown
// code.
TEST(StateCodes, SixtyFourCodesEndingWithNunavut) {
  for (int k = 1; k <= kStateCount; ++k) ASSERT_NE(StateCodes[k], nullptr) << k;
  EXPECT_STREQ(StateCodes[1], "AL");
  EXPECT_STREQ(StateCodes[55], "TX");
  EXPECT_STREQ(StateCodes[64], "NU");
  EXPECT_EQ(StateCodeIndex("TX"), 55);
  EXPECT_EQ(StateCodeIndex("XX"), 0);
}

class StatesTest : public ::testing::Test {
 protected:
  // Backyard reaches Texas through Travis, Cancun Beach links straight to a nation, and a county
  // also bears the name Texas. BuildStateIndex depends on both names and places, so it is rerun
  // after a rename.
  void SetUp() override {
    test::ClearPlaces(state);
    for (int k = 1; k <= kStateCount; ++k)
      state.StateNames[k] = std::string("State ") + StateCodes[k];
    state.StateNames[55] = "Texas";
    SetPlace(state, 1, 5, "Backyard", 902);
    SetPlace(state, 2, 6, "Cancun Beach", 1810);
    SetPlace(state, 3, 7, "Unlinked", 0);
    SetPlace(state, 901, 902, "Travis", 1360);
    SetPlace(state, 902, 903, "Texas", 0);  // a county named like a state
    SetPlace(state, 1351, 1360, "Texas", 1805);
    SetPlace(state, 1801, 1805, "United States", 0);
    SetPlace(state, 1802, 1810, "Mexico", 0);
    BuildStateIndex(state);
  }
  AppState state;
  test::ScriptedUi ui;
};

TEST_F(StatesTest, StateAbbrev) {
  struct Case {
    int slot;
    const char* code;
  };
  for (const Case& c : {Case{1, "TX"}, Case{901, "TX"}, Case{1351, "TX"}, Case{2, ".."},
                        Case{3, ".."}, Case{1801, ".."}, Case{0, ".."}, Case{4, ".."}}) {
    EXPECT_EQ(StateAbbrev(state, c.slot), c.code) << c.slot;
  }
}

TEST_F(StatesTest, RenamedStateLosesItsCode) {
  state.Places[1351].name = "Tejas";
  // Once no state place bears the name Texas, the rebuilt index has no place for 55.
  BuildStateIndex(state);
  EXPECT_EQ(StateAbbrev(state, 1), "..");
  EXPECT_EQ(state.StatePlaces[55], 0);
}

TEST_F(StatesTest, StateCodeOfPlaceGoesByNameOnly) {
  std::string code;
  // Takes a place number and matches by name alone: 903, the county named Texas, gets TX; 902,
  // Travis, gets .. and false; 999 is no place.
  EXPECT_TRUE(StateCodeOfPlace(state, 903, code));
  EXPECT_EQ(code, "TX");
  EXPECT_FALSE(StateCodeOfPlace(state, 902, code));
  EXPECT_EQ(code, "..");
  EXPECT_FALSE(StateCodeOfPlace(state, 999, code));
}

TEST_F(StatesTest, StatePlaceList) {
  // The list holds each slot whose chain reaches an indexed state, with that state's index; the
  // state counts for itself, but the parentless county Texas does not.
  EXPECT_EQ(BuildStatePlaceList(state),
            (std::vector<StatePlaceNodeType>{{1, 55}, {901, 55}, {1351, 55}}));
}

TEST(SplitBitIndex, BytesAndBits) {
  test::ScriptedUi ui;
  struct Case {
    int n, byte, bit;
  };
  // n counts from 1: byte (n - 1) / 8 + 1 and bit (n - 1) % 8, so 9 is byte 2, bit 0, and 64 is
  // byte 8, bit 7.
  for (const Case& c :
       {Case{1, 1, 0}, Case{8, 1, 7}, Case{9, 2, 0}, Case{16, 2, 7}, Case{64, 8, 7}}) {
    int bit = -1, byte = -1;
    EXPECT_TRUE(SplitBitIndex(ui, c.n, bit, byte));
    EXPECT_EQ(byte, c.byte) << c.n;
    EXPECT_EQ(bit, c.bit) << c.n;
  }
  // Outside 1 to 64 the call returns false, leaves byte as it was, and shows one message each
  // time.
  for (int n : {65, 0, -3}) {
    int bit = -1, byte = -1;
    EXPECT_FALSE(SplitBitIndex(ui, n, bit, byte)) << n;
    EXPECT_EQ(byte, -1);
  }
  EXPECT_EQ(ui.Texts("info").size(), 3u);
  EXPECT_EQ(ui.LastText(), "GetPos invalid state number");
}

class ProgramFolderTest : public ::testing::Test {
 protected:
  // The program folder holds the shared reference files; SET1 is the data set, where CHKLIST.QLO
  // and PRTPREF.QLO are looked for.
  void SetUp() override {
    std::filesystem::create_directories(dir / "SET1");
    state.ProgDir = dir.path();
    state.DataDir = dir / "SET1";
  }
  test::TempDir dir;
  test::ScriptedUi ui;
  AppState state;
};

TEST_F(ProgramFolderTest, StateNamesRoundTripAndCut) {
  StateNamesType names{};
  for (int k = 1; k <= kStateCount; ++k) names[k] = "Name " + std::to_string(k);
  names[7] = "A Name Far Longer Than Seventeen";
  ASSERT_TRUE(SaveStateNames(dir.path(), names, nullptr));
  std::string written = ReadBytes(dir / "STATES.QLO");
  ASSERT_TRUE(LoadStateNames(state, ui));
  EXPECT_EQ(state.StateNames[1], "Name 1");
  EXPECT_EQ(state.StateNames[7], "A Name Far Longer");
  EXPECT_EQ(state.StateNames[64], "Name 64");
  // Resaving the loaded names gives the first file back, so the first save already cut name 7 to
  // the 17 characters that loading keeps; lines end in CR LF.
  ASSERT_TRUE(SaveStateNames(dir.path(), state.StateNames, nullptr));
  EXPECT_EQ(ReadBytes(dir / "STATES.QLO"), written);
  EXPECT_EQ(written.substr(0, 8), "Name 1\r\n");
  EXPECT_TRUE(ui.shown.empty());
}

// A line too many cannot be placed: wherever it is, every name after it
// would go to the wrong state or nation, so the file is refused by name.
// Blank lines at the end are no lines. A file out of reach is reported as
// unreadable, with the reason, not as missing.
TEST_F(ProgramFolderTest, LongAndUnreadableReferenceFiles) {
  struct Case {
    const char* file;
    int entries;
    bool (*load)(AppState&, UiServices&);
    const char* refusal;
  } cases[] = {
      {"STATES.QLO", 64, LoadStateNames,
       "lines where its 64 state and province names belong, so the names cannot be matched to "
       "their states."},
      {"WMARRAY.QLO", 320, LoadRangeNations,
       "lines where its 320 nation codes belong, so the codes cannot be matched to their "
       "nations."},
  };
  // Each file is tried with a heading line before its names and with two extra lines after them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string names;
    for (int k = 1; k <= c.entries; ++k) names += "N" + std::to_string(k % 10) + "\r\n";
    for (const std::string& extra : {"Heading line\r\n" + names, names + "N1\r\nN2\r\n"}) {
      WriteBytes(dir / c.file, extra);
      state.StateNames[1] = "Kept";
      state.RangeNationCodes[1] = "KK";
      ui.shown.clear();
      EXPECT_FALSE(c.load(state, ui));
      ASSERT_EQ(ui.shown.size(), 1u);
      // The heading variant is 14 bytes longer than the names, the size of Heading line plus CR
      // LF; that tells its one extra line apart from the two of the N1, N2 tail.
      const int lines = c.entries + (extra.size() == names.size() + 14 ? 1 : 2);
      EXPECT_EQ(ui.LastText().rfind(std::string(c.file) + " holds " + std::to_string(lines) + " " +
                                        c.refusal + "\n\r" + (dir / c.file).string(),
                                    0),
                0u)
          << ui.LastText();
      EXPECT_EQ(state.StateNames[1], "Kept");
      EXPECT_EQ(state.RangeNationCodes[1], "KK");
      EXPECT_EQ(ReadBytes(dir / c.file), extra);
    }
    // An empty trailing line and a line of blanks do not count, so this file loads with no
    // message.
    WriteBytes(dir / c.file, names + "\r\n  \r\n");
    ui.shown.clear();
    EXPECT_TRUE(c.load(state, ui));
    EXPECT_TRUE(ui.shown.empty()) << ui.LastText();
  }
  // Entries cycle N1 to N9 then N0, so entry 64 is N4 and entry 320 is N0: each line reached its
  // own index.
  EXPECT_EQ(state.StateNames[64], "N4");
  EXPECT_EQ(state.RangeNationCodes[320], "N0");

  // A program folder path that runs through a file: nothing in it can be read.
  WriteBytes(dir / "NOTAFOLDER", "x");
  // Any path under a regular file fails with the system's Not a directory reason, which both
  // loaders' messages carry.
  state.ProgDir = dir / "NOTAFOLDER";
  EXPECT_FALSE(LoadStateNames(state, ui));
  EXPECT_EQ(ui.LastText().rfind("Failed reading STATES.QLO\n\rCannot read ", 0), 0u);
  EXPECT_NE(ui.LastText().find("Not a directory"), std::string::npos);
  EXPECT_FALSE(LoadRangeNations(state, ui));
  EXPECT_NE(ui.LastText().find("Failed reading WMARRAY.QLO"), std::string::npos);
  EXPECT_NE(ui.LastText().find("Not a directory"), std::string::npos);

  // A folder in place of the file.
  state.ProgDir = dir.path();
  std::filesystem::remove(dir / "STATES.QLO");
  std::filesystem::create_directory(dir / "STATES.QLO");
  EXPECT_FALSE(LoadStateNames(state, ui));
  EXPECT_NE(ui.LastText().find("it is a folder, not a file"), std::string::npos);
}

// A folder or a named pipe in place of each reference file: the loader
// reports it and fails, never reads it as empty, never waits on the pipe (the
// alarm ends the test program should one block).
TEST_F(ProgramFolderTest, FolderOrPipeInPlaceOfAReferenceFile) {
  struct Loader {
    const char* file;
    bool in_data_set;
    bool (*load)(AppState&, UiServices&);
  } loaders[] = {
      {"STATES.QLO", false, LoadStateNames}, {"WMARRAY.QLO", false, LoadRangeNations},
      {"ISONAT.DAT", false, LoadIsoNations}, {"CHKLIST.QLO", true, LoadChecklists},
      {"PRTPREF.QLO", true, LoadPrintPrefs},
  };
  ::alarm(60);
  // Each loader meets a folder, then a named pipe, at its file's path in the program folder or
  // SET1, and must fail with a message.
  for (const Loader& loader : loaders) {
    for (const bool pipe : {false, true}) {
      SCOPED_TRACE(std::string(loader.file) + (pipe ? " pipe" : " folder"));
      const std::filesystem::path path =
          (loader.in_data_set ? dir / "SET1" : dir.path()) / loader.file;
      if (pipe) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else {
        std::filesystem::create_directory(path);
      }
      ui.shown.clear();
      EXPECT_FALSE(loader.load(state, ui));
      EXPECT_FALSE(ui.shown.empty());
      std::filesystem::remove(path);
    }
  }
  ::alarm(0);
}

TEST_F(ProgramFolderTest, ShortAndMissingStatesFile) {
  EXPECT_FALSE(LoadStateNames(state, ui));
  EXPECT_EQ(ui.LastText(), "Missing Required File STATES.QLO");
  WriteBytes(dir / "STATES.QLO", "Alabama\nAlaska\n");
  // Two lines with bare LF endings still load; StateNames[3] stays empty, and a message says only
  // 2 of the 64 were found.
  EXPECT_TRUE(LoadStateNames(state, ui));
  EXPECT_EQ(state.StateNames[2], "Alaska");
  EXPECT_EQ(state.StateNames[3], "");
  EXPECT_NE(ui.LastText().find("only 2 of the 64"), std::string::npos);
}

NationRecType Nation(const std::string& code, const std::string& name) {
  NationRecType nation;
  nation.code = code;
  nation.name = name;
  return nation;
}

TEST_F(ProgramFolderTest, NationTableRoundTripAndCorrections) {
  std::vector<NationRecType> nations(kNationRecords, Nation("..", ""));
  nations[0] = Nation("US", "United States");
  nations[1] = Nation("LA", "Lao People's Rep.");
  nations[2] = Nation("KH", "Kampuchea");
  ASSERT_TRUE(SaveIsoNations(dir.path(), nations, nullptr));
  std::string bytes = ReadBytes(dir / "ISONAT.DAT");
  ASSERT_EQ(bytes.size(), kNationRecords * kNationRecSize);
  // Each record starts with the code as a length-prefixed string, then the name the same way:
  // length 2 for US, then 13 for United States.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x02US\x0dUn", 6));

  // The file is found in the program folder, and two old names are replaced on loading.
  ASSERT_TRUE(LoadIsoNations(state, ui));
  ASSERT_EQ(state.NationTable.size(), static_cast<size_t>(kNationRecords));
  EXPECT_EQ(state.NationTable[0].name, "United States");
  EXPECT_EQ(state.NationTable[1].name, "Laos");
  EXPECT_EQ(state.NationTable[2].name, "Cambodia (Kampuch)");
  // Unchanged records are written back byte for byte.
  ASSERT_TRUE(SaveIsoNations(dir / "SET1", state.NationTable, nullptr));
  std::string again = ReadBytes(dir / "SET1" / "ISONAT.DAT");
  // Records 1 and 2 are left out of the comparison because their names changed on loading.
  EXPECT_EQ(again.substr(0, kNationRecSize), bytes.substr(0, kNationRecSize));
  EXPECT_EQ(again.substr(3 * kNationRecSize), bytes.substr(3 * kNationRecSize));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ProgramFolderTest, NationTableFromTheDataSetAndShort) {
  // With no ISONAT.DAT in either folder the load fails; a one-record file in SET1 then loads as a
  // table of one, with a warning.
  EXPECT_FALSE(LoadIsoNations(state, ui));
  EXPECT_NE(ui.LastText().find("Failed reading ISONAT.DAT 1 - terminating."), std::string::npos);
  ASSERT_TRUE(SaveIsoNations(dir / "SET1", {Nation("US", "United States")}, nullptr));
  EXPECT_TRUE(LoadIsoNations(state, ui));
  EXPECT_EQ(state.NationTable.size(), 1u);
  EXPECT_NE(ui.LastText().find("only 1 of its 253"), std::string::npos);
}

TEST_F(ProgramFolderTest, RangeNationsRoundTrip) {
  RangeNationCodesType codes{};
  for (int n = 1; n <= kRangeNationCodes; ++n) codes[n] = n % 2 ? "US" : "CA";
  ASSERT_TRUE(SaveRangeNations(dir.path(), codes, nullptr));
  std::string bytes = ReadBytes(dir / "WMARRAY.QLO");
  ASSERT_TRUE(LoadRangeNations(state, ui));
  EXPECT_EQ(state.RangeNationCodes, codes);
  ASSERT_TRUE(SaveRangeNations(dir.path(), state.RangeNationCodes, nullptr));
  EXPECT_EQ(ReadBytes(dir / "WMARRAY.QLO"), bytes);

  WriteBytes(dir / "WMARRAY.QLO", "USA and more\r\nMX\r\n");
  // Codes are cut to two characters, so USA and more gives US; entries past the short file are
  // cleared, so [3] is empty though it held US.
  ASSERT_TRUE(LoadRangeNations(state, ui));
  EXPECT_EQ(state.RangeNationCodes[1], "US");
  EXPECT_EQ(state.RangeNationCodes[3], "");
  std::filesystem::remove(dir / "WMARRAY.QLO");
  EXPECT_FALSE(LoadRangeNations(state, ui));
  EXPECT_EQ(ui.LastText(), "File WMARRAY.QLO missing. Terminating.");
}

TEST_F(ProgramFolderTest, MissingChecklistFileIsCreatedEmpty) {
  ASSERT_TRUE(LoadChecklists(state, ui));
  // A missing file is created as 60 zero bytes, which is 15 empty slots of 4 bytes, and the load
  // succeeds with no message.
  EXPECT_EQ(ReadBytes(dir / "SET1" / "CHKLIST.QLO"), std::string(60, '\0'));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ProgramFolderTest, ChecklistSlotsRoundTrip) {
  state.CheckSlots[1] = {1805, 1 << 1};
  state.CheckSlots[2] = {1360, 1 << 2};
  state.CheckSlots[15] = {-2, static_cast<int16_t>(1u << 15)};
  ASSERT_TRUE(SaveChecklists(state, ui));
  std::string bytes = ReadBytes(dir / "SET1" / "CHKLIST.QLO");
  // Each slot is a little-endian i16 place number followed by a u16 bit word at 4 * (slot - 1):
  // 1805 with bit 1 gives 0D 07 02 00, and slot 15 at offset 56 holds -2 and bit 15.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x0d\x07\x02\x00", 4));
  EXPECT_EQ(bytes.substr(56, 4), std::string("\xfe\xff\x00\x80", 4));
  CheckSlotsType saved = state.CheckSlots;
  ASSERT_TRUE(LoadChecklists(state, ui));
  EXPECT_EQ(state.CheckSlots, saved);
  ASSERT_TRUE(SaveChecklists(state, ui));
  EXPECT_EQ(ReadBytes(dir / "SET1" / "CHKLIST.QLO"), bytes);
}

TEST_F(ProgramFolderTest, ChecklistFilesOfOtherLengths) {
  struct Case {
    size_t records;
    const char* message;
  };
  for (const Case& c : {Case{14, "Failure reading checklist file 15"},
                        Case{20, "Failure reading checklist file 21"}}) {
    // Record i holds place i + 1 and bit i % 15 + 1, so the first 15 records carry bits 1 to 15,
    // one each, and none is damaged.
    std::string bytes(c.records * 4, '\0');
    for (size_t i = 0; i < c.records; ++i) {
      bytes[i * 4] = static_cast<char>(i + 1);
      PutU16(reinterpret_cast<uint8_t*>(bytes.data()) + i * 4 + 2,
             static_cast<uint16_t>(1u << (i % 15 + 1)));
    }
    WriteBytes(dir / "SET1" / "CHKLIST.QLO", bytes);
    test::ScriptedUi case_ui;
    // Both lengths still load: slots 1 to 14 fill, and slot 15 fills only when a fifteenth record
    // exists.
    ASSERT_TRUE(LoadChecklists(state, case_ui));
    EXPECT_EQ(case_ui.LastText(), c.message);
    EXPECT_EQ(state.CheckSlots[14].place_number, 14);
    EXPECT_EQ(state.CheckSlots[15].place_number, c.records >= 15 ? 15 : 0);
  }
}

// A used slot whose bit word is not one checklist bit of its own would make
// Invoke and Mark write the report mark (bit 0) or another checklist's bit:
// it is left out at loading, with a message naming the file and the slot,
// and the slots after it move up. Empty slots stay where they are.
TEST_F(ProgramFolderTest, DamagedChecklistSlotsAreRefusedAtLoading) {
  struct Case {
    const char* name;
    uint16_t word;
    const char* damage;
  };
  // 0x0005 is reported for bit 0 though it has two bits, so that check comes before the bit count;
  // 0x0018 holds slot 3's bit 3 but is reported as more than one bit.
  const Case cases[] = {
      {"no bit", 0x0000, "its bit word 0x0000 sets no checklist bit"},
      {"the report mark", 0x0001, "its bit word 0x0001 sets bit 0, the report mark"},
      {"the report mark and more", 0x0005, "its bit word 0x0005 sets bit 0, the report mark"},
      {"two bits", 0x0018, "its bit word 0x0018 sets more than one bit"},
      {"the first slot's bit", 0x0002, "its bit word 0x0002 is another checklist's bit"},
  };
  SetPlace(state, 1805, 1805, "Mexico", 0);
  SetPlace(state, 1360, 1360, "Texas", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(60, '\0');
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    const std::pair<int16_t, uint16_t> slots[] = {
        {1805, 0x0002}, {1360, c.word}, {2255, 0x0008}, {0, 0}, {1400, 0x0400}};
    for (size_t k = 0; k < std::size(slots); ++k) {
      PutI16(out + k * 4, slots[k].first);
      PutU16(out + k * 4 + 2, slots[k].second);
    }
    WriteBytes(dir / "SET1" / "CHKLIST.QLO", bytes);
    test::ScriptedUi case_ui;
    ASSERT_TRUE(LoadChecklists(state, case_ui));
    // Dropping slot 2 moves each later entry up one: 2255 to slot 2, the empty slot to 3, and 1400
    // to 4, which leaves slot 15 empty.
    CheckSlotsType expected{};
    expected[1] = {1805, 0x0002};
    expected[2] = {2255, 0x0008};
    expected[3] = {0, 0};
    expected[4] = {1400, 0x0400};
    EXPECT_EQ(state.CheckSlots, expected);
    ASSERT_EQ(case_ui.shown.size(), 1u);
    // One message gives the file path, each refused slot with its place name and reason, and how
    // to add them back.
    EXPECT_EQ(case_ui.shown[0].text,
              (dir / "SET1" / "CHKLIST.QLO").string() +
                  " is damaged; these checklists are left out of the checklist menu:\n\rslot 2, "
                  "Texas: " +
                  c.damage + "\n\rAdd them again in the Checklists window to use them.");
    // The file itself is left as it was until the menu is next changed.
    EXPECT_EQ(ReadBytes(dir / "SET1" / "CHKLIST.QLO"), bytes);
  }
  // A place the table does not hold is named by its number.
  std::string bytes(60, '\0');
  // Place 77 with a zero word is refused like the rest, leaving every slot empty.
  PutI16(reinterpret_cast<uint8_t*>(bytes.data()), 77);
  WriteBytes(dir / "SET1" / "CHKLIST.QLO", bytes);
  test::ScriptedUi unknown_ui;
  ASSERT_TRUE(LoadChecklists(state, unknown_ui));
  EXPECT_EQ(state.CheckSlots, CheckSlotsType{});
  EXPECT_NE(unknown_ui.LastText().find("slot 1, place 77: its bit word 0x0000"), std::string::npos);
}

TEST_F(ProgramFolderTest, FailedChecklistSaveKeepsTheOldFile) {
  state.CheckSlots[1] = {1805, 1};
  // After a first save, BlockWriting makes the rewrite fail; the message names the failed open and
  // the old bytes stay.
  ASSERT_TRUE(SaveChecklists(state, ui));
  std::string before = ReadBytes(dir / "SET1" / "CHKLIST.QLO");
  state.CheckSlots[1] = {0, 0};
  test::BlockWriting(dir / "SET1" / "CHKLIST.QLO");
  EXPECT_FALSE(SaveChecklists(state, ui));
  EXPECT_NE(ui.LastText().find("Failed re-write open CHKLIST.QLO"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "SET1" / "CHKLIST.QLO"), before);
}

}  // namespace
}  // namespace quillo
