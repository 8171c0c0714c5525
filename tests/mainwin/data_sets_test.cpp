/*
 * Tests how the main window finds, picks, names and adds data sets, and how the "Copying Data
 * Files" window takes its keys. Each test builds its folders in a temporary directory with Touch
 * and MakeDataSet. A scripted UI records every text shown and answers questions from its queue.
 * ScriptedNames plays the same part for name entry. The tests of adding a data set also check what
 * lands on disk: which files were copied, under what names, and that nothing is made when the user
 * declines or a name is refused.
 */
#include "mainwin/data_sets.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <deque>
#include <fstream>

#include "core/io/file_names.h"
#include "mainwin/data_set_forms.h"
#include "tests/support/qt_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, so a file can be placed at any depth in one call. Binary mode
// writes the text byte for byte, and an existing file is truncated.
void Touch(const fs::path& file, const std::string& text = "x") {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A folder holding both of these files is what discovery counts as a data set. The test below
// shows that one of them alone is not enough.
void MakeDataSet(const fs::path& folder) {
  Touch(folder / "MASTER.QLO");
  Touch(folder / "PLACES.QLO");
}

// Returns the queued answers in order and checks that every request asks in data set name mode.
// Calling front() on an empty deque is undefined, so a test must queue one answer for each name
// AddDataSet asks for.
class ScriptedNames : public NameEntryService {
 public:
  std::deque<std::string> answers;
  std::string GetNameEntry(const std::string&, uint8_t mode) override {
    EXPECT_EQ(mode, kDataSetNameEntry);
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// HALF lacks PLACES.QLO and PLAIN.QLO is a file, not a folder, so neither is found. The lower-case
// file names in "lower" still count. The expected lists are in byte order, which puts capitals
// before lower case.
TEST(DataSets, DiscoveryNeedsBothFilesAndCapsAtSixteen) {
  test::TempDir home;
  test::ScriptedUi ui;
  MakeDataSet(home / "SAMPLE");
  Touch(home / "HALF" / "MASTER.QLO");
  Touch(home / "lower" / "master.qlo");
  Touch(home / "lower" / "places.qlo");
  Touch(home / "PLAIN.QLO");
  EXPECT_EQ(FindDataSets(home.path(), ui), (std::vector<std::string>{"SAMPLE", "lower"}));
  // No message comes up while the count stays under the cap.
  EXPECT_TRUE(ui.shown.empty());
  // A lift or a restore under way may have moved the master out for a
  // moment: the folder is still found, so that the opening puts it right.
  Touch(home / "LIFTING" / "PLACES.QLO");
  // LIFTING has PLACES.QLO and a LIFTON.RUN marker but no master, and it is found. RESTORNG holds
  // only a RESTORE.RUN inside QLZ-RESTORE.TMP, and it is found too. NOTHING has a master only
  // inside LIFTON.NEW, and it is not found.
  Touch(home / "LIFTING" / "LIFTON.RUN", "SWAPPING\n");
  Touch(home / "RESTORNG" / "QLZ-RESTORE.TMP" / "RESTORE.RUN");
  Touch(home / "NOTHING" / "LIFTON.NEW" / "MASTER.QLO");
  EXPECT_EQ(FindDataSets(home.path(), ui),
            (std::vector<std::string>{"LIFTING", "RESTORNG", "SAMPLE", "lower"}));
  // Removing these leaves SAMPLE and lower, so the sixteen SETnn folders below raise the total to
  // eighteen.
  for (const char* folder : {"LIFTING", "RESTORNG", "NOTHING"}) fs::remove_all(home / folder);
  // The names run from SET10 to SET25. Eighteen candidates against a cap of sixteen leaves some
  // out. The one info message must name "lower", which sorts last.
  for (int i = 0; i < 16; ++i) MakeDataSet(home / ("SET" + std::to_string(10 + i)));
  std::vector<std::string> found = FindDataSets(home.path(), ui);
  EXPECT_EQ(found.size(), 16u);
  ASSERT_EQ(ui.Texts("info").size(), 1u);
  EXPECT_NE(ui.Texts("info")[0].find("lower"), std::string::npos);
}

// With one data set it is chosen whatever the preference. The preference is rewritten to that name
// cut to eight characters: "LONGNAME99" becomes "LONGNAME".
TEST(DataSets, StartUpChoiceAndAStalePreference) {
  EXPECT_EQ(ChooseStartUpDataSet({"LONGNAME99"}, "OTHER").data_set, "LONGNAME99");
  EXPECT_EQ(ChooseStartUpDataSet({"LONGNAME99"}, "OTHER").dir_pref, "LONGNAME");
  StartUpChoice choice = ChooseStartUpDataSet({"ALPHA", "BETA"}, "BETA");
  EXPECT_EQ(choice.data_set, "BETA");
  // A preference naming no listed set falls back to the first set, and the preference is rewritten
  // to it.
  choice = ChooseStartUpDataSet({"ALPHA", "BETA"}, "GONE");
  EXPECT_EQ(choice.data_set, "ALPHA");
  EXPECT_EQ(choice.dir_pref, "ALPHA");
  choice = ChooseStartUpDataSet({"ALPHA", "BETA"}, "beta");  // exact comparison
  EXPECT_EQ(choice.data_set, "ALPHA");
  // The lines come back sorted, with " *" after the preferred set. StartUpLineChoice strips that
  // mark again and leaves other lines as they are.
  EXPECT_EQ(StartUpListLines({"BETA", "ALPHA"}, "BETA"),
            (std::vector<std::string>{"ALPHA", "BETA *"}));
  EXPECT_EQ(StartUpLineChoice("BETA *"), "BETA");
  EXPECT_EQ(StartUpLineChoice("ALPHA"), "ALPHA");
}

// After a restore quillo closed on the data set restored: the next start
// opens it, whatever the preference, which stays; one gone is passed over.
TEST(DataSets, TheDataSetRestoredComesFirstAndThePreferenceStays) {
  // The third argument is the set just restored. It wins over the preference BETA, and dir_pref
  // stays BETA.
  StartUpChoice choice = ChooseStartUpDataSet({"ALPHA", "BETA", "GAMMA"}, "BETA", "GAMMA");
  EXPECT_EQ(choice.data_set, "GAMMA");
  EXPECT_EQ(choice.dir_pref, "BETA");
  // A restored name that is not in the list, or an empty one, is ignored, and the preference
  // decides.
  choice = ChooseStartUpDataSet({"ALPHA", "BETA"}, "BETA", "GONE");
  EXPECT_EQ(choice.data_set, "BETA");
  choice = ChooseStartUpDataSet({"ALPHA", "BETA"}, "BETA", "");
  EXPECT_EQ(choice.data_set, "BETA");
}

// These punctuation marks are accepted. Space, dot, brackets and a byte outside ASCII are refused,
// and the message quotes the first bad character. Empty and duplicate names get their own
// messages.
TEST(DataSets, NewNameRules) {
  const std::vector<std::string> existing = {"ZEPHA", "SAMPLE"};
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"BIRDS", ""},
      {"A1!#$%&'", ""},
      {"()-^_`{}", ""},
      {"~@", ""},
      {"", "No name entered"},
      {"ZEPHA", "Duplicate directory name ZEPHA"},
      {"MY BIRD", "Invalid file name character \" \""},
      {"MY.BIRD", "Invalid file name character \".\""},
      {"[X]", "Invalid file name character \"[\""},
      {"NI\xD1O", "Invalid file name character \"\xD1\""},
  };
  // Streaming the name labels a failing case in the test output.
  for (const Case& c : cases) {
    EXPECT_EQ(CheckNewDataSetName(c.name, existing), c.message) << c.name;
  }
}

// The entered "zepha_long" becomes ZEPHA_LO: upper case, cut to eight characters. The lower-case
// keyword.qlo is copied as KEYWORD.QLO, while SIGHTING.DAT is not copied at all.
TEST(DataSets, AddingCopiesTheBaseFilesUnderUpperCaseNames) {
  test::TempDir home;
  test::ScriptedUi ui;
  AppState state;
  state.ProgDir = home.path();
  state.DataDir = home / "SAMPLE";
  MakeDataSet(state.DataDir);
  Touch(state.DataDir / "keyword.qlo", "keys");
  Touch(state.DataDir / "SIGHTING.DAT");
  std::vector<std::string> sets = {"SAMPLE"};
  ScriptedNames names;
  names.answers = {"zepha_long"};
  ui.answers = {true};
  CopyResult copy;
  // AddDataSet calls this with the chosen name. The lambda keeps the CopyResult for the checks
  // below and reports back only whether the copy completed.
  auto copy_files = [&](const std::string& name) {
    copy = CopyDataSetFiles(state.DataDir, home / name);
    return copy.complete;
  };
  EXPECT_TRUE(AddDataSet(state, ui, names, sets, copy_files));
  EXPECT_EQ(sets, (std::vector<std::string>{"SAMPLE", "ZEPHA_LO"}));
  EXPECT_EQ(copy.copied, (std::vector<std::string>{"MASTER.QLO", "PLACES.QLO", "KEYWORD.QLO"}));
  EXPECT_TRUE(fs::exists(home / "ZEPHA_LO" / "KEYWORD.QLO"));
  EXPECT_FALSE(fs::exists(home / "ZEPHA_LO" / "SIGHTING.DAT"));
  EXPECT_TRUE(IsDataSetFolder(home / "ZEPHA_LO"));
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{
                "The data set will be named ZEPHA_LO: 8 characters at most, in capitals.\n\r"
                "Ready to copy empty data files to ZEPHA_LO\n\rOK to Continue?"});

  // The folder is made only after Yes: declining leaves nothing behind.
  names.answers = {"LATER"};
  // No is the answer to the confirmation. on_confirm runs while the question is up, which proves
  // the folder is not made before the user agrees. AddDataSet still returns true after a decline.
  ui.answers = {false};
  ui.on_confirm = [&](const std::string&) { EXPECT_FALSE(fs::exists(home / "LATER")); };
  EXPECT_TRUE(AddDataSet(state, ui, names, sets, copy_files));
  // Cleared so later confirmations in this test do not repeat the check.
  ui.on_confirm = nullptr;
  EXPECT_EQ(ui.Texts("confirm").back(),
            "Ready to copy empty data files to LATER\n\rOK to Continue?");
  EXPECT_FALSE(fs::exists(home / "LATER"));
  EXPECT_EQ(ui.LastText(), "LATER directory not made.");
  EXPECT_EQ(sets.size(), 2u);

  // A folder of that name that is not a data set is left alone.
  fs::create_directories(home / "PALM" / "keep");
  names.answers = {"palm"};
  ui.shown.clear();
  EXPECT_FALSE(AddDataSet(state, ui, names, sets, copy_files));
  EXPECT_TRUE(ui.Texts("confirm").empty());
  EXPECT_EQ(ui.LastText(),
            "Failed making new directory\n\r" + (home / "PALM").string() + " already exists.");
  EXPECT_TRUE(fs::exists(home / "PALM" / "keep"));

  // Refusals.
  names.answers = {"zepha_lo", "a b"};
  EXPECT_FALSE(AddDataSet(state, ui, names, sets, copy_files));
  EXPECT_EQ(ui.LastText(), "Duplicate directory name ZEPHA_LO");
  EXPECT_FALSE(AddDataSet(state, ui, names, sets, copy_files));
  EXPECT_EQ(ui.LastText(), "Invalid file name character \" \"");
  // Sixteen entries fill the list. The name queue is empty at this point, so the refusal has to
  // come before any name is asked.
  sets.resize(16, "X");
  EXPECT_FALSE(AddDataSet(state, ui, names, sets, copy_files));
  EXPECT_EQ(ui.LastText(), "Data Set array full.  Can't add another.");
}

// A folder named PLACES.QLO blocks the second copy. The result shows MASTER.QLO is copied first,
// and that copying stops at the first failure with an error naming the file.
TEST(DataSets, ACopyErrorNamesTheFileAndStops) {
  test::TempDir home;
  MakeDataSet(home / "SAMPLE");
  fs::create_directories(home / "NEW" / "PLACES.QLO");  // a folder in the way
  CopyResult copy = CopyDataSetFiles(home / "SAMPLE", home / "NEW");
  EXPECT_FALSE(copy.complete);
  EXPECT_EQ(copy.copied, std::vector<std::string>{"MASTER.QLO"});
  EXPECT_NE(copy.error.find("PLACES.QLO"), std::string::npos);
}

// "Copying Data Files" is answered as the questions are, by its letter
// alone: O is OK, once the copy has ended and there is something to answer.
TEST(DataSets, TheCopyWindowTakesItsLetterWithoutAlt) {
  // The form is built without being activated, so no copy has run when the first O is typed, and
  // that key leaves the window up. FormActivate runs the copy, and only after it completes does O
  // accept the window.
  test::EnsureQtApp();
  test::TempDir dir;
  MakeDataSet(dir / "FROM");
  fs::create_directories(dir / "TO");
  TCopyForm form(dir / "FROM", dir / "TO", false);
  form.show();
  QTest::keyClick(form.OKBtn, Qt::Key_O);  // typed before the copy ended
  EXPECT_TRUE(form.isVisible());
  form.FormActivate();
  ASSERT_TRUE(form.Copy().complete) << form.Copy().error;
  QTest::keyClick(form.OKBtn, Qt::Key_O);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace quillo
