/*
 * Tests for the field note store, driving NoteFile against real note files that the fixture writes
 * into state.DataDir through MakeNotes. Each test opens its own NoteFile, which must succeed
 * through OpenNoteFile before any read, write or delete. Engine failures are injected by handing a
 * FailingNoteCalls to SetEngineCalls, and are removed again by passing nullptr. Messages the code
 * shows are checked through ui.Texts by kind ("mess", "info"). RebuildNoteIndex is exercised both
 * as a repair after damage and as a failure that must close the program the ordinary way.
 */
#include "entry/field_notes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/entry/entry_fixture.h"

namespace quillo {
namespace {

using test::EntryFixture;
using test::FailingNoteCalls;

class NoteFileTest : public EntryFixture {
 protected:
  // Opens a fresh NoteFile on every call, so the number is worked out from the files on disk
  // rather than from any state left by an earlier NoteFile.
  int32_t NextNumber() {
    NoteFile file(ui, state.DataDir);
    EXPECT_TRUE(file.OpenNoteFile());
    return file.NextNoteNumber();
  }
};

TEST_F(NoteFileTest, NextNumberTakesTheFirstGapAboveTheSmallest) {
  struct Case {
    std::vector<int32_t> existing;
    int32_t next;
  };
  // The expected numbers show the rule. {} gives 1, and {1, 2, 4} fills the gap at 3. {2, 3} gives
  // 4, not 1, because only gaps above the smallest count. {99998, 99999} has no room above, so it
  // falls back to 1.
  const Case cases[] = {
      {{}, 1},         {{1, 2, 4}, 3},      {{2, 3}, 4},     {{5}, 6},
      {{1, 99999}, 2}, {{99998, 99999}, 1}, {{7, 9, 10}, 8},
  };
  for (const auto& c : cases) {
    // The directory is wiped for each case so that notes from the previous case cannot fill gaps
    // in this one.
    std::filesystem::remove_all(state.DataDir);
    std::filesystem::create_directories(state.DataDir);
    MakeNotes(c.existing);
    EXPECT_EQ(NextNumber(), c.next) << ::testing::PrintToString(c.existing);
  }
  // None of these cases may show a message; only a full range does.
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(NoteFileTest, NoNumberBeyond99999) {
  // Every number from 1 to kMaxNoteNumber is taken, so no gap is left anywhere.
  std::vector<int32_t> all(kMaxNoteNumber);
  for (int32_t i = 0; i < kMaxNoteNumber; ++i) all[static_cast<size_t>(i)] = i + 1;
  MakeNotes(all);
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  // A return of 0 means no number is free, and it comes with exactly one message; a write after
  // that is refused.
  EXPECT_EQ(file.NextNoteNumber(), 0);
  ASSERT_EQ(ui.Texts("mess").size(), 1u);
  EXPECT_NE(ui.Texts("mess")[0].find("No field note number is free"), std::string::npos);
  NoteRecType note;
  note.lines[0] = "one too many";
  EXPECT_FALSE(file.WriteFieldNote(note));
}

TEST_F(NoteFileTest, StoredLengthFollowsTheLastFilledLine) {
  NoteRecType two;
  two.lines[0] = "first";
  two.lines[1] = "second";
  EXPECT_EQ(NoteRecordLength(two), 258);
  NoteRecType last_only;
  last_only.lines[59] = "sixty";
  EXPECT_EQ(NoteRecordLength(last_only), kNoteRecMax);
  NoteRecType empty;
  EXPECT_EQ(NoteRecordLength(empty), 8);

  MakeNotes({});
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  ASSERT_TRUE(file.WriteFieldNote(two));
  ASSERT_TRUE(file.WriteFieldNote(last_only));
  ASSERT_TRUE(file.WriteFieldNote(empty));
  NoteRecType read;
  uint16_t lines = 0;
  ASSERT_TRUE(file.ReadFieldNote(read, two.number, lines));
  // The line count read back is the number of slots stored, so empty slots before a filled last
  // line still count, as the 60 here shows.
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(read.lines[1], "second");
  ASSERT_TRUE(file.ReadFieldNote(read, last_only.number, lines));
  EXPECT_EQ(lines, 60);
  EXPECT_EQ(read.lines[59], "sixty");
  EXPECT_TRUE(read.lines[58].empty());
  ASSERT_TRUE(file.ReadFieldNote(read, empty.number, lines));
  EXPECT_EQ(lines, 0);
  // LastNoteNo follows the most recent write.
  EXPECT_EQ(file.LastNoteNo, empty.number);
}

TEST_F(NoteFileTest, LongLinesAreCutAndPackRoundTrips) {
  NoteRecType note;
  note.number = 77;
  note.lines[0] = std::string(130, 'x');
  note.lines[2] = "\xe9t\xe9";
  auto bytes = PackNote(note);
  ASSERT_EQ(bytes.size(), 8u + 3 * 125);
  NoteRecType back = UnpackNote(bytes);
  EXPECT_EQ(back.number, 77);
  // A slot holds one length byte and at most 124 characters, so the 130-character line comes back
  // cut to 124.
  EXPECT_EQ(back.lines[0], std::string(124, 'x'));
  EXPECT_EQ(back.lines[2], "\xe9t\xe9");
  // A damaged length byte never reads past its line.
  bytes[8] = 200;
  EXPECT_EQ(UnpackNote(bytes).lines[0].size(), 124u);
  std::string key;
  // The key is the note number right-aligned in five characters.
  MakeNoteKey(bytes, 1, key);
  EXPECT_EQ(key, "   77");
}

TEST_F(NoteFileTest, ReadFindsOnlyTheExactNumber) {
  MakeNotes({3, 5});
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType note;
  uint16_t lines = 0;
  EXPECT_FALSE(file.ReadFieldNote(note, 4, lines));
  ASSERT_EQ(ui.Texts("mess").size(), 1u);
  // Number 4 lies between existing notes 3 and 5 but is not matched; a missing number fails with a
  // message.
  EXPECT_EQ(ui.Texts("mess")[0], "Failed to find Field Note Key #4 10200");
}

TEST_F(NoteFileTest, RewriteGoesToTheNotesOwnRecordWhateverWasReadLast) {
  MakeNotes({1, 2});
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType one, two;
  uint16_t lines = 0;
  ASSERT_TRUE(file.ReadFieldNote(two, 2, lines));
  ASSERT_TRUE(file.ReadFieldNote(one, 1, lines));  // read last
  two.lines[0] = "second, rewritten";
  // A write with an existing number rewrites that note's own record, even though note 1 was the
  // last one read.
  ASSERT_TRUE(file.WriteFieldNote(two));
  ASSERT_TRUE(file.ReadFieldNote(one, 1, lines));
  EXPECT_EQ(one.lines[0], "note 1");
  ASSERT_TRUE(file.ReadFieldNote(two, 2, lines));
  EXPECT_EQ(two.lines[0], "second, rewritten");

  NoteRecType stray;
  stray.number = 9;
  EXPECT_FALSE(file.WriteFieldNote(stray));  // no note 9 to rewrite
  EXPECT_EQ(ui.Texts("mess").back(), "Updating");
}

TEST_F(NoteFileTest, AFailingKeyAddTakesTheRecordOutAgain) {
  MakeNotes({1});
  NoteFile file(ui, state.DataDir);
  FailingNoteCalls calls;
  calls.fail_at = {2};  // AddVarRec goes through, AddKey fails
  calls.error = 10230;  // a full disk has a message of its own
  file.SetEngineCalls(&calls);
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType note;
  note.lines[0] = "lost";
  EXPECT_FALSE(file.WriteFieldNote(note));
  // Only the first message is checked, since further messages may follow it.
  EXPECT_EQ(ui.Texts("mess")[0], "Add Field Note and Key failed  Key =     2 2 10230");
  // The real engine is put back so that the next write succeeds.
  file.SetEngineCalls(nullptr);
  // The sections went back on the free chain: the next note reuses them and
  // takes the same number.
  NoteRecType next;
  next.lines[0] = "kept";
  ASSERT_TRUE(file.WriteFieldNote(next));
  // The failed add left nothing behind, so number 2 is still free and is taken again.
  EXPECT_EQ(next.number, 2);
  ASSERT_TRUE(file.CloseNoteFile());
  // Rebuilding straight through the engine, with MakeNoteKey as the key function, shows the file
  // holds no stray record from the failed add.
  engine::RebuildVarIsamFile(NoteFileName(state.DataDir), kNoteSectionLength, 1, NoteKeyDescr(),
                             MakeNoteKey);
  ASSERT_EQ(engine::IsamError, 0);
  EXPECT_FALSE(std::filesystem::exists(state.DataDir / "FNOTES.MSG"));  // no twin to log
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType read;
  uint16_t lines = 0;
  ASSERT_TRUE(file.ReadFieldNote(read, 2, lines));
  EXPECT_EQ(read.lines[0], "kept");
}

TEST_F(NoteFileTest, DeleteRemovesTheKeyBeforeTheRecord) {
  MakeNotes({1, 2});
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  FailingNoteCalls calls;
  file.SetEngineCalls(&calls);
  NoteRecType note;
  uint16_t lines = 0;

  calls.fail_at = {1};  // the key: nothing changes
  EXPECT_FALSE(file.DeleteFieldNote(1));
  EXPECT_EQ(ui.Texts("mess").back(), "Failed delete Field Note Key 10075");
  EXPECT_TRUE(file.ReadFieldNote(note, 1, lines));

  calls.fail_at = {3};  // the record, after its key went
  EXPECT_FALSE(file.DeleteFieldNote(1));
  EXPECT_EQ(ui.Texts("mess").back(), "Failed delete Field Note 10075");
  EXPECT_FALSE(file.ReadFieldNote(note, 1, lines));

  file.SetEngineCalls(nullptr);
  EXPECT_TRUE(file.DeleteFieldNote(2));
  EXPECT_FALSE(file.ReadFieldNote(note, 2, lines));
}

TEST_F(NoteFileTest, RebuildKeepsTheFirstOfTwoNotesWithOneNumber) {
  MakeNotes({1, 2});
  {
    // A damaged file: a second record numbered 1 that no key points at.
    engine::IsamFile f = engine::IsamFile::Nil;
    // The file is opened and appended to directly, so the twin gets a record but no key.
    engine::OpenIsamFile(f, NoteFileName(state.DataDir), false);
    ASSERT_TRUE(engine::IsamOK);
    ASSERT_TRUE(engine::CreateVarRecBuffer(f));
    NoteRecType twin;
    twin.number = 1;
    twin.lines[0] = "twin";
    auto bytes = PackNote(twin);
    int32_t ref_nr = 0;
    engine::AddVarRec(f, ref_nr, bytes);
    ASSERT_TRUE(engine::IsamOK);
    engine::CloseIsamFile(f);
  }
  EXPECT_TRUE(RebuildNoteIndex(state, ui));
  EXPECT_EQ(ui.LastText(), "Rebuild done");
  // The rebuild leaves FNOTES.MSG behind when it met a duplicate, unlike the clean rebuild above.
  EXPECT_TRUE(std::filesystem::exists(state.DataDir / "FNOTES.MSG"));
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType note;
  uint16_t lines = 0;
  ASSERT_TRUE(file.ReadFieldNote(note, 1, lines));
  // The original note 1 wins over the appended twin.
  EXPECT_EQ(note.lines[0], "note 1");
  ASSERT_TRUE(file.ReadFieldNote(note, 2, lines));
}

TEST_F(NoteFileTest, AFailedRebuildClosesTheOrdinaryWay) {
  int closed = 0;
  bool ended = false;
  state.CloseNormally = [&] { ++closed; };
  state.CloseProgram = [&] { ended = true; };
  EXPECT_FALSE(RebuildNoteIndex(state, ui));  // there is no note file (nor a saved copy)
  EXPECT_EQ(ui.Texts("info"),
            (std::vector<std::string>{"Note rebuild failed  10410",
                                      "Quillo terminating until condition corrected."}));
  // A failed rebuild calls CloseNormally once and never CloseProgram; it also leaves ProgramEnding
  // unset and clears the busy indicator.
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ended);
  EXPECT_FALSE(state.ProgramEnding);
  EXPECT_FALSE(ui.BusyShown());
}

// A note file that cannot be opened names the file, what is wrong with it,
// and the menu item that repairs it when its rebuild does; after that item
// the notes open again.
TEST_F(NoteFileTest, ARefusedOpenNamesTheFileAndTheMenuItemThatRepairsIt) {
  const std::filesystem::path data = state.DataDir / "FNOTES.DAT";
  const std::filesystem::path index = state.DataDir / "FNOTES.IX";
  // This repair hint is added only where a rebuild of the index can fix the problem.
  const std::string repair = "\n\rUtilities > Rebuild Field Note Indexes repairs it.";
  const struct {
    const char* what;
    std::function<void()> leave;
    std::string said;
  } cases[] = {
      // What a run killed while it wrote a note leaves.
      {"changed flag set", [&] { test::MarkChanged(data); },
       "Failed Open Note File 10010\n\r" + data.string() +
           " was not closed properly when Quillo last ran." + repair},
      {"index file missing", [&] { std::filesystem::remove(index); },
       "Failed Open Note File 10010\n\rIts index file " + index.string() + " is missing." +
           repair},
      {"no note file", [&] {
         std::filesystem::remove(data);
         std::filesystem::remove(index);
       },
       "Failed Open Note File 9903\n\r" + data.string() + " is missing."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeNotes({1, 2});
    c.leave();
    // Earlier messages are cleared so that each case sees only its own open message.
    ui.shown.clear();
    NoteFile file(ui, state.DataDir);
    EXPECT_FALSE(file.OpenNoteFile());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{c.said});
    // With the data file gone, no rebuild can repair it, so that case stops after the refused
    // open.
    if (c.said.find(repair) == std::string::npos) continue;
    EXPECT_TRUE(RebuildNoteIndex(state, ui));
    // After the rebuild, the same NoteFile object opens, and the notes made before the damage can
    // be read again.
    ASSERT_TRUE(file.OpenNoteFile()) << ui.LastText();
    NoteRecType note;
    uint16_t lines = 0;
    ASSERT_TRUE(file.ReadFieldNote(note, 2, lines));
    EXPECT_EQ(note.lines[0], "note 2");
  }
}

TEST_F(NoteFileTest, AFileFromAnotherSystemIsFoundWhateverItsCase) {
  MakeNotes({4});
  // Both files are renamed to mixed case, as a file copied from another system might be;
  // existence, open and read must all still find them.
  std::filesystem::rename(state.DataDir / "FNOTES.DAT", state.DataDir / "FNotes.DAT");
  std::filesystem::rename(state.DataDir / "FNOTES.IX", state.DataDir / "FNotes.IX");
  EXPECT_TRUE(NoteFileExists(state.DataDir));
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType note;
  uint16_t lines = 0;
  EXPECT_TRUE(file.ReadFieldNote(note, 4, lines));
}

}  // namespace
}  // namespace quillo
