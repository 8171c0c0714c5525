/*
 * Tests the settings layer: a profile-style text reader and writer, the options load and save that
 * map the [Options] section of QUILLO.INI onto AppState::Options, and the print-preference file
 * that holds one fixed-size record per data set directory. The options tests point ProgDir at a
 * temporary directory and call LoadOptions before SaveOptions. The print tests point DataDir at
 * subdirectory A or B. A ScriptedUi records every message shown and supplies scripted answers, so
 * each test checks both the bytes on disk and what the user was told.
 */
#include <gtest/gtest.h>

#include "core/files/options.h"
#include "core/files/print_prefs.h"
#include "core/io/ini_file.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// The section header still matches "Options" despite its spaces and different case. "Junk=12abc"
// and "Big=99999999999" are refused whole and give the default rather than a partial or cut
// number. "Empty=" is an empty string to ReadString but the default to ReadInteger. ReadBool gives
// true for a parsed nonzero value such as -7 and the default for one that does not parse.
TEST(IniFile, ReadsByTheProfileRules) {
  IniFile ini(
      "; a comment\r\n"
      "[other]\r\n"
      "Key=elsewhere\r\n"
      "[ OPTIONS ]\r\n"
      "  mainx  =  120  \r\n"
      "Name=\"Times New Roman\"\r\n"
      "Empty=\r\n"
      "Hex=$1F\r\n"
      "Hex2=0x10\r\n"
      "Junk=12abc\r\n"
      "Big=99999999999\r\n"
      "Neg=-7\r\n"
      "NoEquals\r\n"
      "mainx=999\r\n");
  EXPECT_EQ(ini.ReadInteger("Options", "MainX", 50), 120);  // the first of two wins
  EXPECT_EQ(ini.ReadString("options", "NAME", ""), "Times New Roman");
  EXPECT_EQ(ini.ReadString("Options", "Empty", "default"), "");
  EXPECT_EQ(ini.ReadInteger("Options", "Empty", 4), 4);
  EXPECT_EQ(ini.ReadInteger("Options", "Hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("Options", "Hex2", 0), 16);
  EXPECT_EQ(ini.ReadInteger("Options", "Junk", 3), 3);
  EXPECT_EQ(ini.ReadInteger("Options", "Big", 3), 3);
  EXPECT_EQ(ini.ReadInteger("Options", "Neg", 3), -7);
  EXPECT_EQ(ini.ReadString("Options", "Key", "none"), "none");  // other sections stay apart
  EXPECT_EQ(ini.ReadString("Missing", "Key", "none"), "none");
  EXPECT_TRUE(ini.ReadBool("Options", "Neg", false));
  EXPECT_FALSE(ini.ReadBool("Options", "Junk", false));
}

// An existing key is found without regard to case, and its line is replaced in the caller's
// spelling, so "mainx=5" becomes "MainX=60". A new key goes after the section's last non-blank
// line, here after "; note" and before the blank line. A new section is appended at the end.
TEST(IniFile, WritesChangeOnlyTheirOwnLine) {
  IniFile ini("[Other]\r\nA=1\r\n\r\n[Options]\r\nmainx=5\r\n; note\r\n\r\n[Last]\r\nZ=2\r\n");
  ini.WriteInteger("OPTIONS", "MainX", 60);
  ini.WriteString("Options", "ListFontName", "Arial");
  ini.WriteBool("Fresh", "On", true);
  EXPECT_EQ(ini.Text(),
            "[Other]\r\nA=1\r\n\r\n[Options]\r\nMainX=60\r\n; note\r\nListFontName=Arial\r\n\r\n"
            "[Last]\r\nZ=2\r\n[Fresh]\r\nOn=1\r\n");
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { state.ProgDir = dir.path(); }
  test::TempDir dir;
  test::ScriptedUi ui;
  AppState state;
};

// An absent file gives the defaults with no message. ProperExit is cleared first so the saved text
// shows ProperExit=0. The save writes every key in one fixed order, with booleans as 0 or 1.
TEST_F(OptionsTest, MissingFileGivesTheDefaultsAndIsCreatedByTheFirstWrite) {
  LoadOptions(state, ui);
  EXPECT_EQ(state.Options, OptionsRecType{});
  EXPECT_TRUE(state.Options.ShowHints);
  EXPECT_TRUE(state.Options.UseBoldInMaster);
  EXPECT_EQ(state.Options.MasterGridFontName, "Arial");
  EXPECT_EQ(state.Options.PlaceSelectPage, 0);
  EXPECT_EQ(state.Options.EndemicsCharacter, 0);
  state.Options.ProperExit = false;
  ASSERT_TRUE(SaveOptions(state, ui));
  EXPECT_EQ(ReadBytes(dir / "QUILLO.INI"),
            "[Options]\r\nJournalToBottom=0\r\nUseItalics=0\r\nPlaceSelectPref=1\r\nMainX=50\r\n"
            "MainY=50\r\nMainDisplaySci=0\r\nMasterGridFontName=Arial\r\nUseBoldInMaster=1\r\n"
            "DateOKFocus=0\r\nUseNums=0\r\nDirPref=\r\nWindowMaximized=0\r\nUseNA=0\r\n"
            "CommentNavy=0\r\nCommentBlack=0\r\nEndemicsCharacter=0\r\nStartCLNum=0\r\n"
            "StartCLIndex=0\r\nBBSModeOptionEntry=0\r\nKillTrivia=0\r\nShowTipOfDay=1\r\n"
            "ShowHints=1\r\nProperExit=0\r\nDataSetOnImproperExit=\r\nWriteJournalOnClose=0\r\n"
            "ListFontName=Arial\r\nListBold=0\r\nShowQty=0\r\nQTYFocus=0\r\n"
            "ShowBirdNumbers=0\r\n");
  EXPECT_TRUE(ui.shown.empty());
}

// Each case writes one line under a lowercase [options] header, then loads into a fresh state and
// saves. PlaceSelectPref=7 and 0 fall back to 1 while 4 stays. MainX=70000 comes back as 4464,
// which is 70000 minus 65536. DirPref is cut to 8 characters and the font name to 24. UseNA=2
// reads as true, "yes" as false, and an empty ShowHints as its default of true.
TEST_F(OptionsTest, ValuesOutOfRangeAndCut) {
  struct Case {
    const char* line;      // in the file
    const char* expected;  // the key as written back
  };
  const Case cases[] = {
      {"PlaceSelectPref=7", "PlaceSelectPref=1"},
      {"PlaceSelectPref=0", "PlaceSelectPref=1"},
      {"PlaceSelectPref=4", "PlaceSelectPref=4"},
      {"EndemicsCharacter=5", "EndemicsCharacter=5"},
      {"DirPref=LONGNAME1234", "DirPref=LONGNAME"},
      {"MainX=70000", "MainX=4464"},
      {"UseNA=2", "UseNA=1"},
      {"UseNA=yes", "UseNA=0"},
      {"ShowHints=", "ShowHints=1"},
      {"usena=1", "usena=1"},  // keys without regard to case; the file's line is rewritten
      {"MasterGridFontName=An Extremely Long Font Name Indeed",
       "MasterGridFontName=An Extremely Long Font N"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / "QUILLO.INI", std::string("[options]\r\n") + c.line + "\r\n");
    AppState fresh;
    fresh.ProgDir = dir.path();
    LoadOptions(fresh, ui);
    ASSERT_TRUE(SaveOptions(fresh, ui));
    std::string text = ReadBytes(dir / "QUILLO.INI");
    std::string key = std::string(c.expected).substr(0, std::string(c.expected).find('='));
    // The lowercase key is checked on its own: the save rewrites that line as "UseNA=1", and
    // "usena" no longer appears anywhere.
    if (std::string(c.line).rfind("usena", 0) == 0) {
      EXPECT_NE(text.find("\r\nUseNA=1\r\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("usena"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(std::string("\r\n") + c.expected + "\r\n"), std::string::npos)
          << c.line << "\n"
          << text;
    }
  }
  // A file value of 6 loads as PlaceSelectPage 5, so the field holds one less than the file. With
  // that offset, the default page 0 is written as PlaceSelectPref=1.
  WriteBytes(dir / "QUILLO.INI", "[Options]\r\nPlaceSelectPref=6\r\nDirPref=ABCDEFGHIJ\r\n");
  LoadOptions(state, ui);
  EXPECT_EQ(state.Options.PlaceSelectPage, 5);
  EXPECT_EQ(state.Options.DirPref, "ABCDEFGH");
}

// Non-default values, including a negative MainX, must survive a save and a load unchanged. A
// second save must repeat the first file byte for byte.
TEST_F(OptionsTest, LoadThenSaveGivesBackTheSameBytes) {
  state.Options.DirPref = "BIRDS";
  state.Options.EndemicsCharacter = 3;
  state.Options.MainX = -20;
  state.Options.MainDisplaySci = true;
  state.Options.ShowBirdNumbers = true;
  ASSERT_TRUE(SaveOptions(state, ui));
  std::string bytes = ReadBytes(dir / "QUILLO.INI");
  AppState fresh;
  fresh.ProgDir = dir.path();
  LoadOptions(fresh, ui);
  EXPECT_EQ(fresh.Options, state.Options);
  ASSERT_TRUE(SaveOptions(fresh, ui));
  EXPECT_EQ(ReadBytes(dir / "QUILLO.INI"), bytes);
}

// The unknown key and the foreign section keep their place at the front, and the saved [Options]
// keys follow "Extra". The save also leaves a QUILLO.BKP file beside the settings file.
TEST_F(OptionsTest, OtherSectionsAndKeysAreKept) {
  WriteBytes(dir / "QUILLO.INI",
             "[Palm]\r\nFolder=C:\\Palm\r\n[Options]\r\nExtra=keep me\r\nMainX=10\r\n");
  LoadOptions(state, ui);
  EXPECT_EQ(state.Options.MainX, 10);
  ASSERT_TRUE(SaveOptions(state, ui));
  std::string text = ReadBytes(dir / "QUILLO.INI");
  EXPECT_EQ(
      text.rfind("[Palm]\r\nFolder=C:\\Palm\r\n[Options]\r\nExtra=keep me\r\nMainX=10\r\n", 0), 0u)
      << text;
  EXPECT_TRUE(std::filesystem::exists(dir / "QUILLO.BKP"));
}

// With the file blocked from writing, the save fails after exactly one "retry" prompt, and the old
// bytes remain.
TEST_F(OptionsTest, FailedWriteKeepsTheOldFile) {
  WriteBytes(dir / "QUILLO.INI", "[Options]\r\nProperExit=1\r\n");
  test::BlockWriting(dir / "QUILLO.INI");
  state.Options.ProperExit = false;
  EXPECT_FALSE(SaveOptions(state, ui));
  EXPECT_EQ(ReadBytes(dir / "QUILLO.INI"), "[Options]\r\nProperExit=1\r\n");
  EXPECT_EQ(ui.Texts("retry").size(), 1u);
}

TEST_F(OptionsTest, ASettingsFileThatCannotBeReadIsSaidAndNotWrittenOver) {
  // A link to itself: the name is there, reading it fails whoever runs the test.
  std::filesystem::create_symlink("QUILLO.INI", dir / "QUILLO.INI");
  // A file that exists but cannot be read gives one "info" message naming the full path. When the
  // scripted answer is no, SaveOptions returns false and leaves the link in place.
  LoadOptions(state, ui);
  ASSERT_EQ(ui.Texts("info").size(), 1u);
  EXPECT_EQ(ui.LastText().rfind("Failed reading QUILLO.INI", 0), 0u);
  EXPECT_NE(ui.LastText().find((dir / "QUILLO.INI").string()), std::string::npos);
  ui.answers = {false};
  EXPECT_FALSE(SaveOptions(state, ui));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "QUILLO.INI"));
}

class PrintPrefsTest : public ::testing::Test {
 protected:
  // Each test has two data set directories. DataDir decides whose PRTPREF.QLO is read or written.
  void SetUp() override {
    std::filesystem::create_directories(dir / "A");
    std::filesystem::create_directories(dir / "B");
    state.DataDir = dir / "A";
  }
  test::TempDir dir;
  test::ScriptedUi ui;
  AppState state;
};

TEST_F(PrintPrefsTest, RoundTrip) {
  // Byte i holds i*7 cut to a char, so a shifted or truncated copy would not compare equal.
  std::string record(kPrintOptSize, '\0');
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 7);
  WriteBytes(dir / "A" / "PRTPREF.QLO", record);
  ASSERT_TRUE(LoadPrintPrefs(state, ui));
  ASSERT_TRUE(SavePrintPrefs(state, ui));
  EXPECT_EQ(ReadBytes(dir / "A" / "PRTPREF.QLO"), record);
  EXPECT_TRUE(ui.shown.empty());
}

// Only a file of exactly kPrintOptSize bytes is accepted, so both two records and three extra
// bytes fail. The failure message is followed by a hint naming the menu path that recreates the
// file.
TEST_F(PrintPrefsTest, FilesOfOtherLengthsAreRefused) {
  std::string two(2 * kPrintOptSize, '\0');
  two[kPrintOptSize] = 9;
  WriteBytes(dir / "A" / "PRTPREF.QLO", two);
  EXPECT_FALSE(LoadPrintPrefs(state, ui));
  EXPECT_EQ(ui.Texts("info")[0], "Failure reading Print Preference File");
  EXPECT_EQ(ui.LastText(), "Perform Options | Save Current Print Options As Preference");
  EXPECT_EQ(state.PrintOpts[0], 9);  // the last record read stays

  WriteBytes(dir / "A" / "PRTPREF.QLO", std::string(kPrintOptSize + 3, '\0'));
  EXPECT_FALSE(LoadPrintPrefs(state, ui));
  std::filesystem::remove(dir / "A" / "PRTPREF.QLO");
  // With PrintPrefsChanged clear, an absent file counts as an error and shows the MISSING message.
  EXPECT_FALSE(LoadPrintPrefs(state, ui));
  EXPECT_EQ(ui.LastText(), "Required file PRTPREF.QLO MISSING.");
}

// An unreadable file gives one message with "Cannot open" and the path, never the MISSING text.
TEST_F(PrintPrefsTest, AFileThatCannotBeReadIsNotCalledMissing) {
  std::filesystem::create_symlink("PRTPREF.QLO", dir / "A" / "PRTPREF.QLO");
  EXPECT_FALSE(LoadPrintPrefs(state, ui));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(
      ui.LastText().rfind(
          "Failed reading PRTPREF.QLO\n\rCannot open " + (dir / "A" / "PRTPREF.QLO").string(), 0),
      0u)
      << ui.LastText();
  EXPECT_EQ(ui.LastText().find("MISSING"), std::string::npos);
}

// With PrintPrefsChanged set, an absent file is not an error: the load succeeds silently.
TEST_F(PrintPrefsTest, NoFileYetMeansNothingToRead) {
  state.PrintPrefsChanged = true;
  EXPECT_TRUE(LoadPrintPrefs(state, ui));
  EXPECT_TRUE(ui.shown.empty());
}

// The save goes to the DataDir of the moment (B), leaving A's file as it was.
TEST_F(PrintPrefsTest, SavedIntoTheDataSetOpenAtTheTime) {
  WriteBytes(dir / "A" / "PRTPREF.QLO", std::string(kPrintOptSize, '\1'));
  ASSERT_TRUE(LoadPrintPrefs(state, ui));
  state.DataDir = dir / "B";
  state.PrintOpts[0] = 5;
  ASSERT_TRUE(SavePrintPrefs(state, ui));
  EXPECT_EQ(ReadBytes(dir / "A" / "PRTPREF.QLO"), std::string(kPrintOptSize, '\1'));
  EXPECT_EQ(ReadBytes(dir / "B" / "PRTPREF.QLO")[0], 5);
}

// A blocked save returns false, keeps PrintPrefsChanged set, and leaves the old record untouched.
TEST_F(PrintPrefsTest, FailedSaveKeepsTheChangedFlagAndTheOldFile) {
  WriteBytes(dir / "A" / "PRTPREF.QLO", std::string(kPrintOptSize, '\1'));
  state.PrintPrefsChanged = true;
  test::BlockWriting(dir / "A" / "PRTPREF.QLO");
  EXPECT_FALSE(SavePrintPrefs(state, ui));
  EXPECT_TRUE(state.PrintPrefsChanged);
  EXPECT_EQ(ReadBytes(dir / "A" / "PRTPREF.QLO"), std::string(kPrintOptSize, '\1'));
}

// Opening a data set without a file zeroes PrintOpts, sets PrintPrefsChanged, and returns false
// with no message. A later successful read clears the flag again.
TEST_F(PrintPrefsTest, EachDataSetOpeningReadsItsOwnPreferences) {
  WriteBytes(dir / "A" / "PRTPREF.QLO", std::string(kPrintOptSize, '\1'));
  ASSERT_TRUE(LoadDataSetPrintPrefs(state, ui));
  EXPECT_EQ(state.PrintOpts[0], 1);
  // B has no file: nothing of A is kept, and the next save makes B's file.
  state.PrintOpts[5] = 7;
  state.DataDir = dir / "B";
  EXPECT_FALSE(LoadDataSetPrintPrefs(state, ui));
  EXPECT_EQ(state.PrintOpts, (std::array<uint8_t, kPrintOptSize>{}));
  EXPECT_TRUE(state.PrintPrefsChanged);
  EXPECT_TRUE(ui.shown.empty());
  // Back to A, even with B's "no file yet" flag set, A's file is read.
  state.DataDir = dir / "A";
  ASSERT_TRUE(LoadDataSetPrintPrefs(state, ui));
  EXPECT_EQ(state.PrintOpts[0], 1);
  EXPECT_FALSE(state.PrintPrefsChanged);
}

}  // namespace
}  // namespace quillo
