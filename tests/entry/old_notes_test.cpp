/*
 * Tests converting an old field-note file of fixed-size records into the current note file.
 * OldRecord builds one old record byte by byte, and WriteFixture joins several such records and a
 * cut tail into FLDNOTES.QLO. Read opens the converted note file and fetches one note by number.
 * The tests check which records become notes and how their lines are cleaned. They also check the
 * messages shown, and which files exist after success, a failed run, an unreadable old file, both
 * old and new files present, or no old file at all.
 */
#include "entry/old_notes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/io/safe_replace.h"
#include "tests/entry/entry_fixture.h"

namespace quillo {
namespace {

using test::EntryFixture;
namespace fs = std::filesystem;

// One old record: each line as (length byte, text); unlisted lines unused.
std::string OldRecord(const std::vector<std::pair<int, std::string>>& lines) {
  std::string record(kOldNoteRecSize, '\0');
  for (int i = 0; i < kOldNoteLines; ++i) record[static_cast<size_t>(61 * i + 1)] = '\xff';
  for (size_t i = 0; i < lines.size(); ++i) {
    record[61 * i] = static_cast<char>(lines[i].first);
    // A listed line's text overwrites the 0xff marker, but an empty text writes nothing, so a line
    // given as {0, ""} keeps the marker.
    record.replace(61 * i + 1, lines[i].second.size(), lines[i].second);
  }
  return record;
}

class OldNotes : public EntryFixture {
 protected:
  void WriteOldFile(const std::string& contents) {
    std::ofstream out(state.DataDir / "FLDNOTES.QLO", std::ios::binary);
    out << contents;
  }
  void WriteFixture() {
    std::string trailing = "sixty" + std::string(55, ' ');
    // Note 1 mixes a full 60-byte line padded with blanks, an empty line, and a line whose text
    // itself begins with the 0xff marker. Note 3 has a length byte above 60. The last 100 bytes
    // are too few for a whole record.
    WriteOldFile(OldRecord({{4, "zero"}}) +  // record 0: no note
                 OldRecord({{5, "first"}, {60, trailing}, {0, ""}, {3, "\xffxx"}, {4, "last"}}) +
                 OldRecord({}) +                            // note 2: all unused
                 OldRecord({{70, std::string(60, 'L')}}) +  // damaged length byte
                 std::string(100, 'x'));                    // a partial record
  }
  NoteRecType Read(int32_t number, uint16_t& lines) {
    NoteFile file(ui, state.DataDir);
    EXPECT_TRUE(file.OpenNoteFile());
    NoteRecType note;
    EXPECT_TRUE(file.ReadFieldNote(note, number, lines)) << number;
    return note;
  }
};

TEST_F(OldNotes, ConvertKeepsNumbersAndCleansLines) {
  WriteFixture();
  {
    std::ofstream earlier(state.DataDir / "OLDNOTES.QLO");
    earlier << "an earlier conversion";
  }
  // A leftover OLDNOTES.QLO does not stop the run; the size check at the end shows it is replaced
  // by the whole old file.
  ASSERT_TRUE(ConvertOldNotes(state.DataDir, ui));
  uint16_t lines = 0;
  NoteRecType one = Read(1, lines);
  // Note 1 reports 5 lines although its fourth line, which starts with the marker, comes back
  // empty.
  EXPECT_EQ(lines, 5);
  EXPECT_EQ(one.lines[0], "first");
  EXPECT_EQ(one.lines[1], "sixty");  // trailing blanks gone
  EXPECT_EQ(one.lines[3], "");       // unused line
  EXPECT_EQ(one.lines[4], "last");
  Read(2, lines);
  EXPECT_EQ(lines, 0);
  NoteRecType three = Read(3, lines);
  EXPECT_EQ(three.lines[0], std::string(60, 'L'));
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType none;
  EXPECT_FALSE(file.ReadFieldNote(none, 4, lines));  // the partial record is no note

  EXPECT_EQ(ui.Texts("mess")[0], "It's time to convert your old Field Note file");
  EXPECT_EQ(ui.Texts("mess")[1], "L + 70 rec 3 line 1");
  EXPECT_EQ(ui.Texts("mess")[2], "Old Note file saved as OLDNOTES.QLO");
  // F1 in each of the conversion's messages opens the guide's chapter on
  // older data sets.
  for (const auto& shown : ui.shown) {
    EXPECT_EQ(shown.work, "older") << shown.text;
    if (shown.text == "Old Note file saved as OLDNOTES.QLO") break;
  }
  EXPECT_FALSE(fs::exists(state.DataDir / "FLDNOTES.QLO"));
  std::string kept;
  ASSERT_TRUE(ReadWholeFile(state.DataDir / "OLDNOTES.QLO", kept));
  // Four whole records plus the 100-byte tail: the old file is kept byte for byte under its new
  // name.
  EXPECT_EQ(kept.size(), 4 * kOldNoteRecSize + 100);
}

TEST_F(OldNotes, AFailedConversionLeavesNoNewFiles) {
  WriteFixture();
  test::FailingNoteCalls calls;
  calls.fail_at = {3};  // the record of note 2
  state.CheckOldNotes = true;
  // The third note call is made to fail. The run then returns false and leaves no note file, no
  // FNOTES.IX and no OLDNOTES.QLO, while FLDNOTES.QLO stays in place.
  EXPECT_FALSE(ConvertOldNotes(state.DataDir, ui, &calls));
  EXPECT_EQ(ui.Texts("mess").back(), "Failed Add Field Note Record");
  EXPECT_FALSE(NoteFileExists(state.DataDir));
  EXPECT_FALSE(fs::exists(state.DataDir / "FNOTES.IX"));
  EXPECT_TRUE(fs::exists(state.DataDir / "FLDNOTES.QLO"));
  EXPECT_FALSE(fs::exists(state.DataDir / "OLDNOTES.QLO"));
}

TEST_F(OldNotes, AnUnreadableOldFileIsReported) {
  fs::create_directory(state.DataDir / "FLDNOTES.QLO");  // cannot be read as a file
  EXPECT_FALSE(CheckForOldNotes(state, ui));
  // A failed read keeps CheckOldNotes set, so the check runs again next time.
  EXPECT_TRUE(state.CheckOldNotes);  // the next attempt tries again
  EXPECT_NE(ui.Texts("mess").back().find("FLDNOTES.QLO"), std::string::npos);
  EXPECT_FALSE(NoteFileExists(state.DataDir));
}

TEST_F(OldNotes, BothFilesStopTheEditorEveryTime) {
  WriteFixture();
  MakeNotes({1});
  // With both old and new files present, each check refuses and raises a fresh attention message,
  // and the flag stays set after each attempt.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(CheckForOldNotes(state, ui));
    EXPECT_TRUE(state.CheckOldNotes);
  }
  ASSERT_EQ(ui.Texts("attention").size(), 2u);
  EXPECT_EQ(ui.Texts("attention")[0].substr(0, 46),
            "ERROR! Both old and new Field Note files exist");
}

TEST_F(OldNotes, NoOldFileMeansNoMoreChecks) {
  // Without FLDNOTES.QLO the check passes, clears CheckOldNotes so it is not repeated, and shows
  // nothing.
  EXPECT_TRUE(CheckForOldNotes(state, ui));
  EXPECT_FALSE(state.CheckOldNotes);
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace quillo
