/*
 * Tests the sighting stream end to end: the 183-byte packed record layout, the StreamRecords
 * container that keeps records packed in one block, appending and syncing sightings, stream notes,
 * validation messages and prompts, clearing, ".STR" file naming and the journal. The Stream
 * fixture builds a small place tree and a world list of one family and two species, so that names
 * and numbers can be resolved. It also counts each call of the stream's Changed callback.
 */
#include "core/rules/stream_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/rules/journal.h"
#include "core/rules/taxon_lists.h"
#include "core/text/path_text.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_ui.h"

namespace quillo {
namespace {

class Stream : public ::testing::Test {
 protected:
  // Backyard hangs under Texas, United States and North America by the last argument, while
  // Nowhere and North America point to 0; validation below relies on this chain to find a nation
  // and a continent.
  void SetUp() override {
    ui.FormsReady = true;
    test::ClearPlaces(state);
    test::SetPlace(state, 1801, 1801, "United States", 2251);
    test::SetPlace(state, 1351, 1351, "Texas", 1801);
    test::SetPlace(state, 1, 1, "Backyard", 1351);
    test::SetPlace(state, 2, 2, "Nowhere", 0);
    test::SetPlace(state, 2251, 2251, "North America", 0);
    // World-list lines are numbered from 1 in the order appended, so the family line comes before
    // both species.
    int line = 0;
    for (const MasterRecType& record : {test::Family("Ducks", "ANSERIFORMES", "ANATIDAE"),
                                        test::Species(10, "Mallard"), test::Species(20, "Gadwall")})
      state.WorldList.Append(record, static_cast<int16_t>(++line));
    SetWorldMode(state);
    // Counting calls lets tests check how often the stream window would be told of a change.
    state.Stream.Changed = [this] { ++changes; };
  }

  // Every sighting built here shares date, nation, regions 5 and comment "x", so two calls with
  // the same species and place compare equal unless a caller edits a field.
  SightingRecType Sighting(int species, int place, const std::string& comment = "x") {
    SightingRecType r;
    r.species = static_cast<int16_t>(species);
    r.place = static_cast<int16_t>(place);
    r.date = 950312;
    r.nation = "US";
    r.regions = 5;
    r.comment = comment;
    r.quantity = 1;
    return r;
  }

  AppState state;
  test::ScriptedUi ui;
  int changes = 0;
};

TEST(StreamRecord, PacksTo183BytesWithZeroedTailAndReadsBack) {
  StreamRecType record;
  record.sighting.link = 99;  // never reaches a file
  record.sighting.species = 10;
  record.sighting.comment = "Comment";
  record.sighting.quantity = 3;
  record.species_name = std::string(40, 'S');  // cut to 36
  record.place_name = "Backyard";
  uint8_t bytes[kStreamRecSize];
  // Filling with 0xEE first means the tail check proves the packer wrote zeros rather than leaving
  // the buffer as it was.
  std::fill(std::begin(bytes), std::end(bytes), 0xEE);
  PackStreamRecord(record, bytes);
  // Byte 0 stays zero although link was 99, so the link is not written.
  EXPECT_EQ(bytes[0], 0);
  // 36 at offset 111 matches the species name cut from 40 to 36 characters, and 8 at offset 148
  // matches the length of "Backyard".
  EXPECT_EQ(bytes[111], 36);
  EXPECT_EQ(bytes[148], 8);
  for (size_t k = 179; k < kStreamRecSize; ++k) EXPECT_EQ(bytes[k], 0) << k;

  StreamRecType back = UnpackStreamRecord(bytes);
  EXPECT_EQ(back.sighting.link, 0);
  EXPECT_EQ(back.sighting.comment, "Comment");
  EXPECT_EQ(back.sighting.quantity, 3);
  EXPECT_EQ(back.species_name, std::string(36, 'S'));
  EXPECT_EQ(back.place_name, "Backyard");
}

// The stream's records live packed in one block: each comes back as it was
// set, the block takes 183 bytes a record, and emptying it frees it.
TEST(StreamRecords, HeldPackedInOneBlockThatEmptyingFrees) {
  // Quantity 65535 exercises the top of a 16-bit range, and note_number is species times 10, so
  // record 1 (species 2) reads back 20.
  auto record = [](int species, const std::string& comment) {
    StreamRecType r;
    r.sighting.species = static_cast<int16_t>(species);
    r.sighting.note_number = species * 10;
    r.sighting.date = 950312;
    r.sighting.nation = "MX";
    r.sighting.comment = comment;
    r.sighting.quantity = 65535;
    r.species_name = "Black-bellied Whistling-Duck";
    r.place_name = "Backyard";
    return r;
  };
  StreamRecType padded = record(3, "blank padded");
  padded.sighting.comment_blank_padded = true;  // an older data set's record

  StreamRecords records;
  records.reserve(3);
  records.push_back(record(1, std::string(kCommentMax, 'c')));
  records.push_back(record(2, ""));
  records.push_back(padded);
  EXPECT_EQ(records.HeldBytes(), 3 * kStreamRecSize);
  EXPECT_EQ(records[0], record(1, std::string(kCommentMax, 'c')));
  EXPECT_EQ(records[1], record(2, ""));
  EXPECT_EQ(records.back(), padded);
  EXPECT_EQ(records.NoteNumber(1), 20);
  // 100001 is above 16 bits, so reading it back shows the held note number keeps the wider value.
  records.SetNoteNumber(1, 100001);
  EXPECT_EQ(records[1].sighting.note_number, 100001);
  uint8_t packed[kStreamRecSize];
  PackStreamRecord(padded, packed);
  // The block's bytes for index 2 equal what PackStreamRecord produces on its own, so records are
  // held in exactly the file layout.
  EXPECT_EQ(std::memcmp(records.Packed(2), packed, kStreamRecSize), 0);
  records.Set(0, record(4, "set"));
  std::vector<int> species;
  for (const StreamRecType& held : records) species.push_back(held.sighting.species);
  EXPECT_EQ(species, (std::vector<int>{4, 2, 3}));

  // Appended to an empty stream a read's block is taken over whole; to a
  // stream with records, both go into one block of the size they need.
  StreamRecords stream;
  // The moved-from container ends with no block, as the HeldBytes check shows.
  stream.Append(std::move(records));
  EXPECT_EQ(stream.HeldBytes(), 3 * kStreamRecSize);
  EXPECT_EQ(records.HeldBytes(), 0u);
  StreamRecords more;
  more.push_back(record(5, "more"));
  stream.Append(std::move(more));
  EXPECT_EQ(stream.size(), 4u);
  EXPECT_EQ(stream.HeldBytes(), 4 * kStreamRecSize);
  EXPECT_EQ(more.HeldBytes(), 0u);
  EXPECT_EQ(stream.back().sighting.comment, "more");

  // Before the erase the stream holds species 4, 2, padded and 5; removing index 1 shifts padded
  // down to index 1.
  stream.erase(1);
  EXPECT_EQ(stream.size(), 3u);
  EXPECT_EQ(stream[1], padded);
  // Erasing from the back to the front ends with no records, and HeldBytes then shows that no
  // block is held.
  for (size_t k = stream.size(); k > 0; --k) stream.erase(k - 1);
  EXPECT_EQ(stream.HeldBytes(), 0u);  // the last record taken frees the block
}

// Only the first append into an empty stream fires Changed, so two appends leave changes at 1; the
// link is cleared and names are looked up from species 20 and place 1.
TEST_F(Stream, AppendCarriesNamesAndTellsTheWindowOnFirstRecordOnly) {
  SightingRecType r = Sighting(20, 1);
  r.link = 7;
  EXPECT_TRUE(AppendSightingToStream(state, r));
  EXPECT_TRUE(AppendSightingToStream(state, Sighting(10, 2)));
  ASSERT_EQ(state.Stream.records.size(), 2u);
  const StreamRecType& first = state.Stream.records.front();
  EXPECT_EQ(first.sighting.link, 0);
  EXPECT_EQ(first.species_name, "Gadwall");
  EXPECT_EQ(first.place_name, "Backyard");
  EXPECT_EQ(state.Stream.records.back().place_name, "Nowhere");
  EXPECT_EQ(changes, 1);
}

TEST_F(Stream, SyncChangesOrRemovesOnlyTheFirstSameRecordAndIgnoresQuantity) {
  SightingRecType a = Sighting(10, 1);
  AppendSightingToStream(state, a);
  AppendSightingToStream(state, a);
  SightingRecType listed = a;
  // Matching ignores quantity, so listed still finds the first copy of a; the edit then brings
  // quantity 9 along with species 20.
  listed.quantity = 9;  // quantity is not compared
  SightingRecType edited = listed;
  edited.species = 20;
  SyncStreamRecord(state, listed, edited, false);
  EXPECT_EQ(state.Stream.records.front().sighting.species, 20);
  EXPECT_EQ(state.Stream.records.front().sighting.quantity, 9);
  EXPECT_EQ(state.Stream.records.front().species_name, "Gadwall");
  EXPECT_EQ(state.Stream.records.back().sighting.species, 10);

  SightingRecType other_comment = a;
  other_comment.comment = "y";
  SyncStreamRecord(state, other_comment, edited, true);  // no match: nothing happens
  EXPECT_EQ(state.Stream.records.size(), 2u);
  // The front now holds species 20, so the first record equal to a is the back one, and that is
  // the one removed.
  SyncStreamRecord(state, a, a, true);
  ASSERT_EQ(state.Stream.records.size(), 1u);
  EXPECT_EQ(state.Stream.records.front().sighting.species, 20);

  // The tail removed, then a new record follows the one before it.
  SyncStreamRecord(state, edited, edited, true);
  EXPECT_TRUE(state.Stream.records.empty());
  AppendSightingToStream(state, a);
  AppendSightingToStream(state, Sighting(20, 2));
  // This removes the tail record (20, 2); the next append must land after the remaining record,
  // giving two records with species 20 last.
  SyncStreamRecord(state, Sighting(20, 2), a, true);
  AppendSightingToStream(state, Sighting(20, 1));
  ASSERT_EQ(state.Stream.records.size(), 2u);
  EXPECT_EQ(state.Stream.records.back().sighting.species, 20);
}

TEST_F(Stream, NotesAreKeptFullSizeAndFoundByNumber) {
  // The note is 8 header bytes plus 125; byte 4 carries the number 42 that FindStreamNote searches
  // by, and byte 8 is ordinary content.
  std::vector<uint8_t> note(8 + 125, 0);
  note[0] = 5;  // a link word that must not travel
  note[4] = 42;
  note[8] = 3;
  EXPECT_TRUE(AppendStreamNote(state, note));
  note[4] = 43;
  AppendStreamNote(state, note);
  const StreamNoteNode* found = FindStreamNote(state, 42);
  ASSERT_NE(found, nullptr);
  // The stored note has size kStreamNoteSize, its link word at byte 0 is zeroed and the rest of
  // the content is kept.
  EXPECT_EQ(found->note.size(), kStreamNoteSize);
  EXPECT_EQ(found->note[0], 0);
  EXPECT_EQ(found->note[8], 3);
  EXPECT_EQ(FindStreamNote(state, 44), nullptr);
}

TEST_F(Stream, ValidateRewritesNumbersAndSaysWhatIsMissing) {
  struct Case {
    const char* species;
    const char* place;
    int place_number;
    ContSetType regions;
    bool valid;
    std::vector<std::string> messages;
  };
  // Names must match exactly, so "gadwall" fails and "Ducks", a family line, is no species. The
  // place number picks the list searched: 400 finds Backyard and is rewritten to 1, 500 searches
  // Cities and 3 searches Sites. For Lost, the place message comes before the species message.
  const Case cases[] = {
      {"Gadwall", "Backyard", 400, 5, true, {}},
      {"gadwall", "Backyard", 1, 5, false, {"No species gadwall\n\rfor sighting at Backyard"}},
      {"Mallard",
       "Backyard",
       500,
       5,
       false,
       {"No Place Backyard in Cities\n\rfor Mallard sighting"}},
      {"Mallard", "Nowhere", 2, 5, false, {"No nation assigned - Mallard\n\rsighting at Nowhere"}},
      {"Mallard", "North America", 0, 5, true, {}},  // number 0 looks among the continents
      {"Mallard",
       "Backyard",
       1,
       0,
       false,
       {"No continent assigned - Mallard\n\rsighting at Backyard"}},
      {"Ducks",
       "Lost",
       3,
       5,
       false,
       {"No Place Lost in Sites\n\rfor Ducks sighting",
        "No species Ducks\n\rfor sighting at Lost"}},
  };
  for (const Case& c : cases) {
    ui.shown.clear();
    StreamRecType record;
    // Species 99 is on no list, so a valid case proves the number was rewritten from the species
    // name.
    record.sighting = Sighting(99, c.place_number);
    record.sighting.regions = c.regions;
    record.species_name = c.species;
    record.place_name = c.place;
    EXPECT_EQ(ValidateStreamRecord(state, ui, record, true), c.valid) << c.species << c.place;
    EXPECT_EQ(ui.Texts("mess"), c.messages) << c.species << c.place;
    if (c.valid) {
      EXPECT_EQ(record.sighting.species, c.species == std::string("Gadwall") ? 20 : 10);
      EXPECT_EQ(record.sighting.place, c.place == std::string("Backyard") ? 1 : 2251);
    }
  }
}

TEST_F(Stream, ValidateStreamAsksAfterEveryTenthBadRecord) {
  // Starting stopped at true shows that ValidateStream itself resets it when the user keeps going.
  bool stopped = true;
  EXPECT_FALSE(ValidateStream(state, ui, stopped));
  EXPECT_EQ(ui.Texts("mess"), std::vector<std::string>{"Sighting Stream Empty"});
  for (int k = 0; k < 25; ++k) {
    StreamRecType bad;
    bad.sighting = Sighting(10, 1);
    bad.species_name = "Nobody";
    bad.place_name = "Backyard";
    AppendStreamRecord(state, bad);
  }
  ui.shown.clear();
  // With 25 bad records the user is asked after the 10th and the 20th; answering yes both times
  // shows all 25 messages.
  ui.answers = {true, true};
  EXPECT_FALSE(ValidateStream(state, ui, stopped));
  EXPECT_FALSE(stopped);
  EXPECT_EQ(ui.Texts("confirm").size(), 2u);
  EXPECT_EQ(ui.Texts("mess").size(), 25u);

  ui.shown.clear();
  // Answering no at the first question stops after 10 messages and sets stopped.
  ui.answers = {false};
  EXPECT_FALSE(ValidateStream(state, ui, stopped));
  EXPECT_TRUE(stopped);
  EXPECT_EQ(ui.Texts("mess").size(), 10u);
}

TEST_F(Stream, ClearEmptiesBothListsAndEndsStreaming) {
  state.Stream.Streaming = true;
  state.Stream.StreamSource = "BIRDS";
  AppendSightingToStream(state, Sighting(10, 1));
  AppendStreamNote(state, std::vector<uint8_t>(8, 0));
  ClearStream(state);
  EXPECT_TRUE(state.Stream.records.empty());
  EXPECT_EQ(state.Stream.records.HeldBytes(), 0u);  // the block itself is gone
  EXPECT_TRUE(state.Stream.notes.empty());
  EXPECT_FALSE(state.Stream.Streaming);
  EXPECT_TRUE(state.Stream.StreamSource.empty());
}

TEST(StreamFileName, ExtensionReplacedOrAppendedAndNeverCut) {
  const std::string long_name(60, 'n');
  // A dot in a folder name is not taken as an extension, a trailing dot or a one-letter extension
  // is replaced, and 60-character names are never shortened.
  const std::pair<std::string, std::string> cases[] = {
      {"TRIP", "TRIP.STR"},
      {"TRIP.TXT", "TRIP.STR"},
      {"TRIP.", "TRIP.STR"},
      {"TRIP.A", "TRIP.STR"},
      {"/home/u/my.folder/TRIP", "/home/u/my.folder/TRIP.STR"},
      {long_name, long_name + ".STR"},
      {long_name + ".DAT", long_name + ".STR"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(AddStrExtension(name), expected) << name;
}

// The question before a stream file's name gets ".STR" names the file that
// will be written, and says whether ".STR" is added or takes the place of
// the extension typed.
TEST(StreamFileName, TheQuestionNamesTheFileThatWillBeWritten) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/TRIP", "OK to add \".STR\" and save it as TRIP.STR?"},
      {"/home/u/TRIP.SRS", "OK to save it as TRIP.STR, with \".STR\" in place of \".SRS\"?"},
      {"/home/u/my.folder/TRIP.A", "OK to save it as TRIP.STR, with \".STR\" in place of \".A\"?"},
      {"/home/u/my.folder/TRIP", "OK to add \".STR\" and save it as TRIP.STR?"},
      {"/home/u/\xC5\x81\xC3\xB3"
       "d\xC5\xBA.txt",
       "OK to save it as \xC5\x81\xC3\xB3"
       "d\xC5\xBA.STR, with \".STR\" in place of \".txt\"?"},
  };
  for (const auto& [name, asked] : cases) {
    SCOPED_TRACE(name);
    const std::string question = StrExtensionQuestion(name);
    // Every question starts with the same fixed first line; the part after the first '\r' is
    // converted with MessageUtf8 before comparison.
    EXPECT_EQ(question.rfind("Name doesn't have required .STR extension.\n\r", 0), 0u);
    EXPECT_EQ(MessageUtf8(question.substr(question.find('\r') + 1)), asked);
  }
}

TEST_F(Stream, JournalFindsSpeciesPlaceAndDateAndKeepsTheEntryState) {
  SightingRecType r = Sighting(10, 1);
  EXPECT_FALSE(IsInJournal(state, r));
  // A journal node holds the entry number given, then species, place and date; comment and other
  // fields are not stored.
  AppendToJournal(state, 17, r);
  EXPECT_EQ(state.Journal.back(), (JournalNodeType{17, 10, 1, 950312}));
  SightingRecType other = r;
  other.comment = "different comment, same sighting";
  EXPECT_TRUE(IsInJournal(state, other));
  other.date = 950313;
  EXPECT_FALSE(IsInJournal(state, other));

  EXPECT_TRUE(JournalNodeMatches(state.Journal.back(), r));
  SightingRecType deleted = r;
  // A link of -1 keeps an otherwise equal sighting from matching the node.
  deleted.link = -1;
  EXPECT_FALSE(JournalNodeMatches(state.Journal.back(), deleted));
  EXPECT_FALSE(JournalNodeMatches(state.Journal.back(), Sighting(20, 1)));

  state.CurPlace = 1;
  state.CurDate = 950312;
  state.CurComment = "kept";
  state.CurNation = "US";
  state.CurConts = 5;
  // Save and restore bring back place, comment and nation as they were when saved, whatever was
  // changed in between.
  SaveEntryState(state);
  state.CurPlace = 2;
  state.CurComment = "changed";
  state.CurNation = "..";
  RestoreEntryState(state);
  EXPECT_EQ(state.CurPlace, 1);
  EXPECT_EQ(state.CurComment, "kept");
  EXPECT_EQ(state.CurNation, "US");
}

}  // namespace
}  // namespace quillo
