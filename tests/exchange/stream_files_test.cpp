// Writing and reading stream files: sizes, round trips, notes that must stay
// with their records, and files that are not what they claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"
#include "tests/exchange/stream_fixture.h"
#include "tests/support/hostile_entries.h"
#include "tests/support/meter_log.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

class StreamFiles : public test::StreamFixture {
 protected:
  std::string Bytes(const fs::path& file) { return ReadBytes(file); }
  bool Read(const fs::path& file, int choice = -2) {
    if (choice != -2) ui.choices.push_back(choice);
    return ReadStreamFromFile(state, ui, Pick(file));
  }
  void Write(const fs::path& file) { WriteStreamToFile(state, ui, Pick(file)); }
  bool Said(const std::string& part) const {
    for (const auto& shown : ui.shown)
      if (shown.text.find(part) != std::string::npos) return true;
    return false;
  }
};

// "Write Stream to File" with a name that lacks ".STR": the question names
// the file it will write, which is then the file written; No writes none.
TEST_F(StreamFiles, ANameWithoutTheExtensionIsAskedAboutAsTheFileItWillBe) {
  StreamLive(Sighting(10, kBackyard));
  struct Case {
    const char* picked;
    bool yes;
    const char* asked;  // after the first line
    const char* written;
  } cases[] = {
      {"TRIP.SRS", true, "OK to save it as TRIP.STR, with \".STR\" in place of \".SRS\"?",
       "TRIP.STR"},
      {"OUTING", true, "OK to add \".STR\" and save it as OUTING.STR?", "OUTING.STR"},
      {"KEEP.SRS", false, "OK to save it as KEEP.STR, with \".STR\" in place of \".SRS\"?", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    ui.shown.clear();
    ui.answers = {c.yes};
    Write(dir / c.picked);
    ASSERT_EQ(ui.Texts("confirm").size(), 1u);
    EXPECT_EQ(ui.Texts("confirm")[0],
              std::string("Name doesn't have required .STR extension.\n\r") + c.asked);
    EXPECT_FALSE(fs::exists(dir / c.picked));
    if (*c.written) {
      EXPECT_TRUE(fs::exists(dir / c.written));
    } else {
      EXPECT_EQ(ui.LastText(), "Exiting Save operation");
    }
  }
}

TEST_F(StreamFiles, SizesOfWholeRecordsPassAndAnOlderVersionsSizeGetsTheHints) {
  struct Case {
    size_t size;
    bool passes;
    bool version5_hint;
  } cases[] = {{0, true, false},
               {183, true, false},
               {24888, true, false},
               {272, false, true},
               {200, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ClearStream(state);
    ui.shown.clear();
    const fs::path file = dir / ("S" + std::to_string(c.size) + ".STR");
    std::string bytes(c.size, '\0');
    // Whole records carry names, so the records read are well-formed.
    for (size_t at = 0; at + kStreamRecSize <= c.size && c.passes; at += kStreamRecSize)
      PackStreamRecord(MakeStreamRecord(state, Sighting(10, kBackyard)),
                       reinterpret_cast<uint8_t*>(bytes.data() + at));
    WriteBytes(file, bytes);
    EXPECT_EQ(Read(file), c.passes && c.size > 0 ? true : c.passes);
    // One message either way: what was read, or why nothing was.
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(Said("passes the Version 6 Stream File test"), c.passes);
    EXPECT_EQ(Said("could be a Version 5 Stream File"), c.version5_hint);
    EXPECT_EQ(Said("can't import Version 5 Stream Files"), c.version5_hint);
    EXPECT_EQ(Said("Terminating Stream File Read operation."), !c.passes);
    if (!c.passes) {
      EXPECT_TRUE(Said(file.string()));
    }
    EXPECT_EQ(state.Stream.records.size(), c.passes ? c.size / kStreamRecSize : 0u);
  }
}

TEST_F(StreamFiles, WrittenThenReadGivesTheSameBytesWithAndWithoutNotes) {
  for (bool with_notes : {false, true}) {
    SCOPED_TRACE(with_notes);
    ClearStream(state);
    StreamLive(Sighting(10, kBackyard, "first", with_notes ? 7 : 0), "note seven");
    StreamLive(Sighting(20, kCancun, "second"));
    StreamLive(Sighting(40, kHarris, "third", with_notes ? 9 : 0), "note nine");
    const fs::path first = dir / (with_notes ? "notes.STR" : "plain.STR");
    Write(first);
    // The file and what went into it are named.
    EXPECT_EQ(ui.LastText(),
              "Stream saved - " + first.string() + "\n\r3 records written" +
                  (with_notes ? ", with 2 field notes in " + (dir / "notes.FNR").string() : "") +
                  ".");
    EXPECT_EQ(fs::exists(dir / (with_notes ? "notes.FNR" : "plain.FNR")), with_notes);
    const std::vector<std::string> texts = NoteTexts();

    ClearStream(state);
    ASSERT_TRUE(Read(first));
    EXPECT_TRUE(state.Stream.StreamSource.empty());
    EXPECT_EQ(NoteTexts(), texts);
    const fs::path second = dir / (with_notes ? "again.STR" : "again_plain.STR");
    Write(second);
    EXPECT_EQ(Bytes(second), Bytes(first));
    if (with_notes) {
      EXPECT_EQ(Bytes(dir / "again.FNR"), Bytes(dir / "notes.FNR"));
      EXPECT_EQ(Bytes(dir / "notes.FNR").size(), 2 * kStreamNoteRecSize);
    }
  }
}

TEST_F(StreamFiles, ALowerCaseNameKeepsItsNotesInAnUpperCaseCompanionFoundWhateverItsCase) {
  StreamLive(Sighting(10, kBackyard, "x", 3), "three");
  Write(dir / "trip.str");
  EXPECT_TRUE(fs::exists(dir / "trip.FNR"));
  fs::rename(dir / "trip.FNR", dir / "trip.fnr");
  ClearStream(state);
  ASSERT_TRUE(Read(dir / "trip.str"));
  EXPECT_EQ(NoteTexts(), std::vector<std::string>{"three"});
}

TEST_F(StreamFiles, ALongPathIsWrittenAndReadWhole) {
  const fs::path deep = dir / std::string(70, 'f') / std::string(70, 'g');
  fs::create_directories(deep);
  StreamLive(Sighting(10, kBackyard, "x", 3), "three");
  Write(deep / "a stream with a long name of its own.STR");
  ClearStream(state);
  ASSERT_TRUE(Read(deep / "a stream with a long name of its own.STR"));
  EXPECT_EQ(NoteTexts(), std::vector<std::string>{"three"});
}

TEST_F(StreamFiles, ANameWithoutTheExtensionGetsItWhenTheUserAgrees) {
  StreamLive(Sighting(10, kBackyard));
  ui.answers = {false};
  Write(dir / "TRIP.TXT");
  EXPECT_EQ(ui.LastText(), "Exiting Save operation");
  EXPECT_FALSE(fs::exists(dir / "TRIP.TXT"));
  ui.answers = {true};
  Write(dir / "TRIP.TXT");
  EXPECT_TRUE(fs::exists(dir / "TRIP.STR"));
}

TEST_F(StreamFiles, AStreamWithoutNotesRemovesTheNoteFileOfAnEarlierStreamOfItsName) {
  StreamLive(Sighting(10, kBackyard, "x", 3), "three");
  Write(dir / "TRIP.STR");
  ClearStream(state);
  StreamLive(Sighting(20, kBackyard, "x"));
  Write(dir / "TRIP.STR");
  EXPECT_FALSE(fs::exists(dir / "TRIP.FNR"));
}

// Notes of two files with the same numbers, and a live note after them: each
// record keeps its own note in memory, in a file written from it, and after
// that file is read back.
TEST_F(StreamFiles, ClashingNoteNumbersNeverHandARecordAnotherRecordsNote) {
  StreamLive(Sighting(10, kBackyard, "a", 5), "note of a");
  Write(dir / "A.STR");
  ClearStream(state);
  StreamLive(Sighting(20, kBackyard, "b", 5), "note of b");
  StreamLive(Sighting(40, kBackyard, "c", 6), "note of c");
  Write(dir / "B.STR");
  ClearStream(state);

  ASSERT_TRUE(Read(dir / "A.STR"));
  ASSERT_TRUE(Read(dir / "B.STR", 0));  // Append
  const std::vector<std::string> expected = {"note of a", "note of b", "note of c"};
  EXPECT_EQ(NoteTexts(), expected);

  // A sighting recorded now keeps its note number (a listing of it finds
  // its stream copy by that number); the read note that had it moves.
  StreamLive(Sighting(30, kCancun, "live", 5), "live note");
  EXPECT_EQ(state.Stream.records.back().sighting.note_number, 5);
  const std::vector<std::string> with_live = {"note of a", "note of b", "note of c", "live note"};
  EXPECT_EQ(NoteTexts(), with_live);

  Write(dir / "ALL.STR");
  ClearStream(state);
  ASSERT_TRUE(Read(dir / "ALL.STR"));
  EXPECT_EQ(NoteTexts(), with_live);
}

TEST_F(StreamFiles, AnEditedNoteOfThisDataSetReplacesItsEarlierCopy) {
  StreamLive(Sighting(10, kBackyard, "a", 5), "first words");
  AppendStreamNote(state, Note(5, "second thoughts"));
  EXPECT_EQ(state.Stream.notes.size(), 1u);
  EXPECT_EQ(NoteTexts(), std::vector<std::string>{"second thoughts"});
}

TEST_F(StreamFiles, NotesOfAnotherDataSetMoveWhenThisOneRecordsTheSameNumber) {
  state.DataDir = dir / "OTHER";
  StreamLive(Sighting(10, kBackyard, "there", 4), "recorded there");
  state.DataDir = dir / "SET";
  StreamLive(Sighting(20, kBackyard, "here", 4), "recorded here");
  EXPECT_EQ(state.Stream.records.back().sighting.note_number, 4);
  EXPECT_GE(state.Stream.records.front().sighting.note_number, kFirstMovedNoteNumber);
  const std::vector<std::string> expected = {"recorded there", "recorded here"};
  EXPECT_EQ(NoteTexts(), expected);
}

TEST_F(StreamFiles, ReplaceKeepsTheStreamUntilTheNewFileIsReadWhole) {
  StreamLive(Sighting(10, kBackyard, "kept"));
  ui.choices = {1};  // Replace
  EXPECT_FALSE(ReadStreamFromFile(state, ui, Cancelled()));
  EXPECT_EQ(ui.LastText(), "Aborted Stream file open");
  ASSERT_EQ(state.Stream.records.size(), 1u);

  ui.choices = {-1};  // the choice itself cancelled
  EXPECT_FALSE(ReadStreamFromFile(state, ui, Cancelled()));
  EXPECT_EQ(ui.LastText(), "Stream Read Canceled.");

  // A file that ends in a partial note: nothing is taken.
  StreamLive(Sighting(20, kBackyard, "y", 8), "eight");
  Write(dir / "BAD.STR");
  WriteBytes(dir / "BAD.FNR", Bytes(dir / "BAD.FNR").substr(0, 100));
  ClearStream(state);
  StreamLive(Sighting(40, kHarris, "still here"));
  EXPECT_FALSE(Read(dir / "BAD.STR", 1));
  EXPECT_TRUE(Said("BAD.FNR"));
  EXPECT_TRUE(Said("Nothing was added to the stream."));
  ASSERT_EQ(state.Stream.records.size(), 1u);
  EXPECT_EQ(state.Stream.records.front().sighting.comment, "still here");

  ASSERT_TRUE(fs::remove(dir / "BAD.FNR"));
  EXPECT_TRUE(Read(dir / "BAD.STR", 1));
  ASSERT_EQ(state.Stream.records.size(), 2u);
  EXPECT_EQ(state.Stream.records.front().sighting.comment, "kept");
}

// The stream in memory takes its file's size in one block. A read stopped
// part-way or refused gives back what it took and keeps the stream as it
// was; an appended read leaves one block of both; a Replace, however often,
// leaves only the new file's records.
TEST_F(StreamFiles, TheStreamHoldsItsFilesSizeAndAStopOrAReplaceGivesTheRestBack) {
  constexpr size_t kRecords = 20000;  // four parts of the read
  auto stream_file = [&](DateCodeType last_date) {
    std::string bytes(kRecords * kStreamRecSize, '\0');
    for (size_t k = 0; k < kRecords; ++k) {
      const DateCodeType date = k + 1 == kRecords ? last_date : 950312;
      PackStreamRecord(
          MakeStreamRecord(state, Sighting(10, kBackyard, "seen " + std::to_string(k), 0, date)),
          reinterpret_cast<uint8_t*>(bytes.data() + k * kStreamRecSize));
    }
    return bytes;
  };
  const std::string bytes = stream_file(950312);
  WriteBytes(dir / "BIG.STR", bytes);
  WriteBytes(dir / "TORN.STR", stream_file(951312));  // its last record has no month 13
  const size_t file_bytes = bytes.size();
  const RecordStream& stream = state.Stream;

  ASSERT_TRUE(Read(dir / "BIG.STR"));
  EXPECT_EQ(stream.records.size(), kRecords);
  EXPECT_EQ(stream.records.HeldBytes(), file_bytes);

  ui.cancel = [](int, int poll) { return poll >= 2; };
  EXPECT_FALSE(Read(dir / "BIG.STR", 0));  // Append, stopped half-way
  ui.cancel = nullptr;
  EXPECT_TRUE(Said("Stream Read stopped"));
  EXPECT_EQ(stream.records.size(), kRecords);
  EXPECT_EQ(stream.records.HeldBytes(), file_bytes);

  ASSERT_TRUE(Read(dir / "BIG.STR", 0));  // Append
  EXPECT_EQ(stream.records.size(), 2 * kRecords);
  EXPECT_EQ(stream.records.HeldBytes(), 2 * file_bytes);

  EXPECT_FALSE(Read(dir / "TORN.STR", 1));  // Replace with a file that fails at its end
  EXPECT_TRUE(Said("record 20000 of 20000 is not a sighting record"));
  EXPECT_EQ(stream.records.size(), 2 * kRecords);
  EXPECT_EQ(stream.records.HeldBytes(), 2 * file_bytes);
  EXPECT_EQ(stream.records.front().sighting.comment, "seen 0");
  EXPECT_EQ(stream.records.back().sighting.comment, "seen 19999");

  for (int read = 1; read <= 5; ++read) {
    SCOPED_TRACE(read);
    ASSERT_TRUE(Read(dir / "BIG.STR", 1));  // Replace
    EXPECT_EQ(stream.records.size(), kRecords);
    EXPECT_EQ(stream.records.HeldBytes(), file_bytes);
  }
  Write(dir / "AGAIN.STR");
  EXPECT_EQ(Bytes(dir / "AGAIN.STR"), bytes);
}

// A large stream file and its notes are read with the busy window's meter
// showing and moving over both files, and the windows are let repaint as it
// moves: the busy window is never an empty box for the length of the read,
// and says what it reads and how far it is.
TEST_F(StreamFiles, ReadingALargeFileMovesTheBusyMeterOverBothFiles) {
  constexpr size_t kRecords = 30000, kNotes = 300;
  std::string records(kRecords * kStreamRecSize, '\0');
  std::string notes;
  for (size_t k = 0; k < kRecords; ++k) {
    const bool noted = k % (kRecords / kNotes) == 0;
    const int32_t number = noted ? static_cast<int32_t>(k / (kRecords / kNotes) + 1) : 0;
    PackStreamRecord(MakeStreamRecord(state, Sighting(10, kBackyard, "seen", number)),
                     reinterpret_cast<uint8_t*>(records.data() + k * kStreamRecSize));
    if (noted) AppendStreamNoteBytes(notes, Note(number, "a note"));
  }
  WriteBytes(dir / "LARGE.STR", records);
  WriteBytes(dir / "LARGE.FNR", notes);

  test::MeterLog shown;
  shown.FormsReady = true;
  ASSERT_TRUE(ReadStreamFromFile(state, shown, Pick(dir / "LARGE.STR")));
  EXPECT_EQ(state.Stream.records.size(), kRecords);
  EXPECT_EQ(state.Stream.notes.size(), kNotes);
  // 5.5 MB of records and 2.3 MB of notes, read a part of about 1 MB at a
  // time: the meter fills in steps, the notes' parts included.
  EXPECT_TRUE(shown.FilledInSteps(8)) << ::testing::PrintToString(shown.VisiblePercents());
  EXPECT_GE(shown.pumps, 8);
  EXPECT_FALSE(shown.meter_visible);
  EXPECT_FALSE(shown.BusyShown());
  ASSERT_FALSE(shown.busy_words.empty());
  EXPECT_EQ(shown.busy_words.front(), wait_stages::kReadStreamFile);
  const std::string whole = WithThousands(static_cast<long>(records.size() + notes.size()));
  const std::vector<std::string> named = shown.NamedStages();
  for (const std::string& stage :
       {std::string(wait_stages::kReadStreamFile) + ": 0 of " + whole + " bytes",
        std::string(wait_stages::kReadStreamFile) + ": " + whole + " of " + whole + " bytes"})
    EXPECT_NE(std::find(named.begin(), named.end(), stage), named.end()) << stage;
}

// The stream file, or the note file found beside it by name, is a folder, a
// named pipe, a link to a device or a link loop: the read is refused with a
// message naming that entry, nothing is added, and nothing waits on a pipe.
TEST_F(StreamFiles, AnEntryThatIsNotAFileIsRefusedByName) {
  StreamLive(Sighting(10, kBackyard, "kept"));
  StreamLive(Sighting(20, kBackyard, "noted", 4), "four");
  Write(dir / "GOOD.STR");
  const std::string records = Bytes(dir / "GOOD.STR");
  ClearStream(state);
  StreamLive(Sighting(40, kHarris, "in memory"));
  for (const bool note_file : {false, true}) {
    for (const test::HostileEntry kind : test::kHostileEntries) {
      SCOPED_TRACE((note_file ? "note file: " : "stream file: ") + test::HostileEntryName(kind));
      const fs::path stream = dir / "TRIP.STR";
      // Any letter case of the note file's name is taken.
      const fs::path hostile = note_file ? dir / "trip.fnr" : stream;
      if (note_file) WriteBytes(stream, records);
      test::MakeHostileEntry(hostile, kind);
      ui.shown.clear();
      {
        test::PipeRelease release(hostile);
        EXPECT_FALSE(Read(stream, 0));  // Append
        EXPECT_FALSE(release.Released()) << "the read waited on the pipe";
      }
      EXPECT_TRUE(Said(hostile.string())) << ui.LastText();
      EXPECT_TRUE(Said("Nothing was added to the stream.")) << ui.LastText();
      ASSERT_EQ(state.Stream.records.size(), 1u);
      EXPECT_EQ(state.Stream.records.front().sighting.comment, "in memory");
      test::RemoveHostileEntry(hostile);
      fs::remove(stream);
    }
  }
}

// A file of whole records is read only when every record is a sighting
// record: one that is not makes the whole file refused, named with its
// record and its fault, and nothing joins the stream. Records damaged in
// memory are still named one by one by the import's check.
TEST_F(StreamFiles, HostileRecordsRefuseTheFileAndAreNamedByTheCheck) {
  StreamLive(Sighting(10, kBackyard, "ok"));
  StreamLive(Sighting(20, kBackyard, "bad month"));
  StreamLive(Sighting(40, kBackyard, "long names"));
  StreamLive(Sighting(10, kBackyard, "bad part"));
  StreamLive(Sighting(10, kBackyard, "bad regions"));
  Write(dir / "H.STR");
  const std::string sound = Bytes(dir / "H.STR");
  auto at = [](std::string& bytes, int record, size_t offset) -> char& {
    return bytes[static_cast<size_t>(record) * kStreamRecSize + offset];
  };
  auto hurt = [&](std::string bytes, int record, size_t offset, const std::string& put) {
    std::memcpy(&at(bytes, record, offset), put.data(), put.size());
    return bytes;
  };
  const int32_t bad_date = 951312;  // month 13 in the date code (offset 10)
  const std::string month_13(reinterpret_cast<const char*>(&bad_date), 4);
  struct Case {
    const char* name;
    std::string bytes;
    std::string said;
  } cases[] = {
      {"month 13", hurt(sound, 1, 10, month_13),
       "record 2 of 5 is not a sighting record: its date is not a day of 1930 to 2029"},
      {"long comment", hurt(sound, 2, 28, "\xff"),
       "record 3 of 5 is not a sighting record: its texts run past their fields"},
      {"long species name", hurt(sound, 2, 111, "\xff"), "record 3 of 5"},
      {"long place name", hurt(sound, 2, 148, "\xff"), "record 3 of 5"},
      {"long nation", hurt(sound, 0, 16, "\x03"), "record 1 of 5"},
      {"part of the nation", hurt(sound, 3, 19, "\x07"), "its part of the nation is 7"},
      {"region bit 28", hurt(sound, 4, 23, "\x10"), "record 5 of 5"},
      {"a cut last record", sound + std::string(90, 'x'), "H.STR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearStream(state);
    StreamLive(Sighting(10, kBackyard, "already here"));
    ui.shown.clear();
    WriteBytes(dir / "H.STR", c.bytes);
    EXPECT_FALSE(Read(dir / "H.STR", 0));  // appended, were it read
    EXPECT_TRUE(Said(c.said)) << ui.LastText();
    EXPECT_TRUE(Said((dir / "H.STR").string()));
    EXPECT_TRUE(Said("Nothing was added to the stream."));
    EXPECT_FALSE(Said("passes the Version 6 Stream File test"));
    ASSERT_EQ(state.Stream.records.size(), 1u);
    EXPECT_EQ(state.Stream.records.front().sighting.comment, "already here");
  }

  // The same records in memory (long texts cut to their fields) are each
  // named by the check before an import.
  std::string bytes = sound;
  std::memcpy(&at(bytes, 1, 10), month_13.data(), 4);
  at(bytes, 2, 28) = static_cast<char>(255);
  at(bytes, 2, 111) = static_cast<char>(255);
  at(bytes, 2, 148) = static_cast<char>(255);
  at(bytes, 3, 19) = 7;
  at(bytes, 4, 23) = 0x10;
  ClearStream(state);
  for (int k = 0; k < 5; ++k)
    AppendStreamRecord(state, UnpackStreamRecord(reinterpret_cast<const uint8_t*>(
                                  bytes.data() + static_cast<size_t>(k) * kStreamRecSize)));
  ASSERT_EQ(state.Stream.records.size(), 5u);
  const StreamRecType& long_names = *std::next(state.Stream.records.begin(), 2);
  EXPECT_EQ(long_names.sighting.comment.size(), kCommentMax);
  EXPECT_EQ(long_names.species_name.size(), 36u);
  EXPECT_EQ(long_names.place_name.size(), 30u);

  ui.shown.clear();
  bool stopped = false;
  EXPECT_FALSE(ValidateStream(state, ui, stopped));
  const std::vector<std::string> messages = ui.Texts("mess");
  ASSERT_EQ(messages.size(), 5u);  // the long-named record misses its species and its place
  EXPECT_NE(messages[0].find("Damaged stream record - Gadwall"), std::string::npos);
  EXPECT_NE(messages[0].find("date"), std::string::npos);
  EXPECT_NE(messages[1].find("No Place"), std::string::npos);
  EXPECT_NE(messages[2].find("No species"), std::string::npos);
  EXPECT_NE(messages[3].find("part of the nation is 7"), std::string::npos);
  EXPECT_NE(messages[4].find("region"), std::string::npos);
}

TEST_F(StreamFiles, DamagedDatesAndPartsAreToldApart) {
  struct Case {
    DateCodeType date;
    uint8_t dir;
    ContSetType regions;
    bool sound;
  } cases[] = {
      {10101, kNoDir, 1, true},
      {991231, kEasternDir, 1, true},
      {990229, kNoDir, 1, false},
      {1000101, kNoDir, 1, false},
      {-1, kNoDir, 1, false},
      {950100, kNoDir, 1, false},
      {950132, kNoDir, 1, false},
      {950101, 1, 1, false},
      {950101, kWesternDir, 1, true},
      {950101, kNoDir, 1u << 19, true},
      {950101, kNoDir, 1u << 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.date) + " " + std::to_string(c.dir));
    SightingRecType record = Sighting(10, kBackyard);
    record.date = c.date;
    record.dir = static_cast<CountryDirType>(c.dir);
    record.regions = c.regions;
    EXPECT_EQ(StreamRecordDamage(record).empty(), c.sound);
  }
}

TEST_F(StreamFiles, AStreamThatCannotBeWrittenLeavesNoNoteFileBehind) {
  StreamLive(Sighting(10, kBackyard, "x", 3), "three");
  Write(dir / "missing folder" / "TRIP.STR");
  EXPECT_NE(ui.LastText().find("Invalid file name or bad media"), std::string::npos);
  EXPECT_NE(ui.LastText().find("missing folder"), std::string::npos);

  // A folder where the stream should go: the write is offered again, then
  // given up, and the note file written first goes too.
  fs::create_directories(dir / "TRIP.STR" / "inside");
  ui.answers = {true, false};
  Write(dir / "TRIP.STR");
  // "Re-try? (Y/N)", asked with Yes and No.
  EXPECT_EQ(ui.Texts("confirm").size(), 2u);
  EXPECT_TRUE(ui.Texts("retry").empty());
  EXPECT_FALSE(fs::exists(dir / "TRIP.FNR"));
  EXPECT_TRUE(fs::exists(dir / "TRIP.STR" / "inside"));
}

TEST_F(StreamFiles, WriteSaysSoWhenThereIsNoStream) {
  Write(dir / "NONE.STR");
  EXPECT_EQ(ui.LastText(), "There is no Stream to save.");
  EXPECT_FALSE(fs::exists(dir / "NONE.STR"));
}

TEST_F(StreamFiles, ListingLinesAndTheListingFile) {
  StreamRecType record = MakeStreamRecord(state, Sighting(10, kBackyard, "a comment"));
  EXPECT_EQ(FormatStreamLine(record),
            "Mallard" + std::string(30, ' ') + "Backyard" + std::string(12, ' ') + "Mar 12, 2025");
  record.place_name = std::string(30, 'P');
  record.species_name = std::string(36, 'S');
  const std::string line = FormatStreamLine(record);
  EXPECT_EQ(line.size(), 80u);
  EXPECT_EQ(line.substr(66, 3), "P M");  // a long place name is never glued to the date

  StreamLive(Sighting(10, kBackyard, "a comment"));
  std::vector<std::string> windows;
  std::vector<fs::path> editors;
  StreamListingViews views;
  views.show_window = [&](const fs::path& file, size_t records) {
    windows.push_back(file.filename().string() + " " + std::to_string(records));
  };
  views.open_in_editor = [&](const fs::path& file) {
    editors.push_back(file);
    return true;
  };
  ShowStreamListing(state, ui, views);
  ASSERT_EQ(windows, std::vector<std::string>{"STREAMLI.TXT 1"});
  const std::string text = Bytes(state.DataDir / "STREAMLI.TXT");
  EXPECT_NE(text.find("Editing this text will NOT change the stream data. 1 records.\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("---- a comment\r\n"), std::string::npos);

  for (int k = 1; k < 300; ++k) StreamLive(Sighting(20, kBackyard));
  ShowStreamListing(state, ui, views);
  EXPECT_EQ(windows.size(), 1u);
  EXPECT_EQ(editors.size(), 1u);

  ClearStream(state);
  ShowStreamListing(state, ui, views);
  EXPECT_EQ(ui.LastText(), "No Stream in memory");
}

}  // namespace
}  // namespace quillo
