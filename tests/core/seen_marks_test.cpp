/*
 * Tests the walks over the sighting file that set each World species' seen mark, checklist-slot
 * bits and aba_seen flag, along with RecomputeAbaFlags and the select-bit helpers. The fixture
 * starts the ISAM engine and creates an empty sighting file. It builds the place chain Backyard,
 * Harris, Texas, United States plus an unlinked Elsewhere, and fills the World list, copying its
 * families and ABA species into the NA list. Each test adds sightings through the SightingFile,
 * then runs the walks. Unless a listing is open, the file is expected to end closed.
 */
#include "core/rules/seen_marks.h"

#include <gtest/gtest.h>

#include "core/rules/taxon_lists.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo {
namespace {

// A World list of two families and four species, its North America copy, a
// state with a county and a site, and an empty sighting file.
class SeenMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine starts before the sighting file is created, and TearDown closes the file before
    // stopping the engine.
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    ui.FormsReady = true;
    ASSERT_TRUE(sightings.CreateSightingFile());
    test::ClearPlaces(state);
    // The last argument is the parent place. Backyard therefore lies under Harris, Texas and the
    // nation, while Elsewhere, with parent 0, lies under none.
    test::SetPlace(state, 1801, 1801, "United States", 0);
    test::SetPlace(state, 1351, 1351, "Texas", 1801);
    test::SetPlace(state, 901, 901, "Harris", 1351);
    test::SetPlace(state, 1, 1, "Backyard", 901);
    test::SetPlace(state, 2, 2, "Elsewhere", 0);
    // Line numbers count from 1 over every record, families included.
    int line = 0;
    for (const MasterRecType& record :
         {test::Family("Ducks", "ANSERIFORMES", "ANATIDAE"), test::Species(10, "Mallard"),
          test::Species(20, "Gadwall"), test::Family("Hawks", "ACCIPITRIFORMES", "ACCIPITRIDAE"),
          test::Species(30, "Hawaiian Hawk"), test::Species(40, "Bald Eagle")}) {
      state.WorldList.Append(record, static_cast<int16_t>(++line));
      if (record.IsFamily() || record.aba_species) state.NAList.Append(record, 0);
    }
    SetWorldMode(state);
  }
  void TearDown() override {
    sightings.CloseSF();
    engine::IsamStop();
  }

  // Adds one sighting of species at place with a fixed date. Regions defaults to the empty set;
  // the ABA tests pass 1 << kAbaArea.
  void Add(int species, int place, ContSetType regions = 0) {
    SightingRecType record;
    record.species = static_cast<int16_t>(species);
    record.place = static_cast<int16_t>(place);
    record.date = 760101;
    record.regions = regions;
    int32_t ref = 0;
    ASSERT_TRUE(sightings.AddSightingRecord(record, ref));
  }

  // Throws when the number is absent, so a bad lookup fails the test rather than returning some
  // other record.
  const MasterRecType& World(int species) {
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (node->record.species_number == species) return node->record;
    throw std::out_of_range("species");
  }
  // One character per species in list order, families skipped. With Gadwall and Bald Eagle seen
  // this reads " * *".
  std::string Marks() {
    std::string marks;
    for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
      if (!node->record.IsFamily()) marks += static_cast<char>(node->record.seen_mark);
    return marks;
  }

  AppState state;
  test::ScriptedUi ui;
  test::TempDir dir;
  // Declared after ui and dir, so both exist when it is constructed from them.
  SightingFile sightings{ui, (dir / "SIGHTING").string()};
};

TEST_F(SeenMarks, AnEmptyFileClearsEveryMark) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    node->record.seen_mark = '*';
    node->record.seen_in_checklist = 0xFFFF;
    node->record.aba_seen = 1;
  }
  // An empty file clears every mark and gives one notice. The checklist walk that follows clears
  // the slot bits and aba_seen as well.
  EXPECT_TRUE(SetSighted(state, ui, sightings));
  EXPECT_EQ(Marks(), "    ");
  EXPECT_EQ(ui.Texts("info"),
            (std::vector<std::string>{"Sighting File empty - Setting Checklist Markers "}));
  // Passing 16 recomputes every slot; later tests pass a single slot number.
  EXPECT_TRUE(SetSubListSighted(state, ui, sightings, 16));
  EXPECT_EQ(World(10).seen_in_checklist, 0);
  EXPECT_EQ(World(10).aba_seen, 0);
  EXPECT_FALSE(sightings.IsOpen());
}

TEST_F(SeenMarks, ManySightingsOfASpeciesMarkItOnce) {
  // Twenty sightings of Gadwall give one mark, and SeenCount counts species, not sightings: 2.
  for (int i = 0; i < 20; ++i) Add(20, 1);
  Add(40, 2);
  EXPECT_TRUE(SetSighted(state, ui, sightings));
  EXPECT_EQ(Marks(), " * *");
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(state.SeenCount, 2);
  // The North America copies follow the World list.
  for (SpeciesNode* node = state.NAList.head(); node; node = node->next) {
    if (node->record.species_number == 40) {
      EXPECT_EQ(node->record.seen_mark, '*');
    }
  }
  EXPECT_FALSE(sightings.IsOpen());
}

TEST_F(SeenMarks, ASpeciesMissingFromTheListIsReportedAndSkipped) {
  Add(10, 1);
  Add(15, 1);  // no such species in the master checklist
  Add(40, 1);
  EXPECT_TRUE(SetSighted(state, ui, sightings));
  EXPECT_EQ(Marks(), "*  *");
  // The missing species is reported once with its number, the walk goes on, and ProgramEnding
  // stays false.
  EXPECT_EQ(ui.Texts("info"),
            (std::vector<std::string>{"Key but no CL match - SetSighted (species 15)"}));
  EXPECT_FALSE(sightings.IsOpen());
  EXPECT_FALSE(state.ProgramEnding);
}

TEST_F(SeenMarks, ChecklistSlotsCountPlacesBelowTheirArea) {
  // Masks, not slot numbers. Backyard's chain reaches Texas and the nation, so Mallard gets bits 1
  // and 3, as does Texas itself. Bald Eagle at Elsewhere gets only bit 2.
  state.CheckSlots[1] = {1801, 1 << 1};  // the nation
  state.CheckSlots[2] = {2, 1 << 2};     // an unlinked site
  state.CheckSlots[3] = {1351, 1 << 3};  // the state
  Add(10, 1);                            // a site below a county of the state
  Add(20, 1351);                         // the state itself
  Add(40, 2, 1u << kAbaArea);
  EXPECT_TRUE(SetSubListSighted(state, ui, sightings, 16));
  EXPECT_EQ(World(10).seen_in_checklist, (1 << 1) | (1 << 3));
  EXPECT_EQ(World(20).seen_in_checklist, (1 << 1) | (1 << 3));
  EXPECT_EQ(World(40).seen_in_checklist, 1 << 2);
  // Only the sighting whose region set holds kAbaArea sets aba_seen.
  EXPECT_EQ(World(40).aba_seen, 1);
  EXPECT_EQ(World(10).aba_seen, 0);
  EXPECT_TRUE(state.MasterChanged);

  // One slot alone leaves the others' bits as they are.
  state.CheckSlots[3] = {2, 1 << 3};
  // Only slot 3 is redone after it moves to Elsewhere. Mallard loses bit 3, Bald Eagle gains it,
  // and bits 1 and 2 stay from the earlier run.
  EXPECT_TRUE(SetSubListSighted(state, ui, sightings, 3));
  EXPECT_EQ(World(10).seen_in_checklist, 1 << 1);
  EXPECT_EQ(World(40).seen_in_checklist, (1 << 2) | (1 << 3));
}

// The marks walk every sighting: pending events run as the busy meter moves
// (the window lets them run then), never once a record.
TEST_F(SeenMarks, EventsRunAsTheMeterMovesNotForEveryRecord) {
  state.CheckSlots[1] = {1801, 1 << 1};
  state.CheckSlots[2] = {1351, 1 << 2};
  // 2000 sightings alternate Mallard and Bald Eagle, all at Backyard.
  std::vector<SightingRecType> records(2000);
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].species = static_cast<int16_t>(i % 2 == 0 ? 10 : 40);
    records[i].place = 1;
    records[i].date = 760101;
  }
  std::vector<int32_t> refs;
  // The batch is added to an open file, and CloseSF ends it, so both walks start from a closed
  // file.
  ASSERT_TRUE(sightings.BeginSightingAdds());
  ASSERT_TRUE(sightings.AddOpenSightingRecords(records, refs));
  ASSERT_TRUE(sightings.CloseSF());

  EXPECT_TRUE(SetSubListSighted(state, ui, sightings, 16));
  EXPECT_TRUE(SetSighted(state, ui, sightings));
  EXPECT_EQ(World(10).seen_in_checklist, (1 << 1) | (1 << 2));
  EXPECT_EQ(World(40).seen_in_checklist, (1 << 1) | (1 << 2));
  EXPECT_EQ(Marks(), "*  *");
  // The limit of 2 * 103 covers the two walks. Ten pumps at most for 2000 records means events are
  // not let through per record.
  EXPECT_LE(ui.meter_presented, 2 * 103);
  EXPECT_LE(ui.pumped, 10);
}

// The seen marks too: the busy meter moves over the species index's entries
// instead of events being let through once a species.
TEST_F(SeenMarks, SeenMarksMoveTheMeterInsteadOfLettingEventsRunEverySpecies) {
  for (int number = 100; number < 400; ++number)
    state.WorldList.Append(test::Species(number, "Bird " + std::to_string(number)), 0);
  SetWorldMode(state);
  std::vector<SightingRecType> records;
  for (int number = 100; number < 400; ++number) {
    for (int copy = 0; copy < 2; ++copy) {
      SightingRecType record;
      record.species = static_cast<int16_t>(number);
      record.place = 1;
      record.date = 760101;
      records.push_back(record);
    }
  }
  std::vector<int32_t> refs;
  ASSERT_TRUE(sightings.BeginSightingAdds());
  ASSERT_TRUE(sightings.AddOpenSightingRecords(records, refs));
  ASSERT_TRUE(sightings.CloseSF());

  EXPECT_TRUE(SetSighted(state, ui, sightings));
  EXPECT_EQ(World(399).seen_mark, '*');
  // The four fixture species stay unseen, followed by 300 marks.
  EXPECT_EQ(Marks(), "    " + std::string(300, '*'));
  EXPECT_LE(ui.pumped, 10);
  EXPECT_GE(ui.meter_presented, 50);
  // The meter moves between 50 and 103 times and is hidden again at the end.
  EXPECT_LE(ui.meter_presented, 103);
  EXPECT_FALSE(ui.meter_visible);
}

TEST_F(SeenMarks, OneSlotRecomputesItsOwnBitWhateverItsPosition) {
  // After a removal slot 1 may own bit 4, while bit 1 belongs to slot 2.
  state.CheckSlots[1] = {2, 1 << 4};
  state.CheckSlots[2] = {1351, 1 << 1};
  Add(40, 2);
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    node->record.seen_in_checklist = (1 << 1) | (1 << 4);
  // Only bit 4 is recomputed. Mallard, unseen at Elsewhere, loses it but keeps bit 1, and Bald
  // Eagle keeps both.
  EXPECT_TRUE(SetSubListSighted(state, ui, sightings, 1));
  EXPECT_EQ(World(10).seen_in_checklist, 1 << 1);
  EXPECT_EQ(World(40).seen_in_checklist, (1 << 1) | (1 << 4));
}

TEST_F(SeenMarks, SlotsAfterTheFirstEmptyOneAreNotComputed) {
  state.CheckSlots[1] = {1351, 1 << 1};
  // Slot 3's bit is never set, although Mallard was seen under Texas, because the empty slot 2
  // ends the computation.
  state.CheckSlots[3] = {1351, 1 << 3};  // after the empty slot 2
  Add(10, 1);
  EXPECT_TRUE(SetSubListSighted(state, ui, sightings, 16));
  EXPECT_EQ(World(10).seen_in_checklist, 1 << 1);
}

TEST_F(SeenMarks, AMissingSpeciesInTheChecklistWalkEndsTheRunWithTheFileClosed) {
  bool closed_program = false;
  state.CloseProgram = [&] { closed_program = true; };
  Add(15, 1);
  // Unlike SetSighted, the checklist walk treats a missing species as fatal. It shows the notice,
  // calls CloseProgram, returns false and leaves the file closed.
  EXPECT_FALSE(SetSubListSighted(state, ui, sightings, 16));
  EXPECT_EQ(ui.Texts("info").front(), "SetSubListSighted AdvanceABAPointer");
  EXPECT_TRUE(closed_program);
  EXPECT_FALSE(sightings.IsOpen());
}

TEST_F(SeenMarks, AbaFlagsLeaveOutHawaii) {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    node->record.aba_species = 0;
    if (node->record.species_number == 30) node->record.state_bits_low = 1u << 13;  // Hawaii
    if (node->record.species_number == 40) node->record.state_bits_high = 1u << 2;
  }
  // With true, Hawaiian Hawk's Hawaii bit alone does not make it ABA, while Bald Eagle's bit 2 of
  // state_bits_high does. Hawks is then flagged and Ducks is not. With false, the Hawaii bit
  // counts.
  RecomputeAbaFlags(state, true);
  EXPECT_EQ(World(30).aba_species, 0);
  EXPECT_EQ(World(40).aba_species, 1);
  EXPECT_EQ(World(10).aba_species, 0);
  SpeciesNode* ducks = state.WorldList.head();
  SpeciesNode* hawks = ducks->next->next->next;
  ASSERT_TRUE(hawks->record.IsFamily());
  EXPECT_EQ(ducks->record.aba_species, 0);
  EXPECT_EQ(hawks->record.aba_species, 1);
  RecomputeAbaFlags(state, false);
  EXPECT_EQ(World(30).aba_species, 1);
}

TEST_F(SeenMarks, WorkBitOperations) {
  state.CLBit = 3;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (node->record.species_number == 10) node->record.checklist_bits = 1 << 3;
    if (node->record.species_number == 20) node->record.seen_in_checklist = 1 << 3;
  }
  ClearSelectBits(state);
  // CLBit 3 is the checklist bit, and bit 0 is the selection. InvertSelectBits(true) gives bit 0
  // to Mallard, whose checklist_bits hold bit 3, and not to Gadwall; the false call then gives it
  // to Gadwall.
  InvertSelectBits(state, true);
  EXPECT_EQ(World(10).checklist_bits, (1 << 3) | 1);
  EXPECT_EQ(World(20).checklist_bits, 0);
  InvertSelectBits(state, false);
  EXPECT_EQ(World(20).checklist_bits, 1);
  SelectABAOnly(state);
  EXPECT_EQ(World(20).checklist_bits, 1);  // North American
  SelectChecklistBits(state);
  // Gadwall's seen_in_checklist gains bit 0 beside its bit 3, while Mallard's stays 0.
  EXPECT_EQ(World(20).seen_in_checklist, (1 << 3) | 1);
  EXPECT_EQ(World(10).seen_in_checklist, 0);
}

// A listing holds the file open, but a sighting recorded meanwhile closes
// it: the marks are still computed from the file, which the listing keeps
// open afterwards.
TEST_F(SeenMarks, AListingsClosedFileIsOpenedAgainAndLeftOpen) {
  Add(10, 1);
  Add(30, 1, 1u << kAbaArea);
  // With a listing open, the walk reopens the closed file itself and leaves it open afterwards
  // instead of closing it.
  state.ListingOpen = true;
  ASSERT_FALSE(sightings.IsOpen());
  EXPECT_TRUE(SetSighted(state, ui, sightings));
  // Mallard and Hawaiian Hawk, the first and third species, are marked.
  EXPECT_EQ(Marks(), "* * ");
  EXPECT_TRUE(sightings.IsOpen());
  sightings.CloseSF();
  EXPECT_TRUE(SetSubListSighted(state, ui, sightings, 16));
  // Hawaiian Hawk's sighting carries kAbaArea, so aba_seen is set even with the file reopened
  // mid-listing.
  EXPECT_EQ(World(30).aba_seen, 1);
  EXPECT_TRUE(sightings.IsOpen());
  EXPECT_TRUE(ui.Texts("info").empty());
}

}  // namespace
}  // namespace quillo
