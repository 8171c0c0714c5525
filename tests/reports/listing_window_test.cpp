#include "reports/listing_window.h"

#include "core/rules/seen_marks.h"
#include "tests/reports/listing_fixture.h"

namespace quillo::test {
namespace {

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
  ui.answers = {true};  // "Do you want to do mass modifys?"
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

TEST_F(ListingWindow, PlaceChainText) {
  AddDays(1);
  Open();
  EXPECT_EQ(logic.PlaceChainText(kBackyard), "Backyard - Houston - [] - Texas - United States - NA");
  EXPECT_EQ(logic.PlaceChainText(kAlaskaCoast), "Alaska Coast - [] - [] - [] - [] - []");
  EXPECT_EQ(logic.PlaceChainText(kBigBend), "Big Bend - [] - [] - Texas - United States - NA");
}

}  // namespace
}  // namespace quillo::test
