/*
 * Checks how band code lines are parsed and how the band code files are found, read, written and
 * swapped for a data set. The grammar tests pass single lines or short lists of lines to
 * ParseBandCodes, ParseBandSelCodes and their world counterparts. They then read the "BAD"
 * messages that a ScriptedUi records under "info". The fixture tests point ProgDir at a temp
 * folder and DataDir at its SET subfolder and write files there. They check which folder wins,
 * what is said for missing or unreadable files, and that save-load-save keeps the bytes.
 * LoadDataSetBandCodes is run with different master lists and with ChecklistServices whose
 * BuildBandCodeFiles is unset or counted.
 */
#include "core/files/band_code_files.h"

#include <gtest/gtest.h>

#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

using test::WriteBytes;

// Every case is parsed alone. A node needs four lowercase letters, then a blank, then a name of at
// least three characters after trimming; the name is cut at 36 characters. Capitals, a digit or a
// non-blank fifth character make the line bad. Lines that are too short, blank or start with "*"
// give no node and no message. A " * " after the name starts a remark that is dropped, but a name
// that itself begins with "*" is kept.
TEST(BandCodeGrammar, CodeLines) {
  struct Case {
    std::string line;
    // An empty code means no node is expected; bad means the line must be reported once as "BAD "
    // plus the line.
    std::string code, name;  // empty code: no node
    bool bad;
  };
  const Case cases[] = {
      {"amro American Robin", "amro", "American Robin", false},
      {"   amro  American Robin   ", "amro", "American Robin", false},
      {"AMRO American Robin", "", "", true},
      {"am1o American Robin", "", "", true},
      {"amroxAmerican Robin", "", "", true},
      {"amro American Robin * a remark", "amro", "American Robin", false},
      {"amro *Robin", "amro", "*Robin", false},
      {"amro", "", "", false},
      {"amro ", "", "", false},
      {"amro Ro", "", "", false},
      {"amro Rob", "amro", "Rob", false},
      {"* a comment", "", "", false},
      {"", "", "", false},
      {" ", "", "", false},
      {"abc", "", "", false},
      {"xxxx An English name far longer than thirty-six chars", "xxxx",
       "An English name far longer than thir", false},
  };
  for (const Case& c : cases) {
    // A fresh ui for each case, so the info texts compared below belong to this line alone.
    test::ScriptedUi ui;
    std::vector<BandCodeNodeType> list = ParseBandCodes({c.line}, &ui);
    if (c.code.empty()) {
      EXPECT_TRUE(list.empty()) << c.line;
    } else {
      ASSERT_EQ(list.size(), 1u) << c.line;
      EXPECT_EQ(list[0].code, c.code);
      EXPECT_EQ(list[0].name, c.name) << c.line;
    }
    EXPECT_EQ(ui.Texts("info"),
              c.bad ? std::vector<std::string>{"BAD " + c.line} : std::vector<std::string>{})
        << c.line;
  }
}

// Both North American parsers report a bad line by its first 45 characters. The 45- and
// 44-character cases show that lines no longer than 45 are shown whole.
TEST(BandCodeGrammar, ABadLineIsShownCutAtItsFortyFifthCharacter) {
  const std::string long_bad = "AMRO American Robin, with a remark that runs far past the end";
  struct Case {
    std::string line;
    std::string shown;
  };
  const Case cases[] = {
      {long_bad, "BAD " + long_bad.substr(0, 45)},
      {long_bad.substr(0, 45), "BAD " + long_bad.substr(0, 45)},
      {long_bad.substr(0, 44), "BAD " + long_bad.substr(0, 44)},
  };
  for (const Case& c : cases) {
    test::ScriptedUi codes_ui;
    ParseBandCodes({c.line}, &codes_ui);
    EXPECT_EQ(codes_ui.Texts("info"), std::vector<std::string>{c.shown}) << c.line.size();
    test::ScriptedUi shared_ui;
    // ParseBandSelCodes takes the ui by reference, while ParseBandCodes takes a pointer.
    ParseBandSelCodes({c.line}, shared_ui);
    EXPECT_EQ(shared_ui.Texts("info"), std::vector<std::string>{c.shown}) << c.line.size();
  }
}

TEST(BandCodeGrammar, WorldCodesSkipTheirHeadingAndBadLinesSilently) {
  // The world parser takes no ui. It drops the heading line and the blank one. "emu emu" has no
  // four-letter code and is left out without a message, and the lowercase name is kept as written.
  std::vector<BandCodeNodeType> list =
      ParseWorldBandCodes({"World Band Code File - notice", " ", "emu emu", "amro american robin"});
  EXPECT_EQ(list, (std::vector<BandCodeNodeType>{{"amro", "american robin"}}));
}

TEST(BandCodeGrammar, SelectionGroups) {
  test::ScriptedUi ui;
  // A code line opens a group, and the next lines without a code give its second and third names,
  // trimmed. A "-" ends a group early, and a leading "- heading" is skipped. After three names,
  // the next code line starts a new group. The bad line is reported and skipped, and the last
  // group is closed by the end of the input.
  std::vector<BandSelNodeType> list = ParseBandSelCodes(
      {"- heading", "abcd First Name", "  Second Name  ", "-", "BADD Bad Line", "xyzw One", "Two",
       "Three is a name longer than twenty-eight", "qrst Last", "Only"},
      ui);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (BandSelNodeType{"abcd", "First Name", "Second Name", ""}));
  // The third name is cut to its first 28 characters, trailing blank included.
  EXPECT_EQ(list[1], (BandSelNodeType{"xyzw", "One", "Two", "Three is a name longer than "}));
  EXPECT_EQ(list[2], (BandSelNodeType{"qrst", "Last", "Only", ""}));
  EXPECT_EQ(ui.Texts("info"), std::vector<std::string>{"BAD BADD Bad Line"});
}

TEST(BandCodeGrammar, WorldSelectionGroupsAndTheirCounts) {
  // Two heading lines and a blank are skipped. The first node of each group holds the code and the
  // number of names in the group; the nodes after it hold an empty code and 0.
  std::vector<WorldSelNodeType> list = ParseWorldSelCodes(
      {"World Exception Band Code File", "notice", " ", "bbbb black bird", "     blue bird",
       "     brown bird", "-", "cccc crow one", "     crow two"});
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], (WorldSelNodeType{"bbbb", 3, "black bird"}));
  EXPECT_EQ(list[1], (WorldSelNodeType{"", 0, "blue bird"}));
  EXPECT_EQ(list[2], (WorldSelNodeType{"", 0, "brown bird"}));
  // The last group has no closing "-" line and still gets its count.
  EXPECT_EQ(list[3], (WorldSelNodeType{"cccc", 2, "crow one"}));
  // The index has one slot per letter a to z, holding the position of the first node whose code
  // starts with that letter, or -1. Here 'c' is at 3 because the bbbb group fills nodes 0 to 2.
  WorldSelIndexType index = BuildWorldSelIndex(list);
  EXPECT_EQ(index['b' - 'a'], 0);
  EXPECT_EQ(index['c' - 'a'], 3);
  EXPECT_EQ(index['a' - 'a'], -1);
}

TEST(BandCodeGrammar, FullAlphabetIndexesEveryLetterOnce) {
  std::vector<std::string> lines = {"t", "n", " "};
  // Each letter gives a two-node group, so letter k's group starts at node 2k.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    std::string code(4, letter);
    lines.push_back(code + " " + letter + " one");
    lines.push_back(std::string("     ") + letter + " two");
    lines.push_back("-");
  }
  // The aaab group comes after all 26 groups, so the index slot for 'a' must still point to node
  // 0.
  lines.push_back("aaab late a");  // a letter seen before keeps its first entry
  lines.push_back("     late a two");
  std::vector<WorldSelNodeType> list = ParseWorldSelCodes(lines);
  WorldSelIndexType index = BuildWorldSelIndex(list);
  for (int k = 0; k < 26; ++k) EXPECT_EQ(index[k], 2 * k) << k;
}

// The program folder is the temp root and the data set folder is SET inside it. The loaders below
// look in both.
class BandCodeFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "SET");
    state.ProgDir = dir.path();
    state.DataDir = dir / "SET";
  }
  test::TempDir dir;
  test::ScriptedUi ui;
  AppState state;
};

TEST_F(BandCodeFilesTest, NorthAmericanFilesAndTheirPlaces) {
  // With both folders empty, each loader returns an empty list and reports the file as missing
  // under the program folder's upper-case name.
  EXPECT_TRUE(LoadBandCodes(state, ui).empty());
  EXPECT_EQ(ui.LastText(), "Band Code file " + (dir / "BANDCODE.QLO").string() + " missing...");
  EXPECT_TRUE(LoadBandSelCodes(state, ui).empty());
  EXPECT_EQ(ui.LastText(),
            "Bandcode selection file " + (dir / "BANDSEL.QLO").string() + " missing...");

  test::ScriptedUi quiet;
  // A lower-case file in the data set folder is found without a message; once the program folder
  // has its own file, that file is read instead (two nodes, not one).
  WriteBytes(dir / "SET" / "bandcode.qlo", "amro American Robin\r\n");
  EXPECT_EQ(LoadBandCodes(state, quiet).size(), 1u);  // from the data set, no message
  WriteBytes(dir / "BANDCODE.QLO", "wodu Wood Duck\r\nbaea Bald Eagle\r\n");
  EXPECT_EQ(LoadBandCodes(state, quiet).size(), 2u);  // the program folder first
  EXPECT_TRUE(quiet.shown.empty());
}

TEST_F(BandCodeFilesTest, FilesThatCannotBeReadAreNotCalledMissing) {
  // A link to itself exists but cannot be opened. The loaders report that it cannot be read, with
  // the open error, and do not fall back to the data set's copy.
  for (const char* name : {"BANDCODE.QLO", "BANDSEL.QLO"})
    std::filesystem::create_symlink(name, dir / name);  // a link to itself
  // The data set's copy is not taken in place of an unreadable one.
  WriteBytes(dir / "SET" / "BANDCODE.QLO", "amro American Robin\r\n");
  EXPECT_TRUE(LoadBandCodes(state, ui).empty());
  EXPECT_TRUE(LoadBandSelCodes(state, ui).empty());
  ASSERT_EQ(ui.shown.size(), 2u);
  // rfind(prefix, 0) == 0 holds only when the message starts with the prefix; the system's reason
  // follows "Cannot open".
  EXPECT_EQ(ui.shown[0].text.rfind("Band Code file " + (dir / "BANDCODE.QLO").string() +
                                       " cannot be read.\n\rCannot open",
                                   0),
            0u)
      << ui.shown[0].text;
  EXPECT_EQ(ui.shown[1].text.rfind("Bandcode selection file " + (dir / "BANDSEL.QLO").string() +
                                       " cannot be read.\n\rCannot open",
                                   0),
            0u)
      << ui.shown[1].text;
  for (const auto& shown : ui.shown) EXPECT_EQ(shown.text.find("missing"), std::string::npos);
}

// Save, load and save again must give the same bytes. The expected selection file shows CRLF line
// ends and a "-" after the abcd group, whose third name is empty, but none after the last group.
TEST_F(BandCodeFilesTest, NorthAmericanFilesRoundTrip) {
  std::vector<BandCodeNodeType> codes = {{"amro", "American Robin"}, {"wodu", "Wood Duck"}};
  std::vector<BandSelNodeType> shared = {{"abcd", "First", "Second", ""},
                                         {"wxyz", "One", "Two", "Three"}};
  // No error string is asked for; the files go to the program folder, which the loaders search
  // first.
  ASSERT_TRUE(SaveBandCodes(dir.path(), codes, nullptr));
  ASSERT_TRUE(SaveBandSelCodes(dir.path(), shared, nullptr));
  std::string code_bytes = test::ReadBytes(dir / "BANDCODE.QLO");
  std::string shared_bytes = test::ReadBytes(dir / "BANDSEL.QLO");
  EXPECT_EQ(shared_bytes, "abcd First\r\nSecond\r\n-\r\nwxyz One\r\nTwo\r\nThree\r\n");
  EXPECT_EQ(LoadBandCodes(state, ui), codes);
  EXPECT_EQ(LoadBandSelCodes(state, ui), shared);
  ASSERT_TRUE(SaveBandCodes(dir.path(), LoadBandCodes(state, ui), nullptr));
  ASSERT_TRUE(SaveBandSelCodes(dir.path(), LoadBandSelCodes(state, ui), nullptr));
  EXPECT_EQ(test::ReadBytes(dir / "BANDCODE.QLO"), code_bytes);
  EXPECT_EQ(test::ReadBytes(dir / "BANDSEL.QLO"), shared_bytes);
  EXPECT_TRUE(ui.shown.empty());
}

// Unlike the North American files, missing world files give empty lists, leave both loaded flags
// false and show no message.
TEST_F(BandCodeFilesTest, MissingWorldFilesAreQuiet) {
  EXPECT_TRUE(LoadWorldBandCodes(state, ui).empty());
  EXPECT_TRUE(LoadWorldSelCodes(state, ui).empty());
  EXPECT_FALSE(state.WorldCodesLoaded);
  EXPECT_FALSE(state.WorldSelLoaded);
  EXPECT_TRUE(ui.shown.empty());
}

// LoadDataSetBandCodes replaces both North American lists on every call. With only Emu in the
// master, the old lists are cleared and nothing is read. Once Wood Duck is appended, the program
// folder's files fill them.
TEST_F(BandCodeFilesTest, NorthAmericanListsAreLoadedOnlyForANorthAmericanMaster) {
  WriteBytes(dir / "BANDCODE.QLO", "wodu Wood Duck\r\n");
  WriteBytes(dir / "BANDSEL.QLO", "abcd First\r\nSecond\r\n-\r\n");
  const std::vector<BandCodeNodeType> before = {{"amro", "American Robin"}};
  const std::vector<BandSelNodeType> before_shared = {{"wxyz", "One", "Two", ""}};
  state.BandCodeList = before;
  state.BandSelList = before_shared;
  // No Wood Duck or Bald Eagle: the lists of the data set before are gone
  // (a switch must not look codes up in another data set's lists).
  state.WorldList.Append(test::Species(10, "Emu", false), 2);
  LoadDataSetBandCodes(state, ui, ChecklistServices{});
  EXPECT_TRUE(state.BandCodeList.empty());
  EXPECT_TRUE(state.BandSelList.empty());

  state.WorldList.Append(test::Species(20, "Wood Duck"), 3);
  LoadDataSetBandCodes(state, ui, ChecklistServices{});
  EXPECT_EQ(state.BandCodeList, (std::vector<BandCodeNodeType>{{"wodu", "Wood Duck"}}));
  EXPECT_EQ(state.BandSelList, (std::vector<BandSelNodeType>{{"abcd", "First", "Second", ""}}));
}

// With no builder set and no world files, the world lists stay empty.
TEST_F(BandCodeFilesTest, OpeningWithoutABuilderLeavesTheWorldListsEmpty) {
  ChecklistServices none;
  LoadDataSetBandCodes(state, ui, none);
  EXPECT_TRUE(state.WorldCodeList.empty());

  int builds = 0;
  ChecklistServices counting;
  // This builder only counts its calls and writes nothing, so any list it leads to must come from
  // files written by the test.
  counting.BuildBandCodeFiles = [&](AppState&, UiServices&) {
    ++builds;
    return true;
  };
  LoadDataSetBandCodes(state, ui, counting);
  // The builder runs when the world files are missing.
  EXPECT_EQ(builds, 1);
  // WLDCODE.QLO skips one heading line and a blank, and WORLDSEL.QLO skips two heading lines and a
  // blank, as in the parse tests above.
  WriteBytes(dir / "SET" / "WLDCODE.QLO", "t\r\n \r\namro american robin\r\n");
  WriteBytes(dir / "SET" / "WORLDSEL.QLO", "t\r\nn\r\n \r\naaaa a\r\n     b\r\n");
  LoadDataSetBandCodes(state, ui, counting);
  // With both world files present, the builder is not called again; the files give one code node
  // and a two-node group.
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(state.WorldCodeList.size(), 1u);
  EXPECT_EQ(state.WorldSelList.size(), 2u);
  EXPECT_TRUE(state.WorldCodesLoaded && state.WorldSelLoaded);
}

}  // namespace
}  // namespace quillo
