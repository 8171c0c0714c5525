#include "reports/listing_window.h"

#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/journal.h"
#include "core/rules/seen_marks.h"
#include "core/rules/stream_list.h"
#include "entry/field_note_editor.h"
#include "tests/reports/listing_fixture.h"
#include "tests/support/guide_section.h"

namespace quillo::test {
namespace {

namespace fs = std::filesystem;

// A listing of every record in date order, shown in the window's logic.
class ListingWindow : public ListingFixture {
 protected:
  void SetUp() override {
    ListingFixture::SetUp();
    state.DataDir = dir.path();
    listings.Host().ShowListing = [this](ListingResult result) { logic.Show(std::move(result)); };
    logic.Hooks().EditRecord = [this](SightingRecType& record, RecordEditFlags& flags) {
      if (edits.empty()) return false;
      edits.front()(record, flags);
      edits.erase(edits.begin());
      flags.EditChanged = true;
      return true;
    };
  }
  void TearDown() override {
    if (logic.IsOpen()) logic.Close();
    ListingFixture::TearDown();
  }
  // n records of Mallard at the Backyard, one a day from 1 Jan 2001.
  void AddDays(int n) {
    for (int i = 0; i < n; ++i) Add(10, kBackyard, D(2001, 1, 1) + i, "c" + std::to_string(i));
  }
  void Open() {
    sightings.CloseSF();
    state.ListSequence = kByDate;
    listings.BuildListing();
    ASSERT_TRUE(logic.IsOpen());
  }
  std::vector<DateCodeType> Shown() {
    std::vector<DateCodeType> dates;
    for (int k = 0; k < logic.ListingCount(); ++k) dates.push_back(logic.Slot(k).date);
    return dates;
  }
  // Reads record `ref` from the file as it stands; false when deleted.
  bool Stored(int32_t ref, SightingRecType& record) {
    std::array<uint8_t, kSightingRecSize> bytes{};
    engine::GetRec(listings.File().SightFile(), ref, bytes);
    record = UnpackSighting(bytes.data());
    return engine::IsamOK && record.link == 0;
  }

  // Stores notes under the given numbers, each with the given lines.
  void StoreNotes(const std::vector<std::pair<int32_t, std::vector<std::string>>>& notes) {
    NoteFile file(ui, state.DataDir);
    if (!file.OpenNoteFile()) {
      ASSERT_TRUE(file.CreateNoteFile() && file.OpenNoteFile());
    }
    file.ConvertingNotes = true;
    for (const auto& [number, lines] : notes) {
      NoteRecType note;
      ClearNoteRecord(note);
      note.number = number;
      for (size_t i = 0; i < lines.size(); ++i) note.lines[i] = lines[i];
      ASSERT_TRUE(file.WriteFieldNote(note)) << number;
    }
    ASSERT_TRUE(file.CloseNoteFile());
    ui.shown.clear();  // the first open of a missing file says so
  }

  Listings listings{state, ui};
  ListingWindowLogic logic{state, ui, listings};
  std::vector<std::function<void(SightingRecType&, RecordEditFlags&)>> edits;
};

TEST_F(ListingWindow, WindowPositionsForShortAndLongListings) {
  struct Case {
    int records;
    int slots_at_start;
    size_t last_page_start;
  };
  for (const Case c : {Case{3, 3, 0}, Case{9, 9, 0}, Case{10, 10, 0}, Case{11, 10, 1}}) {
    SCOPED_TRACE(c.records);
    // Each listing in a data-set folder of its own.
    TempDir folder;
    {
      SightingFile file(ui, (folder / "SIGHTING").string());
      ASSERT_TRUE(file.CreateSightingFile());
      for (int i = 0; i < c.records; ++i) {
        SightingRecType r;
        r.species = 10;
        r.place = kBackyard;
        r.date = D(2001, 1, 1) + i;
        PlaceFields(r);
        int32_t ref = 0;
        ASSERT_TRUE(file.AddSightingRecord(r, ref));
      }
      file.CloseSF();
    }
    state.DataDir = folder.path();
    state.ListSequence = kByDate;
    listings.BuildListing();
    ASSERT_TRUE(logic.IsOpen());
    EXPECT_EQ(logic.ListingCount(), c.slots_at_start);
    EXPECT_EQ(logic.SelectedCount(), static_cast<size_t>(c.records));
    EXPECT_EQ(logic.Slot(0).date, D(2001, 1, 1));
    // Rows past the filled slots are empty positions.
    logic.HighlightRow(19);
    EXPECT_EQ(logic.HighlightedPosition(), static_cast<size_t>(std::min(c.records, 10)));
    // Page down until the window's first record is the listing's last.
    for (int i = 0; i < 3; ++i) logic.PageDown();
    EXPECT_EQ(logic.First(), static_cast<size_t>(c.records - 1));
    EXPECT_EQ(logic.ListingCount(), 1);
    logic.PageDown();
    EXPECT_EQ(logic.First(), static_cast<size_t>(c.records - 1));
    logic.LastPage();
    EXPECT_EQ(logic.First(), c.last_page_start);
    logic.FirstPage();
    EXPECT_EQ(logic.First(), 0u);
    // Scrolling at the top does nothing; at row 19 it moves one record.
    logic.ScrollUp();
    EXPECT_EQ(logic.First(), 0u);
    logic.HighlightRow(19);
    logic.ScrollDown();
    EXPECT_EQ(logic.First(), 1u);
    logic.HighlightRow(0);
    logic.ScrollUp();
    EXPECT_EQ(logic.First(), 0u);
    logic.Close();
    ui.shown.clear();
  }
}

// Down and Up (NextRecord, PreviousRecord) move one record from either of
// its lines, to the first line of the next or previous record; the window
// moves at its edges and stops at the listing's ends.
TEST_F(ListingWindow, DownAndUpMoveOneRecordFromEitherLine) {
  AddDays(23);
  Open();
  struct Case {
    const char* what;
    size_t first;
    int row;
    bool down;
    size_t first_after;
    int row_after;
  };
  const Case cases[] = {
      {"first line, down", 0, 0, true, 0, 2},
      {"comment line, down", 0, 1, true, 0, 2},
      {"comment line of the window's last, down", 0, 19, true, 1, 18},
      {"first line of the window's last, down", 0, 18, true, 1, 18},
      {"comment line, up", 0, 5, false, 0, 2},
      {"first line, up", 0, 4, false, 0, 2},
      {"window's first, up", 5, 1, false, 4, 0},
      {"listing's first comment line, up", 0, 1, false, 0, 0},
      {"listing's first, up", 0, 0, false, 0, 0},
      {"listing's last, down", 13, 19, true, 13, 19},
      {"the last of a short window, down", 20, 4, true, 20, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logic.MoveTo(c.first);
    logic.HighlightRow(c.row);
    c.down ? logic.NextRecord() : logic.PreviousRecord();
    EXPECT_EQ(logic.First(), c.first_after);
    EXPECT_EQ(logic.Row(), c.row_after);
  }
}

TEST_F(ListingWindow, TheJournalOpensOnItsLastPage) {
  AddDays(14);
  for (const Row& row : rows)
    state.Journal.push_back({row.ref, row.record.species, row.record.place, row.record.date});
  state.Options.JournalToBottom = true;
  sightings.CloseSF();
  ListingRequest request;
  request.kind = ListingKind::kJournal;
  listings.RunListing(request);
  ASSERT_TRUE(logic.IsOpen());
  EXPECT_EQ(logic.First(), 4u);
  EXPECT_EQ(logic.Row(), 19);
  EXPECT_EQ(logic.HighlightedPosition(), 14u);
}

TEST_F(ListingWindow, DeletingTheFirstTheLastAndTheOnlyRecord) {
  AddDays(12);
  Open();
  const int32_t first = rows[0].ref;
  ui.answers = {true};
  logic.Delete();
  EXPECT_EQ(logic.SelectedCount(), 11u);
  EXPECT_EQ(logic.Slot(0).date, D(2001, 1, 2));
  SightingRecType record;
  EXPECT_FALSE(Stored(first, record));
  EXPECT_TRUE(logic.MarksNeedRecompute());
  // The deleted record is no longer handed to print or export.
  EXPECT_EQ(std::count(logic.Records().begin(), logic.Records().end(), first), 0);

  // The last record alone in the window's first slot: the window starts one earlier.
  logic.PageDown();
  logic.PageDown();
  ASSERT_EQ(logic.First(), 10u);
  ASSERT_EQ(logic.ListingCount(), 1);
  ui.answers = {true};
  logic.Delete();
  EXPECT_EQ(logic.SelectedCount(), 10u);
  EXPECT_EQ(logic.First(), 9u);
  EXPECT_EQ(logic.ListingCount(), 1);
  EXPECT_EQ(logic.Slot(0).date, D(2001, 1, 11));

  // No answer is No: nothing is deleted.
  logic.Delete();
  EXPECT_EQ(logic.SelectedCount(), 10u);
  // An empty position.
  logic.HighlightRow(5);
  logic.Delete();
  EXPECT_EQ(ui.LastText(), "Empty Position");
}

TEST_F(ListingWindow, DeletingTheOnlyRecordClosesTheWindow) {
  AddDays(1);
  Open();
  bool hidden = false;
  logic.Hooks().Hide = [&] { hidden = true; };
  ui.answers = {true};
  logic.Delete();
  EXPECT_TRUE(std::any_of(ui.shown.begin(), ui.shown.end(), [](const auto& shown) {
    return shown.text == "Last selected record deleted";
  }));
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(logic.IsOpen());
  EXPECT_FALSE(state.ListingOpen);
}

TEST_F(ListingWindow, AnEarlySpeciesChangeRecomputesTheMarksAtClose) {
  AddDays(3);
  Open();
  // First edit: the species; second (no mass modify): the comment only.
  edits.push_back([](SightingRecType& r, RecordEditFlags& f) {
    r.species = 40;
    f.EditSpecies = true;
  });
  edits.push_back([](SightingRecType& r, RecordEditFlags& f) {
    r.comment = "only the comment";
    f.EditQuantity = true;
  });
  ui.answers = {true};
  logic.Edit(true);
  EXPECT_EQ(logic.Slot(0).species, 40);
  logic.HighlightRow(2);
  ui.answers = {true};
  logic.Edit(true);  // the Edit button never asks for mass modify
  EXPECT_EQ(logic.Slot(1).comment, "only the comment");
  EXPECT_TRUE(logic.MarksNeedRecompute());
  bool redrawn = false;
  logic.Hooks().MarksRecomputed = [&] { redrawn = true; };
  logic.Close();
  EXPECT_TRUE(redrawn);
  EXPECT_TRUE(state.MasterChanged);
  ASSERT_TRUE(sightings.OpenSF());
  EXPECT_EQ(FindMasterRecord(state, ui, 40)->record.seen_mark, '*');
  // The edited record is found under its new species key only.
  std::string key;
  SightingRecType stored = rows[0].record;
  stored.species = 40;
  BuildSightingKey(stored, kSpeciesKey, key);
  int32_t ref = 0;
  engine::FindKey(sightings.SightFile(), kSpeciesKey, ref, key);
  EXPECT_TRUE(engine::IsamOK);
  EXPECT_EQ(ref, rows[0].ref);
}

TEST_F(ListingWindow, MassModifyAppliesTheModelWithoutTheEditor) {
  AddDays(3);
  rows[1].record.comment = "12 a pair";
  {
    // Record 2's comment starts with a number the mass modify keeps.
    ASSERT_TRUE(sightings.OpenSF());
    std::array<uint8_t, kSightingRecSize> bytes{};
    SightingRecType r = rows[1].record;
    PackSighting(r, bytes.data());
    engine::PutRec(sightings.SightFile(), rows[1].ref, bytes);
  }
  Open();
  edits.push_back([](SightingRecType& r, RecordEditFlags& f) {
    r.place = kBigBend;
    r.comment = "moved";
    f.EditPlace = true;
    f.EditQuantity = true;
  });
  ui.answers = {true};
  logic.Edit(false);
  logic.HighlightRow(2);
  ui.answers = {true};  // "Do you want to do mass modifications?"
  logic.Edit(false);
  EXPECT_TRUE(logic.MassModify());
  EXPECT_TRUE(edits.empty());
  EXPECT_EQ(logic.Slot(1).place, kBigBend);
  EXPECT_EQ(logic.Slot(1).comment, "12 moved");
  SightingRecType stored;
  ASSERT_TRUE(Stored(rows[1].ref, stored));
  EXPECT_EQ(stored.place, kBigBend);
  // The quantity is not taken.
  EXPECT_EQ(stored.quantity, 1);
}

// The questions of an edit, whether to write the edited record and whether
// to modify more records alike, belong to the guide's part on editing a
// record, which F1 in them opens and which quotes them.
TEST_F(ListingWindow, TheEditsQuestionsAreTheGuidesPartOnEditing) {
  AddDays(3);
  Open();
  auto move = [](SightingRecType& r, RecordEditFlags& f) {
    r.place = kBigBend;
    f.EditPlace = true;
  };
  edits = {move, move};
  ui.answers = {true};  // written
  logic.Edit(false);
  logic.HighlightRow(1);
  ui.answers = {false, false};  // no mass modify; the next edit not written
  logic.Edit(false);
  EXPECT_TRUE(edits.empty());
  const std::string part = GuideSection("editing");
  int asked = 0;
  for (const auto& shown : ui.shown) {
    for (const char* question :
         {"OK to write modified record to disk?", "Do you want to do mass modifications?"}) {
      if (shown.text.rfind(question, 0) != 0) continue;
      ++asked;
      EXPECT_EQ(shown.work, "editing") << question;
      EXPECT_NE(part.find(question), std::string::npos) << question;
    }
  }
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(ui.GuideWork(), "");
}

// Mass modify with the disk full: the record whose new key finds no room is
// left as it was, with one message that says so; once there is room the
// same record is changed, and the listing's close leaves a file that opens
// without a repair.
TEST_F(ListingWindow, MassModifyOnAFullDiskSaysSoOnceAndWorksOnceThereIsRoom) {
  AddDays(400);
  Open();
  edits.push_back([](SightingRecType& r, RecordEditFlags& f) {
    r.place = kBigBend;
    f.EditPlace = true;
  });
  ui.answers = {true};
  logic.Edit(false);
  ASSERT_EQ(logic.Slot(0).place, kBigBend);
  bool refused = false;
  for (int page = 0; page < 40 && !refused; ++page) {
    for (int k = 0; k < logic.ListingCount() && !refused; ++k) {
      logic.HighlightRow(2 * k);  // a record takes two rows
      if (logic.Slot(k).place == kBigBend) continue;
      const SightingRecType before = logic.Slot(k);
      ui.shown.clear();
      ui.answers = {true};  // "Do you want to do mass modifications?", asked once
      engine::SetDiskSpaceForTesting(0);
      logic.Edit(false);
      engine::SetDiskSpaceForTesting(-1);
      if (logic.Slot(k).place == kBigBend) continue;
      refused = true;
      ASSERT_EQ(ui.Texts("mess").size(), 1u) << ui.LastText();
      const std::string said = ui.Texts("mess")[0];
      EXPECT_EQ(said.substr(0, said.find('\n')), "Disk full -- the record is unchanged.");
      SightingRecType stored;
      ASSERT_TRUE(Stored(logic.Records()[logic.First() + static_cast<size_t>(k)], stored));
      EXPECT_EQ(stored, before);

      // Room again: the same record is changed in the same run.
      ui.shown.clear();
      logic.Edit(false);
      EXPECT_EQ(logic.Slot(k).place, kBigBend);
      EXPECT_TRUE(ui.Texts("mess").empty()) << ui.LastText();
    }
    logic.PageDown();
  }
  ASSERT_TRUE(refused) << "no change needed more room";
  logic.Close();
  SightingFile again(ui, sightings.SightFileName());
  ASSERT_TRUE(again.OpenSF()) << engine::IsamError;
  for (int key_nr : {kSpeciesKey, kPlaceKey, kDateKey})
    EXPECT_EQ(engine::UsedKeys(again.SightFile(), key_nr), 400);
  EXPECT_EQ(engine::UsedRecs(again.SightFile()), 400);
  again.CloseSF();
}

TEST_F(ListingWindow, AnEditKeepsTheEntryState) {
  AddDays(1);
  Open();
  state.CurPlace = 7;
  edits.push_back([this](SightingRecType& r, RecordEditFlags& f) {
    state.CurPlace = 99;  // the places table leaves its choice here
    r.place = kBigBend;
    f.EditPlace = true;
  });
  ui.answers = {true};
  logic.Edit(true);
  EXPECT_EQ(state.CurPlace, 7);
  EXPECT_EQ(logic.Slot(0).place, kBigBend);
}

TEST_F(ListingWindow, ANewFieldNoteAndADeletedOneAreWrittenToTheRecord) {
  AddDays(2);
  Open();
  std::vector<std::string> titles;
  int32_t answer = 17;
  logic.Hooks().EditNote = [&](int32_t& note, const std::string& title, const std::string& sub) {
    titles.push_back(title + "|" + sub);
    note = answer;
  };
  logic.Note();
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "Mallard :::: Backyard |Jan  1, 2001 :::: c0");
  SightingRecType stored;
  ASSERT_TRUE(Stored(rows[0].ref, stored));
  EXPECT_EQ(stored.note_number, 17);
  EXPECT_EQ(logic.Texts(0, false).comment, "@ c0");
  answer = 0;  // deleted in the editor
  logic.Note();
  ASSERT_TRUE(Stored(rows[0].ref, stored));
  EXPECT_EQ(stored.note_number, 0);
  logic.HighlightRow(7);
  logic.Note();
  EXPECT_EQ(ui.LastText(), "Empty Position");
}

// The field-note window as the scan shows it: each note is looked at and
// left with Esc (Cancel), or, at `stop_at`, Delete and then Cancel.
class ScanNoteView : public FieldNoteView {
 public:
  void ShowModal(FieldNoteEditor& editor) override {
    shown.push_back(editor.NumPanelText());
    if (shown.size() == stop_at) {
      EXPECT_FALSE(editor.Delete());
    }
    editor.Cancel();
  }
  std::vector<std::string> shown;
  size_t stop_at = 0;
};

TEST_F(ListingWindow, TheNoteScanShowsEveryStoredNoteInNumberOrder) {
  AddDays(1);
  StoreNotes({{2500, {"late", "", "after a gap"}}, {1, {"first"}}, {2, {"  second", " "}}});
  Open();
  ScanNoteView view;
  logic.Hooks().ShowScanNote = [&](int32_t number, NoteRecType& note) {
    EXPECT_TRUE(state.NoteFromListing);
    bool clear = false, created = false;
    EditFieldNote(state, ui, view, number, clear, created, "", "", &note);
    EXPECT_FALSE(clear);
  };
  ui.answers = {true};  // "Secret function: OK to scan field notes sequentially?"
  logic.ScanFieldNotes();
  // Above 2000 too, and only numbers that hold a note.
  EXPECT_EQ(view.shown, (std::vector<std::string>{"1", "2", "2500"}));
  EXPECT_FALSE(state.NoteFromListing);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(dir / file_names::kNoteScanFile, text));
  const std::string rule(45, '=');
  EXPECT_EQ(text, "\r\nfirst\r\n\r\n" + rule + "\r\n" +              //
                      "\r\n  second\r\n \r\n\r\n" + rule + "\r\n" +  //
                      "\r\nlate\r\nafter a gap\r\n\r\n" + rule + "\r\n");
  EXPECT_EQ(ui.shown.back().text,
            "File " + (dir / file_names::kNoteScanFile).string() + " written");
}

TEST_F(ListingWindow, DeleteThenCancelEndsTheNoteScanAndNoStopsItBeforeItStarts) {
  AddDays(1);
  StoreNotes({{1, {"first"}}, {2, {"second"}}, {3, {"third"}}});
  Open();
  ScanNoteView view;
  view.stop_at = 2;
  logic.Hooks().ShowScanNote = [&](int32_t number, NoteRecType& note) {
    bool clear = false, created = false;
    EditFieldNote(state, ui, view, number, clear, created, "", "", &note);
  };
  ui.answers = {false};
  logic.ScanFieldNotes();
  EXPECT_TRUE(view.shown.empty());
  EXPECT_FALSE(fs::exists(dir / file_names::kNoteScanFile));

  ui.answers = {true};
  logic.ScanFieldNotes();
  EXPECT_EQ(view.shown, (std::vector<std::string>{"1", "2"}));
  EXPECT_FALSE(state.NoteFromListing);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(dir / file_names::kNoteScanFile, text));
  EXPECT_NE(text.find("second"), std::string::npos);
  EXPECT_EQ(text.find("third"), std::string::npos);
  // The note on which the scan was ended is still there.
  NoteFile file(ui, state.DataDir);
  ASSERT_TRUE(file.OpenNoteFile());
  NoteRecType note;
  uint16_t lines = 0;
  EXPECT_TRUE(file.ReadFieldNote(note, 2, lines));
  file.CloseNoteFile();
}

TEST_F(ListingWindow, ANoteWrittenInAJournalListingWithAStreamTravelsWithIt) {
  AddDays(2);
  for (const Row& row : rows) {
    AppendToJournal(state, row.ref, row.record);
    ASSERT_TRUE(AppendSightingToStream(state, row.record));
  }
  StoreNotes({{7, {"seen at dawn"}}});
  sightings.CloseSF();
  ListingRequest request;
  request.kind = ListingKind::kJournal;
  request.stream_sync = true;
  listings.RunListing(request);
  ASSERT_TRUE(logic.IsOpen());
  int16_t species_in_window = 0;
  logic.Hooks().EditNote = [&](int32_t& note, const std::string&, const std::string&) {
    species_in_window = state.NotePlace;
    note = 7;
  };
  logic.HighlightRow(0);
  logic.Note();
  // The note window knew the species; the stream's record carries the note
  // number and the note itself joined the stream.
  EXPECT_EQ(species_in_window, 10);
  EXPECT_EQ(state.NotePlace, 0);
  ASSERT_EQ(state.Stream.notes.size(), 1u);
  EXPECT_EQ(state.Stream.notes.front().number, 7);
  int with_note = 0;
  for (const StreamRecType& record : state.Stream.records)
    if (record.sighting.note_number == 7) ++with_note;
  EXPECT_EQ(with_note, 1);
  for (const auto& shown : ui.shown)
    EXPECT_EQ(shown.text.find("Failed"), std::string::npos) << shown.text;
}

TEST_F(ListingWindow, PlaceChainText) {
  AddDays(1);
  Open();
  EXPECT_EQ(logic.PlaceChainText(kBackyard),
            "Backyard - Houston - [] - Texas - United States - NA");
  EXPECT_EQ(logic.PlaceChainText(kAlaskaCoast), "Alaska Coast - [] - [] - [] - [] - []");
  EXPECT_EQ(logic.PlaceChainText(kBigBend), "Big Bend - [] - [] - Texas - United States - NA");
}

}  // namespace
}  // namespace quillo::test
