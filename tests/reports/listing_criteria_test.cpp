/*
 * Tests the listing criteria in two layers. The first packs a full ListCritType into its fixed
 * byte block and reads it back. The rest drive the criteria dialog through ListCriteriaHooks that
 * the fixture scripts: date entries come from a queue, the sequence answer is held in a field, and
 * each listing shown is kept and then released. Through those hooks the tests check how dates,
 * places, species, attributes, key words, trips and stored setups are checked, derived or refused
 * before OK builds a listing over the fixture's sighting file. The last two tests call
 * Listings::RunListing directly for the quick listing and the mass place change.
 */
#include "reports/listing_criteria.h"

#include <cstring>
#include <deque>

#include "core/text/bytes.h"
#include "reports/listings.h"
#include "tests/reports/listing_fixture.h"

namespace quillo::test {
namespace {

TEST(ListCritBlock, FieldsSitAtTheirOffsets) {
  ListCritType c;
  c.species_set = true;
  c.species = 1234;
  c.species_name = "Mallard";
  c.place_set = true;
  c.place = 1351;
  c.place_name = "Texas";
  c.zlist = false;
  c.nation_place = true;
  c.special_area = true;
  c.area_code = 8;
  c.nation_code = "US";
  c.date_set = true;
  c.date_from = 711101;
  c.from_text = "11/1/2001";
  c.date_to = 750229;
  c.to_text = "2/28/2005";
  c.start_year = 71;
  c.end_year = 75;
  c.start_month_day = 1101;
  c.end_month_day = 229;
  c.attributes_set = true;
  c.attributes.SetCode(1, 'H', 'E');
  c.attributes.SetCode(2, 'N', 'O');
  c.attribute_count = 3;
  c.key_word_set = true;
  c.key_word = "LAKE";
  c.first = c.first_last = true;
  c.seasonal = c.wraps = true;
  // The fill of 0xEE shows every checked byte was written by PackListCrit: bytes 186, 190 and 191
  // read back as 0, not 0xEE.
  std::array<uint8_t, kListCritSize> bytes{};
  bytes.fill(0xEE);
  PackListCrit(c, bytes.data());
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(GetI16(&bytes[1]), 1234);
  // Each short string takes its capacity plus one byte. The name at 3, with room for 36, ends at
  // 40, where the place flag sits; the place name at 43 with room for 30 ends at 74.
  EXPECT_EQ(GetShortString(&bytes[3], 36), "Mallard");
  EXPECT_EQ(bytes[40], 1);
  EXPECT_EQ(GetI16(&bytes[41]), 1351);
  EXPECT_EQ(GetShortString(&bytes[43], 30), "Texas");
  EXPECT_EQ(bytes[74], 0);
  EXPECT_EQ(bytes[75], 1);
  EXPECT_EQ(bytes[76], 1);
  EXPECT_EQ(bytes[77], 8);
  EXPECT_EQ(GetShortString(&bytes[78], 2), "US");
  EXPECT_EQ(bytes[81], 1);
  EXPECT_EQ(GetI32(&bytes[82]), 711101);
  EXPECT_EQ(GetShortString(&bytes[86], 10), "11/1/2001");
  EXPECT_EQ(GetI32(&bytes[97]), 750229);
  EXPECT_EQ(GetShortString(&bytes[101], 10), "2/28/2005");
  EXPECT_EQ(GetI32(&bytes[112]), 71);
  EXPECT_EQ(GetI32(&bytes[116]), 75);
  EXPECT_EQ(GetI32(&bytes[120]), 1101);
  EXPECT_EQ(GetI32(&bytes[124]), 229);
  EXPECT_EQ(bytes[128], 1);
  // The attribute codes are 12 raw bytes, two letters per code and blanks after the last set code.
  // The count at 141 is stored as given (3), though only two codes are set.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[129]), 12), "HENO        ");
  EXPECT_EQ(GetI16(&bytes[141]), 3);
  EXPECT_EQ(bytes[143], 1);
  EXPECT_EQ(GetShortString(&bytes[144], 40), "LAKE");
  EXPECT_EQ(bytes[185], 1);
  EXPECT_EQ(bytes[186], 0);
  EXPECT_EQ(bytes[187], 1);
  EXPECT_EQ(bytes[188], 1);
  EXPECT_EQ(bytes[189], 1);
  EXPECT_EQ(bytes[190], 0);
  EXPECT_EQ(bytes[191], 0);
  // Unpacking the packed block gives back an equal ListCritType, so each field written is also
  // read.
  EXPECT_EQ(UnpackListCrit(bytes.data()), c);
}

// The dialog's rules with scripted pickers over the listing fixture.
class Criteria : public ListingFixture {
 protected:
  void SetUp() override {
    ListingFixture::SetUp();
    state.DataDir = dir.path();
    ListCriteriaHooks& h = listings.Criteria().Hooks();
    // Each date asked records its mode. An empty queue answers as a cancel, which later tests use
    // to cancel a date entry.
    h.GetDateEntry = [this](DateCodeType& code, DateRecType& rec, uint8_t mode) {
      modes.push_back(mode);
      if (dates.empty()) return false;
      rec = dates.front();
      code = rec.date_code;
      dates.pop_front();
      return true;
    };
    // Resetting sequence_answer makes the sequence question cancel; sequence_asked shows whether
    // the question was put at all.
    h.AskSequence = [this](ListSequenceType& sequence) {
      ++sequence_asked;
      if (!sequence_answer) return false;
      sequence = *sequence_answer;
      return true;
    };
    // Releasing from inside ShowListing lets the listing go as the window would. TheQuickListing
    // checks ListingOpen is false afterwards.
    listings.Host().ShowListing = [this](ListingResult result) {
      shown.push_back(result);
      listings.Release();
    };
  }
  ListCriteria& criteria() { return listings.Criteria(); }
  const ListCritType& crit() { return state.ListCrit; }

  Listings listings{state, ui};
  std::deque<DateRecType> dates;
  std::vector<int> modes;
  int sequence_asked = 0;
  // By default the sequence question answers date order, which OK then uses for the listing.
  std::optional<ListSequenceType> sequence_answer = kByDate;
  std::vector<ListingResult> shown;
};

TEST_F(Criteria, TheFirstOpeningAndEveryOneAfterQuitStartCleared) {
  criteria().FormActivate();
  EXPECT_EQ(criteria().SpeciesPanel(), " [ALL]");
  EXPECT_EQ(criteria().FromPanel(), " [ALL]");
  EXPECT_EQ(criteria().ToPanel(), " [ALL]");
  EXPECT_EQ(criteria().PlacePanel(), " [ALL]");
  EXPECT_EQ(criteria().AttPanel(), " [NONE]");
  EXPECT_EQ(criteria().KeyPanel(), " [NONE]");
  EXPECT_EQ(criteria().DateButton(), DateButtonType::kNormal);
  // The key word is stored uppercase with its blank ("RING NECKED"). The panel and hint show the
  // blank as an underscore, after a leading space.
  criteria().ApplyKeyWord("ring necked");
  EXPECT_EQ(criteria().KeyPanel(), " RING_NECKED");
  EXPECT_EQ(criteria().KeyHint(), " RING_NECKED");
  criteria().FormActivate();  // opened again without Quit: kept
  EXPECT_EQ(crit().key_word, "RING NECKED");
  // Only a FormClose that follows a Cancel makes the next FormActivate start cleared again.
  criteria().CancelButtonClick();
  criteria().FormClose();
  criteria().FormActivate();
  EXPECT_EQ(criteria().KeyPanel(), " [NONE]");
  EXPECT_FALSE(crit().key_word_set);
}

TEST_F(Criteria, ASeasonEndingFebruary28EndsOnThe29thAndWraps) {
  criteria().FormActivate();
  criteria().SeasonBtnClick();
  dates = {MakeDateRec(2001, 11, 1), MakeDateRec(2005, 2, 28)};
  // The button asks for the start date with mode 1 and then the end date with mode 2.
  criteria().DateButtonClick(DateClickType::kButton);
  EXPECT_EQ(modes, (std::vector<int>{1, 2}));
  EXPECT_EQ(criteria().DateLabel(), "///");
  EXPECT_EQ(criteria().FromPanel(), " Nov 01 '01");
  EXPECT_EQ(criteria().ToPanel(), " Feb 28 '05");
  EXPECT_EQ(crit().from_text, "11/1/2001");
  // The Feb 29, 2004 sighting is listed only because the Feb 28 end is stored as month-day 229.
  Add(10, kBackyard, D(2004, 2, 29));
  EXPECT_TRUE(criteria().OKButtonClick());
  EXPECT_EQ(crit().start_month_day, 1101);
  EXPECT_EQ(crit().end_month_day, 229);
  // The season wraps because its start (1101) comes after its end (229) in the year.
  EXPECT_TRUE(crit().wraps);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].records.size(), 1u);
  EXPECT_EQ(shown[0].title, "Sighting Record Listing - Seasonal :: 11/1/2001 - 2/28/2005 ");
  EXPECT_EQ(criteria().Marks().date, 2);  // the sequence key is marked
}

TEST_F(Criteria, TheFromPanelKeepsTheEndDateAndARefusedStartIsAskedAgain) {
  criteria().FormActivate();
  dates = {MakeDateRec(2001, 1, 1), MakeDateRec(2001, 12, 31)};
  criteria().DateButtonClick(DateClickType::kButton);
  dates = {MakeDateRec(2001, 6, 1)};
  // The from panel asks only for a new start; the end of the existing range is kept.
  criteria().DateButtonClick(DateClickType::kFromPanel);
  EXPECT_EQ(crit().date_from, D(2001, 6, 1));
  EXPECT_EQ(crit().date_to, D(2001, 12, 31));
  // A start after the end: "re-enter" asks the start again, the end kept.
  dates = {MakeDateRec(2002, 1, 1), MakeDateRec(2001, 7, 1)};
  criteria().DateButtonClick(DateClickType::kFromPanel);
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"Ending date EARLIER than starting date - re-enter",
                                      "1/1/2002 to 12/31/2001"}));
  EXPECT_TRUE(dates.empty());
  EXPECT_EQ(crit().date_from, D(2001, 7, 1));
  EXPECT_EQ(crit().date_to, D(2001, 12, 31));
  EXPECT_EQ(criteria().FromPanel(), " Jul 01 '01");
  // Cancelled when asked again, only the new entry is dropped: the range
  // there was stays, in the criteria and the panels.
  dates = {MakeDateRec(2002, 1, 1)};
  criteria().DateButtonClick(DateClickType::kFromPanel);
  EXPECT_TRUE(crit().date_set);
  EXPECT_EQ(crit().date_from, D(2001, 7, 1));
  EXPECT_EQ(crit().date_to, D(2001, 12, 31));
  EXPECT_EQ(state.DateFrom, D(2001, 7, 1));
  EXPECT_EQ(criteria().FromPanel(), " Jul 01 '01");
  EXPECT_EQ(criteria().ToPanel(), " Dec 31 '01");
  // The date mark is 0 here, while after OK in date order it was 2.
  EXPECT_EQ(criteria().Marks().date, 0);
  // Cancelled at a first entry, there is no range.
  criteria().ClearButtonClick();
  // With the range cleared and the queue empty, the cancel leaves no range at all, and DateFrom is
  // 0.
  criteria().DateButtonClick(DateClickType::kButton);
  EXPECT_FALSE(crit().date_set);
  EXPECT_EQ(state.DateFrom, 0);
  EXPECT_EQ(criteria().FromPanel(), " [ALL]");
  // The to panel needs a start date first and says so.
  criteria().DateButtonClick(DateClickType::kToPanel);
  EXPECT_EQ(ui.LastText(), "You need a Start Date first . . .");
}

TEST_F(Criteria, ThisYearStoredIsThisYearWhenLoaded) {
  DateRecType today;
  MakeTodayRec(today);
  StoredListingSetup setup;
  // this_year replaces the stored 1990 dates with Jan 1 to Dec 31 of today's year.
  setup.this_year = true;
  setup.from_rec = MakeDateRec(1990, 1, 1);
  setup.to_rec = MakeDateRec(1990, 12, 31);
  setup.criteria.date_set = true;
  setup.criteria.date_from = setup.from_rec.date_code;
  setup.criteria.date_to = setup.to_rec.date_code;
  criteria().Hooks().LoadListing = [&](StoredListingSetup& out) {
    out = setup;
    return true;
  };
  criteria().LoadBtnClick();
  EXPECT_EQ(crit().date_from, MakeDateRec(today.year4, 1, 1).date_code);
  EXPECT_EQ(crit().date_to, MakeDateRec(today.year4, 12, 31).date_code);
  EXPECT_EQ(criteria().DateButton(), DateButtonType::kThisYear);
  // A cancelled load says nothing.
  criteria().Hooks().LoadListing = nullptr;
  const size_t said = ui.shown.size();
  criteria().LoadBtnClick();
  EXPECT_EQ(ui.shown.size(), said) << ui.LastText();
}

TEST_F(Criteria, LoadingASpeciesWhoseNumberMovedTakesTheSpeciesOfItsName) {
  struct Case {
    int16_t number;
    const char* name;
    bool caution;
    int16_t taken;  // 0 = none
  };
  // A number that matches its name is taken silently. A mismatch warns and takes the number of the
  // named species (Gadwall 20, Mallard 10). A name found nowhere (Smew) leaves no species set.
  for (const Case& test_case : std::vector<Case>{{20, "Gadwall", false, 20},
                                                 {10, "Gadwall", true, 20},
                                                 {99, "Mallard", true, 10},
                                                 {10, "Smew", true, 0}}) {
    ui.shown.clear();
    StoredListingSetup setup;
    setup.criteria.species_set = true;
    setup.criteria.species = test_case.number;
    setup.criteria.species_name = test_case.name;
    EXPECT_TRUE(criteria().ApplyStoredListing(setup));
    EXPECT_EQ(!ui.Texts("mess").empty(), test_case.caution) << test_case.name;
    if (test_case.caution) {
      EXPECT_EQ(ui.LastText(), "Caution - Species name does not match number - invalid");
    }
    EXPECT_EQ(crit().species, test_case.taken) << test_case.name;
    EXPECT_EQ(crit().species_set, test_case.taken != 0) << test_case.name;
  }
  EXPECT_EQ(state.ListSequence, kByDate);
}

TEST_F(Criteria, AStoredPlaceNumberNowNamingAnotherPlaceRefusesTheLoad) {
  criteria().ApplyKeyWord("kept");
  StoredListingSetup setup;
  setup.criteria.place_set = true;
  setup.criteria.place = kTexas;
  setup.criteria.place_name = "Oklahoma";
  // The stored place number now names Texas, not Oklahoma, so the whole load is refused before
  // anything is cleared: the key word "KEPT" is still there.
  EXPECT_FALSE(criteria().ApplyStoredListing(setup));
  EXPECT_EQ(crit().key_word, "KEPT");  // nothing was cleared
  EXPECT_FALSE(crit().place_set);
  setup.criteria.place_name = "Texas";
  EXPECT_TRUE(criteria().ApplyStoredListing(setup));
  EXPECT_EQ(criteria().PlacePanel(), " Texas");
  EXPECT_EQ(state.CurPlace, kTexas);
  EXPECT_EQ(criteria().FromPanel(), "[ALL]");
}

TEST_F(Criteria, ListDerivesNationAndAreaFromThePlace) {
  struct Case {
    int16_t place;
    bool nation;
    const char* code;
    bool special;
    uint8_t area;
  };
  // The place picker answers with the current place, so each case picks test_case.place.
  criteria().Hooks().PickPlace = [this] { return static_cast<int>(state.CurPlace); };
  // A nation place sets its nation code. The ABA area place sets special_area with ".." and area
  // 0. A plain place like Texas sets neither and carries area 11.
  for (const Case& test_case : std::vector<Case>{{kUnitedStates, true, "US", false, 11},
                                                 {kAbaAreaPlace, false, "..", true, 0},
                                                 {kTexas, false, "..", false, 11}}) {
    state.CurPlace = test_case.place;
    criteria().PlaceButtonClick();
    // One more Texas record is added each round, so each OK has a record to list; three rounds
    // give three listings.
    Add(10, kTexas, D(2001, 1, 1));
    EXPECT_TRUE(criteria().OKButtonClick());
    EXPECT_EQ(crit().nation_place, test_case.nation);
    EXPECT_EQ(crit().nation_code, test_case.code);
    EXPECT_EQ(crit().special_area, test_case.special);
    EXPECT_EQ(crit().area_code, test_case.area);
  }
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(Criteria, ACancelledSequenceMakesNoListingAndFirstsNeedNone) {
  Add(10, kTexas, D(2001, 1, 1));
  sequence_answer.reset();
  // A cancelled sequence question makes OK return false and show nothing.
  EXPECT_FALSE(criteria().OKButtonClick());
  EXPECT_TRUE(shown.empty());
  criteria().SetFirstsMode(FirstsModeType::kFirstLast);
  EXPECT_TRUE(crit().first && crit().first_last && !crit().first_chrono);
  // In firsts mode OK does not ask the sequence (sequence_asked stays 1) and lists in species
  // order.
  EXPECT_TRUE(criteria().OKButtonClick());
  EXPECT_EQ(sequence_asked, 1);
  EXPECT_EQ(state.ListSequence, kBySpecies);
  criteria().SetFirstsMode(FirstsModeType::kFirstChrono);
  EXPECT_TRUE(!crit().first && !crit().first_last && crit().first_chrono);
}

TEST_F(Criteria, AttributesAreAskedAgainUntilValid) {
  // The first two texts are refused, each with a message, and asked again. The third is taken and
  // keeps its typed lower case in the panel.
  std::deque<std::string> typed = {"HE", "/HE/OR", "/he/no/fl"};
  criteria().Hooks().PickAttributes = [&] {
    std::string text = typed.empty() ? "" : typed.front();
    if (!typed.empty()) typed.pop_front();
    return text;
  };
  criteria().AttButtonClick();
  EXPECT_EQ(ui.Texts("mess").size(), 2u);
  EXPECT_TRUE(crit().attributes_set);
  EXPECT_EQ(crit().attribute_count, 3);
  EXPECT_EQ(criteria().AttPanel(), " /he/no/fl");
}

TEST_F(Criteria, ASubspeciesBecomesTheKeyWord) {
  // head()->next is species 10, the number the subspecies picker answers; taking a species enables
  // the subspecies button.
  criteria().TakeSpecies(state.WorldList.head()->next);
  EXPECT_TRUE(criteria().SubspeciesEnabled());
  criteria().Hooks().SelectSubspecies = [](int16_t species) {
    return species == 10 ? std::string("Mexican Duck group") : std::string();
  };
  criteria().SSBtnClick();
  EXPECT_EQ(crit().key_word, "MEXICAN DUCK GROUP");
  EXPECT_EQ(criteria().KeyPanel(), " MEXICAN_DUCK_GROUP");
}

TEST_F(Criteria, ATripReplacesTheCriteriaAndNoTripLeavesThemAlone) {
  dates = {MakeDateRec(2001, 1, 1), MakeDateRec(2001, 12, 31)};
  criteria().DateButtonClick(DateClickType::kButton);
  const ListCritType before = crit();
  // A cancelled trip log leaves every field of the criteria as it was.
  criteria().Hooks().ShowTripLog = [](TripRecType&) { return false; };
  criteria().TripBtnClick();
  EXPECT_EQ(crit(), before);
  TripRecType trip;
  trip.place_number = kBigBend;
  trip.start_rec = MakeDateRec(2004, 4, 1);
  trip.end_rec = MakeDateRec(2004, 4, 9);
  trip.start_date = trip.start_rec.date_code;
  trip.end_date = trip.end_rec.date_code;
  trip.key_word = "spring trip";
  criteria().Hooks().ShowTripLog = [&](TripRecType& out) {
    out = trip;
    return true;
  };
  // The trip's dates, place and uppercased key word replace the criteria, and its attributes are
  // cleared.
  criteria().TripBtnClick();
  EXPECT_EQ(crit().date_from, D(2004, 4, 1));
  EXPECT_EQ(crit().date_to, D(2004, 4, 9));
  EXPECT_EQ(crit().place, kBigBend);
  EXPECT_EQ(criteria().PlacePanel(), " Big Bend");
  EXPECT_EQ(crit().key_word, "SPRING TRIP");
  EXPECT_EQ(criteria().AttPanel(), " [NONE]");
}

TEST_F(Criteria, ThePickedSpeciesComesBackOrIsCleared) {
  criteria().FormActivate();
  // Asking for a species switches to pick mode. Closing the form for the pick then keeps the
  // criteria.
  EXPECT_TRUE(criteria().SpeciesButtonClick());
  EXPECT_TRUE(state.ListPickMode);
  criteria().FormClose();  // closing for the pick keeps the criteria
  // head()->next->next is species 20 (Gadwall). The next FormActivate takes it and ends pick mode.
  state.PickedNode = state.WorldList.head()->next->next;
  criteria().FormActivate();
  EXPECT_FALSE(state.ListPickMode);
  EXPECT_EQ(crit().species, 20);
  EXPECT_EQ(criteria().SpeciesPanel(), " Gadwall");
  criteria().SpeciesButtonClick();
  // A null pick (the window closed) clears the species on the next activation.
  state.PickedNode = nullptr;  // the red X
  criteria().FormActivate();
  EXPECT_FALSE(crit().species_set);
  EXPECT_EQ(criteria().SpeciesPanel(), " [ALL]");
}

TEST_F(Criteria, TheQuickListing) {
  const int32_t ref = Add(20, kTexas, D(2001, 1, 1));
  SpeciesNode* family = state.WorldList.head();
  SpeciesNode* gadwall = family->next->next;
  ListingRequest request;
  request.kind = ListingKind::kQuickListing;
  request.cell_in_list = true;
  // The family heading is refused with a message, yet RunListing still returns true.
  request.highlighted = family;
  EXPECT_TRUE(listings.RunListing(request));
  EXPECT_EQ(ui.LastText(), " Can't list records for a family.");
  request.highlighted = gadwall;
  // Although a Gadwall record exists, there is no listing until the species has a seen mark.
  EXPECT_TRUE(listings.RunListing(request));
  EXPECT_EQ(ui.LastText(), "No sighting records for this species");
  gadwall->record.seen_mark = '*';
  EXPECT_TRUE(listings.RunListing(request));
  ASSERT_EQ(shown.size(), 1u);
  // The quick listing holds the species' one record, in date order, and leaves the sighting file
  // closed.
  EXPECT_EQ(shown[0].records, (std::vector<int32_t>{ref}));
  EXPECT_EQ(shown[0].sequence, kByDate);
  EXPECT_FALSE(state.ListingOpen);  // let go by the window
  EXPECT_FALSE(sightings.IsOpen());
}

TEST_F(Criteria, TheMassPlaceChangeListsOnlyItsExactPlace) {
  const int32_t at_texas = Add(20, kTexas, D(2001, 1, 1), "swap me");
  Add(20, kBigBend, D(2001, 1, 1), "swap me");
  ListingRequest request;
  request.kind = ListingKind::kPlaceSwap;
  request.swap_place = kTexas;
  request.swap_key_word = "swap";
  // Only the record at kTexas itself is listed; the Big Bend record with the same key word is not.
  EXPECT_TRUE(listings.RunListing(request));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].records, (std::vector<int32_t>{at_texas}));
}

}  // namespace
}  // namespace quillo::test
