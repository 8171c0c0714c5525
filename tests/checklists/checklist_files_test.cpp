// Checklist backup files (cleaning, header, marking, exceptions, a failed
// read), the Mark command's file branch and the endemic list.
#include "checklists/checklist_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <streambuf>

#include "checklists/checklist_fills.h"
#include "checklists/checklist_menu.h"
#include "core/io/file_names.h"
#include "core/io/text_lines.h"
#include "core/text/flag_words.h"
#include "tests/checklists/checklist_fixture.h"
#include "tests/support/hostile_entries.h"

namespace quillo {
namespace {

// Reads in binary mode so "\r\n" pairs come back exactly as written to the file.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement, before the file is
  // read.
  std::ofstream(file, std::ios::binary) << text;
}

struct CleanCase {
  std::string line;
  bool accepted;
  std::string cleaned;
};

// Leading and trailing spaces and tabs are trimmed, and byte 0x92 becomes an apostrophe. The text
// is cut at the first ',', '/', ':', ';' or '|'. Lines with a capital second character are refused
// as headings, yet "CHECKLIST" passes. A single letter such as "A" passes, and a line left empty
// is refused.
TEST(CleanBackupLine, TrimsCutsAndRejects) {
  const CleanCase cases[] = {
      {"  \tSnow Goose \t ", true, "Snow Goose"},
      {"CHECKLIST", true, "CHECKLIST"},
      {"   CHECKLIST  ", true, "CHECKLIST"},
      {"Ross\x92s Goose", true, "Ross's Goose"},
      {"DUCKS AND GEESE", false, ""},
      {"TUNDRA Swan", false, ""},  // second character a capital
      {"Snow Goose, seen 1999", true, "Snow Goose"},
      {"Snow Goose/blue form", true, "Snow Goose"},
      {"Snow Goose: common", true, "Snow Goose"},
      {"Snow Goose;x", true, "Snow Goose"},
      {"Snow Goose | note", true, "Snow Goose"},
      {", nothing before", false, ""},
      {"   ", false, ""},
      {"", false, ""},
      {"A", true, "A"},
  };
  for (const CleanCase& c : cases) {
    std::string cleaned;
    EXPECT_EQ(CleanBackupLine(c.line, cleaned), c.accepted) << c.line;
    if (c.accepted) {
      EXPECT_EQ(cleaned, c.cleaned) << c.line;
    }
  }
}

TEST(BackupNamesOfLines, HeaderSubtitleAndLaterChecklistLines) {
  // A leading "CHECKLIST" drops itself and the next line, the subtitle, and empty lines are
  // dropped. Here only "Brant" and "Mallard" remain.
  EXPECT_EQ(BackupNamesOfLines({"CHECKLIST", "Snow Goose", "", "Brant", "Mallard"}),
            (std::vector<std::string>{"Brant", "Mallard"}));
  // Without the header the first line is a name; "CHECKLIST" later is one too.
  EXPECT_EQ(BackupNamesOfLines({"Brant", "CHECKLIST", "Mallard"}),
            (std::vector<std::string>{"Brant", "CHECKLIST", "Mallard"}));
  // A file holding only the header yields no names at all.
  EXPECT_EQ(BackupNamesOfLines({"CHECKLIST"}), std::vector<std::string>{});
}

TEST(ReadBackupLines, CutsLinesAndDropsCarriageReturns) {
  // The 60-character middle line comes back cut to 50. Each "\r" is dropped, and the last line is
  // kept though no newline ends it.
  std::istringstream in("first\r\n" + std::string(60, 'x') + "\r\nlast");
  std::vector<std::string> lines;
  std::string error;
  ASSERT_TRUE(ReadBackupLines(in, lines, error));
  EXPECT_EQ(lines, (std::vector<std::string>{"first", std::string(50, 'x'), "last"}));
}

// A stream that delivers `good` characters, then fails.
class FailingBuffer : public std::streambuf {
 public:
  // setg exposes only the good characters. Once they are used up, underflow throws, standing for a
  // disk error partway through a read.
  explicit FailingBuffer(std::string good) : good_(std::move(good)) {
    setg(good_.data(), good_.data(), good_.data() + good_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("disk error"); }

 private:
  std::string good_;
};

class FailingStream : public std::istream {
 public:
  // The base istream is built before buffer_ exists, so it starts with a null buffer and is
  // pointed at buffer_ in the body.
  explicit FailingStream(std::string good) : std::istream(nullptr), buffer_(std::move(good)) {
    rdbuf(&buffer_);
  }

 private:
  FailingBuffer buffer_;
};

class BackupMarking : public test::ChecklistData {
 protected:
  // One family and five species, two of them named "Brant" (13 has no state). CheckSlots[1] is set
  // to TX's place and the value 1 << 3. ChooseFile returns `chosen`, where an empty path acts as a
  // cancelled dialog, and OpenLocal records each path it is asked to open and reports success.
  void SetUp() override {
    ChecklistData::SetUp();
    AddFamily("Ducks");
    AddSpecies(10, "Snow Goose", {"TX"});
    AddSpecies(11, "Ross's Goose", {"TX"});
    AddSpecies(12, "Brant", {"TX"});
    AddSpecies(13, "Brant", {}, false);  // a second species of one name
    AddSpecies(14, "Mallard", {"TX"});
    Ready();
    state.CheckSlots[1] = {static_cast<int16_t>(StatePlace("TX")), 1 << 3};
    hooks.ChooseFile = [this] { return chosen; };
    hooks.OpenLocal = [this](const std::filesystem::path& path) {
      opened.push_back(path);
      return true;
    };
  }

  // Species numbers whose checklist_bits hold bit b, in list order.
  std::vector<int> Members(int b) const {
    std::vector<int> members;
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (BitTest(node->record.checklist_bits, b)) members.push_back(node->record.species_number);
    return members;
  }

  BackupMarkHooks hooks;
  std::filesystem::path chosen;
  std::vector<std::filesystem::path> opened;
};

TEST_F(BackupMarking, MarksEveryMatchAndPostsTheRest) {
  // Mallard had the bit before; the file does not name it.
  SpeciesNode* mallard = state.WorldList.tail();
  BitSet(mallard->record.checklist_bits, 3);
  BitSet(mallard->record.seen_in_checklist, 3);
  chosen = state.DataDir / "GEESE.CLB";
  // "Ross\x92s" matches Ross's Goose after cleaning, and "Brant, both" is cut to "Brant", which
  // marks both species 12 and 13. "WATERFOWL" is refused as a heading. "Snow Gose" and the
  // indented "CHECKLIST", which is not the first line, match nothing and go to the exception file.
  WriteFile(chosen,
            "CHECKLIST\r\nTexas\r\n\r\n   Snow Goose\r\nWATERFOWL\r\n   Ross\x92s Goose\r\n"
            "   Brant, both\r\n   Snow Gose\r\n   CHECKLIST\r\n");
  // The single scripted answer says yes to viewing the exception file.
  ui.answers = {true};
  ASSERT_TRUE(MarkFromBackupFile(state, ui, 3, hooks));
  EXPECT_EQ(Members(3), (std::vector<int>{10, 11, 12, 13}));
  // Mallard, absent from the file, loses both its checklist bit and its seen mark for bit 3.
  EXPECT_FALSE(BitTest(mallard->record.seen_in_checklist, 3));
  // The marks are kept at once.
  EXPECT_FALSE(state.MasterChanged || state.MasterDirty);
  EXPECT_TRUE(MasterFileHoldsList());

  const std::filesystem::path exceptions = state.DataDir / "CLEXCEPT.TXT";
  EXPECT_EQ(
      ReadAll(exceptions),
      "Birds in backup file not found in Master Checklist.\r\n\r\nSnow Gose\r\nCHECKLIST\r\n");
  EXPECT_EQ(ui.Texts("mess"),
            std::vector<std::string>{"Done -- Exception records posted in CLEXCEPT.TXT"});
  EXPECT_EQ(ui.Texts("confirm"),
            std::vector<std::string>{"Do you want to View/Print the CLEXCEPT.TXT mismatch file?"});
  EXPECT_EQ(opened, std::vector<std::filesystem::path>{exceptions});
}

TEST_F(BackupMarking, AnOlderExceptionFileOfAnotherCaseIsTheOneWrittenAndOpened) {
  // An exception file already present under another letter case is the one rewritten and opened.
  // No upper-case name is created beside it.
  WriteFile(state.DataDir / "CLExcept.txt", "old list\r\n");
  chosen = state.DataDir / "A.CLB";
  WriteFile(chosen, "Nothing Here\r\n");
  ui.answers = {true};
  ASSERT_TRUE(MarkFromBackupFile(state, ui, 3, hooks));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].filename(), "CLExcept.txt");
  EXPECT_NE(ReadAll(opened[0]).find("Nothing Here"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(state.DataDir / "CLEXCEPT.TXT"));
}

TEST_F(BackupMarking, NoExceptionsAndAFailedViewer) {
  chosen = state.DataDir / "A.CLB";
  // A file whose every name matches ends with a plain message, asks no question and writes no
  // exception file.
  WriteFile(chosen, "Brant\n");
  ASSERT_TRUE(MarkFromBackupFile(state, ui, 3, hooks));
  EXPECT_EQ(ui.LastText(), "Marking done -- no exceptions.");
  EXPECT_FALSE(std::filesystem::exists(state.DataDir / "CLEXCEPT.TXT"));

  WriteFile(chosen, "Brent\n");
  // With the viewer failing, the user gets a "failed to open" notice followed by a hint about the
  // task bar.
  hooks.OpenLocal = [](const std::filesystem::path&) { return false; };
  ui.answers = {true};
  ui.shown.clear();
  ASSERT_TRUE(MarkFromBackupFile(state, ui, 3, hooks));
  const auto infos = ui.Texts("info");
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_NE(infos[0].find("failed to open"), std::string::npos);
  EXPECT_EQ(infos[1],
            "If CLEXCEPT.TXT was not presented for you, if it is on the task bar, click it.");
}

TEST_F(BackupMarking, ACancelledChoiceOrAFailedReadChangesNothing) {
  SpeciesNode* mallard = state.WorldList.tail();
  BitSet(mallard->record.checklist_bits, 3);
  // An empty choice is a cancelled dialog: it returns false and Mallard's existing mark is kept.
  chosen.clear();
  EXPECT_FALSE(MarkFromBackupFile(state, ui, 3, hooks));
  EXPECT_EQ(ui.LastText(), "Aborted checklist file opening");
  EXPECT_EQ(Members(3), std::vector<int>{14});

  chosen = state.DataDir / "A.CLB";
  WriteFile(chosen, "Brant\r\nSnow Goose\r\n");
  hooks.OpenFile = [](const std::filesystem::path&) {
    // The stream fails partway through "Snow Goose". Brant's mark has not been applied and the
    // master is not flagged changed, so nothing is marked from a read that did not finish.
    return std::make_unique<FailingStream>("Brant\r\nSnow Go");
  };
  EXPECT_FALSE(MarkFromBackupFile(state, ui, 3, hooks));
  EXPECT_NE(ui.LastText().find("The checklist is unchanged."), std::string::npos);
  EXPECT_EQ(Members(3), std::vector<int>{14});
  EXPECT_FALSE(state.MasterChanged);

  // Without an OpenFile hook the chosen path is opened directly, and a missing file also changes
  // nothing.
  hooks.OpenFile = nullptr;
  chosen = state.DataDir / "MISSING.CLB";
  EXPECT_FALSE(MarkFromBackupFile(state, ui, 3, hooks));
  EXPECT_EQ(Members(3), std::vector<int>{14});
}

// The backup file chosen is a folder, a named pipe, a link to a device or a
// link loop: refused with a message naming it, the checklist unchanged, and
// nothing waits on a pipe.
TEST_F(BackupMarking, AnEntryThatIsNotAFileIsRefusedByName) {
  SpeciesNode* mallard = state.WorldList.tail();
  BitSet(mallard->record.checklist_bits, 3);
  chosen = state.DataDir / "TEXAS.CLB";
  // The same path is turned into each kind of entry in turn, and the checks after the call must
  // hold for every kind.
  for (const test::HostileEntry kind : test::kHostileEntries) {
    SCOPED_TRACE(test::HostileEntryName(kind));
    test::MakeHostileEntry(chosen, kind);
    ui.shown.clear();
    {
      // The release object lives across the call; Released() being true afterwards would mean the
      // marking waited on the pipe.
      test::PipeRelease release(chosen);
      EXPECT_FALSE(MarkFromBackupFile(state, ui, 3, hooks));
      EXPECT_FALSE(release.Released()) << "the marking waited on the pipe";
    }
    ASSERT_EQ(ui.Texts("mess").size(), 1u);
    EXPECT_NE(ui.LastText().find(chosen.string()), std::string::npos) << ui.LastText();
    EXPECT_NE(ui.LastText().find("The checklist is unchanged."), std::string::npos);
    EXPECT_EQ(Members(3), std::vector<int>{14});
    EXPECT_FALSE(state.MasterChanged);
    // The entry is removed so the next kind can be made at the same path.
    test::RemoveHostileEntry(chosen);
  }
}

TEST_F(BackupMarking, MarkOffersTheBackupFileOnlyWhenOneExists) {
  ChecklistMenu menu(state, ui, *sightings);
  menu.SetBackupHooks(hooks);
  // Mark acts on the selected row, here row 0.
  menu.SelectRow(0);
  // No ".CLB" file: marking by hand, no question.
  EXPECT_EQ(menu.Mark(), ChecklistMenu::MarkOutcome::kMarking);
  EXPECT_TRUE(ui.Texts("confirm").empty());
  // Cleared so the next Mark call does not find marking already under way.
  state.CLMarking = false;

  // A lower-case "texas.clb" is found, so the lookup for a backup file ignores letter case.
  chosen = state.DataDir / "texas.clb";
  WriteFile(chosen, "CHECKLIST\r\nTexas\r\nBrant\r\n");
  ui.shown.clear();
  ui.answers = {true};
  state.CLInvoked = false;
  EXPECT_EQ(menu.Mark(), ChecklistMenu::MarkOutcome::kFromFile);
  EXPECT_EQ(ui.Texts("confirm").front(),
            "Would you like to mark the checklist\n\rusing a checklist backup file?");
  EXPECT_FALSE(state.CLMarking);
  EXPECT_FALSE(state.CLInvoked);
  // Marking from the file leaves CLMarking and CLInvoked off, takes bit 3 from the selected row,
  // and sets that bit on both Brant species and on NorthAmerica(12).
  EXPECT_EQ(state.CLBit, 3);
  EXPECT_EQ(Members(3), (std::vector<int>{12, 13}));
  EXPECT_TRUE(BitTest(NorthAmerica(12).checklist_bits, 3));

  // Cancelled in the file dialog.
  chosen.clear();
  ui.shown.clear();
  ui.answers = {true};
  // A cancel in the file dialog still reports kFromFile, shows two messages and leaves the marks
  // as they were.
  EXPECT_EQ(menu.Mark(), ChecklistMenu::MarkOutcome::kFromFile);
  EXPECT_EQ(ui.Texts("mess"), (std::vector<std::string>{"Aborted checklist file opening",
                                                        "Marking from file cancelled."}));
  EXPECT_EQ(Members(3), (std::vector<int>{12, 13}));

  // No: marking by hand.
  ui.answers = {false};
  // Answering no to the question falls back to marking by hand.
  EXPECT_EQ(menu.Mark(), ChecklistMenu::MarkOutcome::kMarking);
}

// The layout the checklist report writes for a backup: two title lines, then
// one species a line behind a three-character mark.
TEST_F(BackupMarking, ABackupOfOneDataSetMarksTheSameSpeciesInAnother) {
  // The list head is the "Ducks" family, so head->next is Snow Goose.
  BitSet(state.WorldList.head()->next->record.checklist_bits, 3);  // Snow Goose
  BitSet(state.WorldList.tail()->record.checklist_bits, 3);        // Mallard
  // Family names go in unindented and marked species behind three spaces, the layout this test
  // reads back.
  std::vector<std::string> lines = {"CHECKLIST", "Texas"};
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (node->record.IsFamily())
      lines.push_back(node->record.english_name);
    else if (BitTest(node->record.checklist_bits, 3))
      lines.push_back("   " + node->record.english_name);
  }
  std::string error;
  ASSERT_TRUE(SaveTextLines(state.DataDir, "TEXAS.CLB", lines, &error)) << error;
  const std::vector<int> before = Members(3);

  // Another data set: same names, other numbers, bit 5.
  AppState other;
  other.DataDir = state.DataDir;
  MasterRecType family;
  family.english_name = "Ducks";
  other.WorldList.Append(family, 0);
  const char* names[] = {"Mallard", "Snow Goose", "Brant"};
  int number = 100;
  for (const char* name : names) {
    MasterRecType record;
    record.species_number = static_cast<int16_t>(number++);
    record.english_name = name;
    other.WorldList.Append(record, 0);
  }
  chosen = state.DataDir / "TEXAS.CLB";
  ASSERT_TRUE(MarkFromBackupFile(other, ui, 5, hooks));
  std::vector<std::string> marked;
  for (SpeciesNode* node = other.WorldList.head(); node; node = node->next)
    if (BitTest(node->record.checklist_bits, 5)) marked.push_back(node->record.english_name);
  EXPECT_EQ(marked, (std::vector<std::string>{"Mallard", "Snow Goose"}));
  // Marking the other data set leaves the first one's bit 3 members unchanged.
  EXPECT_EQ(before, (std::vector<int>{10, 14}));
  // The family heading matches nothing and is posted.
  EXPECT_EQ(ReadAll(state.DataDir / "CLEXCEPT.TXT"),
            "Birds in backup file not found in Master Checklist.\r\n\r\nDucks\r\n");
}

TEST(AbaAreaList, MarkersCommentsAndAGrowingList) {
  // Lines starting with ';' are comments. A '*' marks Hawaii, '=' marks California, and a ';'
  // after the name marks the US; "=;" sets both California and US. Spaces and tabs are trimmed,
  // and names are cut to 30 characters.
  const AbaAreaListType list = ParseAbaAreaLines({
      "; the endemic list",
      "Plain Bird",
      "* Hawaii Bird",
      "California Bird =",
      "\tUs Bird ; ",
      "Both Bird =;",
      "A Name Longer Than Thirty Characters Here",
  });
  ASSERT_EQ(list.size(), 6u);
  // The flags run California, Hawaii, then US.
  EXPECT_EQ(list[0], (AbaAreaEntry{"Plain Bird", false, false, false}));
  EXPECT_EQ(list[1], (AbaAreaEntry{"Hawaii Bird", false, true, false}));
  EXPECT_EQ(list[2], (AbaAreaEntry{"California Bird", true, false, false}));
  EXPECT_EQ(list[3], (AbaAreaEntry{"Us Bird", false, false, true}));
  EXPECT_EQ(list[4], (AbaAreaEntry{"Both Bird", true, false, true}));
  EXPECT_EQ(list[5].name, "A Name Longer Than Thirty Char");

  AppState state;
  state.AbaAreaList = list;
  EXPECT_TRUE(IsAbaEndemic(state, "Plain Bird"));
  // A Hawaii entry is not an ABA endemic, while a California entry is.
  EXPECT_FALSE(IsAbaEndemic(state, "Hawaii Bird"));
  EXPECT_TRUE(IsHawaiiEndemic(state, "Hawaii Bird"));
  EXPECT_TRUE(IsAbaEndemic(state, "California Bird"));
  EXPECT_TRUE(IsCaliforniaEndemic(state, "California Bird"));
  EXPECT_TRUE(IsUsEndemic(state, "Us Bird"));
  EXPECT_FALSE(IsUsEndemic(state, "Plain Bird"));
}

TEST(AbaAreaList, LoadsAHundredEntriesAndReportsAMissingFile) {
  test::TempDir dir;
  test::ScriptedUi ui;
  ui.FormsReady = true;
  AppState state;
  state.ProgDir = dir.path();
  // A stale entry shows that a failed load empties the list rather than keeping old contents.
  state.AbaAreaList = {{"Stale", false, false, false}};
  LoadAbaAreaList(state, ui);
  EXPECT_TRUE(state.AbaAreaList.empty());
  ASSERT_EQ(ui.Texts("mess").size(), 1u);
  EXPECT_NE(ui.LastText().find("EABA.QLO"), std::string::npos);

  std::vector<std::string> lines = {"; comment"};
  for (int i = 1; i <= 100; ++i)
    lines.push_back("Bird " + std::to_string(i) + (i == 100 ? " *" : ""));
  std::string error;
  // Saved under a lower-case name, yet it is found, so the file lookup ignores letter case.
  ASSERT_TRUE(SaveTextLines(state.ProgDir, "eaba.qlo", lines, &error));
  ui.shown.clear();
  LoadAbaAreaList(state, ui);
  // A load that succeeds shows no message, and all 100 entries are kept.
  EXPECT_TRUE(ui.shown.empty());
  ASSERT_EQ(state.AbaAreaList.size(), 100u);
  EXPECT_EQ(state.AbaAreaList[99], (AbaAreaEntry{"Bird 100", false, true, false}));
  EXPECT_TRUE(IsHawaiiEndemic(state, "Bird 100"));
}

// The endemic list is read at start: a folder, a pipe, a device or a link
// loop in its place leaves the list empty after a message naming the file,
// and the start never waits on a pipe.
TEST(AbaAreaList, AnEntryThatIsNotAFileIsRefusedByName) {
  test::TempDir dir;
  test::ScriptedUi ui;
  ui.FormsReady = true;
  AppState state;
  state.ProgDir = dir.path();
  const std::filesystem::path list = dir / "EABA.QLO";
  for (const test::HostileEntry kind : test::kHostileEntries) {
    SCOPED_TRACE(test::HostileEntryName(kind));
    test::MakeHostileEntry(list, kind);
    state.AbaAreaList = {{"Stale", false, false, false}};
    ui.shown.clear();
    {
      // The release object lives across the load; Released() being true afterwards would mean the
      // start waited on the pipe.
      test::PipeRelease release(list);
      LoadAbaAreaList(state, ui);
      EXPECT_FALSE(release.Released()) << "the loading waited on the pipe";
    }
    // Each kind empties the list and gives exactly one message, which holds the full path of the
    // entry.
    EXPECT_TRUE(state.AbaAreaList.empty());
    ASSERT_EQ(ui.Texts("mess").size(), 1u);
    EXPECT_NE(ui.LastText().find(list.string()), std::string::npos) << ui.LastText();
    test::RemoveHostileEntry(list);
  }
}

}  // namespace
}  // namespace quillo
