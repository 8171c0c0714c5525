/*
 * Tests of the sighting listing's record selection, run against small sighting files built by the
 * listing fixture. Each test fills a ListingSelection (a sequence plus criteria), runs it through
 * List or BuildListing, and compares the listed record refs with a plain filter over the same
 * records, or with the expected messages, title and busy-window activity. The Selection fixture
 * adds seven records that rows[0] to rows[6] refer to in the order they were added. Seasons and
 * Firsts add their own records instead. A test that lists more than once closes the sighting file
 * between runs.
 */
#include "reports/listing_selection.h"

#include <functional>

#include "core/ui/wait_stages.h"
#include "tests/reports/listing_fixture.h"
#include "tests/support/meter_log.h"

namespace quillo::test {
namespace {

// Adds seven records so that species, places, dates, comments and the extra numeric fields all
// vary. Two records share species 20, the backyard and 2005-03-05, and two are dated in the 1930s.
class Selection : public ListingFixture {
 protected:
  void SetUp() override {
    ListingFixture::SetUp();
    Add(10, kBackyard, D(2005, 3, 5), "first of the year /HE");
    Add(20, kBigBend, D(1935, 6, 15), "old record");
    Add(10, kAlaskaCoast, D(2001, 11, 20), "", 3);
    Add(30, kOntario, D(2003, 1, 2), "on the lake", 1, 7);
    // A comment of blanks only, which the //COMM key word below does not count as a comment.
    Add(40, kHouston, D(1939, 12, 31), "   ");
    Add(10, kTexas, D(1999, 7, 4), "Mallard flock /FL", 12);
    Add(20, kBackyard, D(2005, 3, 5), "pair");
  }
  // Only the sequence is set, so every criterion starts unset and each test turns on just the ones
  // it checks.
  ListingSelection With(ListSequenceType sequence) {
    ListingSelection s;
    s.sequence = sequence;
    return s;
  }
  // Sets all the place fields together so they agree with one another. The area code comes from
  // AreaIndex, special_area is set only when the name is a known area, and the nation code is "US"
  // only for "United States", otherwise "..".
  void PlaceCriterion(ListCritType& c, int16_t place, const std::string& name) {
    c.place_set = true;
    c.place = place;
    c.place_name = name;
    c.area_code = static_cast<uint8_t>(AreaIndex(name));
    c.special_area = c.area_code != kNoAreaCode;
    c.nation_place = name == "United States";
    c.nation_code = c.nation_place ? "US" : "..";
  }
};

// Each single criterion in each sequence: the key-only walk (where it
// applies) and the full test give exactly the records a plain filter keeps.
TEST_F(Selection, EachCriterionInEachSequenceIsExact) {
  // Each case pairs a setter for one criterion with the filter the listing must agree with.
  struct Case {
    const char* name;
    std::function<void(ListCritType&)> set;
    std::function<bool(const SightingRecType&)> keep;
  };
  std::vector<Case> cases = {
      {"species",
       [](ListCritType& c) {
         c.species_set = true;
         c.species = 10;
       },
       [](const SightingRecType& r) { return r.species == 10; }},
      {"date range",
       [](ListCritType& c) {
         c.date_set = true;
         c.date_from = D(1935, 1, 1);
         c.date_to = D(2003, 1, 2);
       },
       [](const SightingRecType& r) { return r.date >= D(1935, 1, 1) && r.date <= D(2003, 1, 2); }},
      {"state with its places", [this](ListCritType& c) { PlaceCriterion(c, kTexas, "Texas"); },
       [](const SightingRecType& r) {
         // The expected Texas set is the state itself plus the three places the fixture puts
         // inside it.
         return r.place == kBackyard || r.place == kBigBend || r.place == kHouston ||
                r.place == kTexas;
       }},
      {"nation by code, unlinked places included",
       [this](ListCritType& c) { PlaceCriterion(c, kUnitedStates, "United States"); },
       [](const SightingRecType& r) { return r.nation == "US"; }},
      {"special area by region bit",
       [this](ListCritType& c) { PlaceCriterion(c, kAbaAreaPlace, "[ABA Area]"); },
       [](const SightingRecType& r) { return InSet(r.regions, kAbaArea); }},
  };
  // Runs every case in all three sequences, so each criterion is checked both where it matches the
  // index key and where it does not.
  for (const Case& test_case : cases) {
    for (ListSequenceType sequence : {kBySpecies, kByDate, kByPlace}) {
      ListingSelection selection = With(sequence);
      test_case.set(selection.criteria);
      EXPECT_EQ(List(selection), Expected(sequence, test_case.keep))
          << test_case.name << ", sequence " << int(sequence);
      // Closes the file after each listing so the next run starts with it closed.
      sightings.CloseSF();
    }
  }
  // None of these runs may show a message.
  EXPECT_TRUE(ui.shown.empty());
}

// The key-only walk applies only when the sole criterion is the key of the sequence. It applies to
// species under kBySpecies and to a state under kByPlace. It does not apply to species under
// kByDate, to a special area (whose key test is off), or once a key word is added.
TEST_F(Selection, TheKeyOnlyWalkAppliesOnlyToItsOwnKey) {
  ListingSelection s = With(kBySpecies);
  s.criteria.species_set = true;
  s.criteria.species = 10;
  EXPECT_TRUE(ListingFilter(state, ui, s).KeyOnlyWalk());
  s.sequence = kByDate;
  EXPECT_FALSE(ListingFilter(state, ui, s).KeyOnlyWalk());
  s = With(kByPlace);
  PlaceCriterion(s.criteria, kAbaAreaPlace, "[ABA Area]");
  EXPECT_FALSE(ListingFilter(state, ui, s).KeyOnlyWalk());
  EXPECT_FALSE(ListingFilter(state, ui, s).KeyTestOn(kPlaceKey));
  s = With(kByPlace);
  PlaceCriterion(s.criteria, kTexas, "Texas");
  EXPECT_TRUE(ListingFilter(state, ui, s).KeyOnlyWalk());
  s.criteria.key_word_set = true;
  s.criteria.key_word = "PAIR";
  EXPECT_FALSE(ListingFilter(state, ui, s).KeyOnlyWalk());
}

// Every criterion is unset, so all seven records come out in date-index order.
TEST_F(Selection, NothingSetListsEveryRecordInIndexOrder) {
  EXPECT_EQ(List(With(kByDate)), Expected(kByDate, [](const SightingRecType&) { return true; }));
  // Keys of the 1930s begin with a blank and still come first.
  EXPECT_EQ(rows[1].record.date, D(1935, 6, 15));
  EXPECT_EQ(last.records.front(), rows[1].ref);
  EXPECT_EQ(last.title, "Sighting Record Listing");
  EXPECT_TRUE(last.sequence_mark_added);
  // Counts the seven records added by SetUp.
  EXPECT_EQ(last.file_record_count, 7);
}

// A walk of many keys, with and without reading the records: the busy
// meter fills as the keys go by, and the windows are let repaint about a
// hundred times in all, when the meter moves, however long the walk.
TEST_F(ListingFixture, ALongWalkMovesTheMeterAndRepaintsOnlyWhenItMoves) {
  // With the key word "NOWHERE" each record must be read and none matches. Without it the walk
  // lists all 40000 from the keys alone.
  ASSERT_NO_FATAL_FAILURE(AddManyAtTheBackyard(40000));
  for (bool key_word : {false, true}) {
    SCOPED_TRACE(key_word);
    MeterLog shown;
    shown.FormsReady = true;
    SightingFile file(shown, (dir / "SIGHTING").string());
    ListingSelection selection;
    selection.sequence = kByDate;
    selection.criteria.key_word_set = key_word;
    selection.criteria.key_word = "NOWHERE";
    ListingResult result;
    BuildListing(state, shown, file, selection, result);
    file.CloseSF();
    EXPECT_EQ(result.records.size(), key_word ? 0u : 40000u);
    // Expects the meter to fill in at least 90 steps. The pump limit of 105 caps repaints near one
    // per meter step.
    EXPECT_TRUE(shown.FilledInSteps(90)) << ::testing::PrintToString(shown.VisiblePercents());
    EXPECT_LE(shown.pumps, 105);
    // The meter must be hidden again once the walk ends.
    EXPECT_FALSE(shown.meter_visible);
  }
}

// The busy window's count of the records read ends on the file's whole
// count, with separators: also for a walk whose keys end before the file's
// (one species' keys), and for one that reads every key.
TEST_F(ListingFixture, TheSelectionsCountEndsOnTheWhole) {
  ASSERT_NO_FATAL_FAILURE(AddManyAtTheBackyard(2500));
  // One species makes the walk stop where that species' keys end, before the file's end. The count
  // must still be reported as the whole file.
  for (bool one_species : {true, false}) {
    SCOPED_TRACE(one_species);
    MeterLog shown;
    shown.FormsReady = true;
    SightingFile file(shown, (dir / "SIGHTING").string());
    ListingSelection selection;
    selection.sequence = kBySpecies;
    selection.criteria.species_set = one_species;
    selection.criteria.species = 20;
    ListingResult result;
    BuildListing(state, shown, file, selection, result);
    file.CloseSF();
    // 833 is how many of the 2500 added records have species 20.
    EXPECT_EQ(result.records.size(), one_species ? 833u : 2500u);
    const std::string counted = std::string(wait_stages::kSelectListing) + ": ";
    std::vector<std::string> counts;
    for (const std::string& stage : shown.NamedStages())
      if (stage.starts_with(counted)) counts.push_back(stage.substr(counted.size()));
    ASSERT_FALSE(counts.empty());
    // The last count shown uses thousands separators and equals the file's record count.
    EXPECT_EQ(counts.back(), "2,500 of 2,500 records read");
  }
}

// Cancel (or Esc) on the busy window during each kind of walk, as the walk
// starts or later on: no listing, one message, the busy window down.
TEST_F(ListingFixture, AStoppedWalkListsNothingAndSaysSo) {
  ASSERT_NO_FATAL_FAILURE(AddManyAtTheBackyard(2000));
  struct Walk {
    const char* name;
    std::function<void(ListingSelection&)> set;
  } walks[] = {
      {"every record", [](ListingSelection&) {}},
      {"a key word",
       [](ListingSelection& s) {
         s.criteria.key_word_set = true;
         s.criteria.key_word = "NOWHERE";
       }},
      {"first sightings", [](ListingSelection& s) { s.criteria.first = true; }},
  };
  for (const Walk& walk : walks) {
    // Stops at the first cancel question or at the third, so both a stop as the walk starts and
    // one during it are covered.
    for (int poll : {1, 3}) {
      SCOPED_TRACE(std::string(walk.name) + ", stopped at question " + std::to_string(poll));
      ScriptedUi shown;
      shown.FormsReady = true;
      int asked = 0;
      // Records the number of each question and answers yes from number poll on. The check on
      // asked below shows the walk asks no further question after the first yes.
      shown.cancel = [&](int, int at) {
        asked = at;
        return at >= poll;
      };
      SightingFile file(shown, (dir / "SIGHTING").string());
      ListingSelection selection;
      selection.sequence = kByDate;
      walk.set(selection);
      ListingResult result;
      // A stopped walk makes BuildListing return false and leaves the result empty.
      EXPECT_FALSE(BuildListing(state, shown, file, selection, result));
      file.CloseSF();
      EXPECT_EQ(asked, poll);
      EXPECT_TRUE(result.records.empty());
      EXPECT_EQ(shown.Texts("mess"),
                std::vector<std::string>{"Listing stopped - no records were listed."});
      EXPECT_FALSE(shown.BusyShown());
      // Cancel is offered once while the walk runs and then withdrawn.
      EXPECT_EQ(shown.cancel_offers, (std::vector<bool>{true, false}));
    }
  }
}

TEST_F(Selection, SpecialKeyWordsAndPlainText) {
  struct Case {
    const char* word;
    // Index positions into rows, in ascending order to match the sorted refs.
    std::vector<int> rows;  // positions in the fixture's rows
  };
  // The words with a leading // test fields rather than the comment text. //COMM keeps rows whose
  // comment has something other than blanks (rows 2 and 4 are left out). The plain words match
  // comment text in capitals.
  for (const Case& test_case : std::vector<Case>{{"//QTY", {2, 5}},
                                                 {"//NOTE", {3}},
                                                 {"//COMM", {0, 1, 3, 5, 6}},
                                                 {"MALLARD", {5}},
                                                 {"PAIR", {6}},
                                                 {"FIRST OF", {0}}}) {
    ListingSelection s = With(kByDate);
    s.criteria.key_word_set = true;
    s.criteria.key_word = test_case.word;
    std::vector<int32_t> refs = List(s);
    std::vector<int32_t> expected;
    for (int k : test_case.rows) expected.push_back(rows[k].ref);
    // Sorting lets the result match expected, which is built in row order, on the assumption that
    // refs rise in the order the rows were added.
    std::sort(refs.begin(), refs.end());
    EXPECT_EQ(refs, expected) << test_case.word;
    sightings.CloseSF();
  }
}

TEST_F(Selection, AttributesAndTitle) {
  ListingSelection s = With(kBySpecies);
  s.criteria.attributes_set = true;
  // Attribute code F L in slot 1 matches only rows[5], whose comment ends in /FL. The title shows
  // the code.
  s.criteria.attributes.SetCode(1, 'F', 'L');
  s.criteria.attribute_count = 1;
  EXPECT_EQ(List(s), (std::vector<int32_t>{rows[5].ref}));
  EXPECT_EQ(last.title, "Sighting Record Listing - /FL");
}

TEST_F(Selection, NoRecordMetGivesItsMessageAndNoListing) {
  ListingSelection s = With(kBySpecies);
  s.criteria.species_set = true;
  // Species 30 exists, but no record of it contains the key word, so nothing is met.
  s.criteria.species = 30;
  s.criteria.key_word_set = true;
  s.criteria.key_word = "NOWHERE";
  EXPECT_TRUE(List(s).empty());
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"No sighting records meet selection criteria."}));
}

TEST_F(Selection, AFileThatWillNotOpenStopsTheListing) {
  sightings.CloseSF();
  // Removing the index file makes the open fail. The listing then stops with the open-failure
  // message and leaves ListingOpen false.
  std::filesystem::remove(dir / "SIGHTING.IX");
  EXPECT_TRUE(List(With(kBySpecies)).empty());
  EXPECT_EQ(ui.Texts("mess"), (std::vector<std::string>{"Failed Open - ListSighting - UsedRecs"}));
  EXPECT_FALSE(state.ListingOpen);
}

TEST_F(Selection, TheJournalListsItsEntriesInOrder) {
  ListingSelection s = With(kBySpecies);
  // With an empty journal the listing gives its message and lists nothing.
  s.journal = true;
  EXPECT_TRUE(List(s).empty());
  EXPECT_EQ(ui.Texts("mess"),
            (std::vector<std::string>{"No Journal exists; no sighting entries this session"}));
  state.Journal.push_back({rows[4].ref, 40, kHouston, rows[4].record.date});
  state.Journal.push_back({rows[0].ref, 10, kBackyard, rows[0].record.date});
  // The entries are listed in the order they were pushed, and JournalToBottom makes the listing
  // start at its last line.
  state.Options.JournalToBottom = true;
  EXPECT_EQ(List(s), (std::vector<int32_t>{rows[4].ref, rows[0].ref}));
  EXPECT_TRUE(last.start_at_last);
  EXPECT_TRUE(last.title.starts_with("Journal of Sighting Records Entered "));
}

// Seasons over 2001-2005 with every month of each year recorded.
class Seasons : public ListingFixture {};

TEST_F(Seasons, WrappingAndPlainSeasons) {
  // Adds one record on the 15th of each month from 2000 to 2006, so each season's bounds and years
  // are tested against whole months.
  for (int year = 2000; year <= 2006; ++year)
    for (int month = 1; month <= 12; ++month) Add(10, kBackyard, D(year, month, 15));
  // A leap-day record, used only by the wrapping check at the end.
  const int32_t leap_day = Add(10, kBackyard, D(2004, 2, 29));
  struct Case {
    const char* name;
    int from_year, from_md, to_year, to_md;
    std::function<bool(int year, int month_day)> keep;
  };
  const std::vector<Case> cases = {
      {"Nov 1 - Feb 29 (entered Feb 28), 2001-2005", 2001, 1101, 2005, 229,
       [](int y, int md) {
         if (y < 2001 || y > 2005) return false;
         if (y == 2001) return md >= 1101;
         if (y == 2005) return md <= 229;
         // In the middle years a wrapping season keeps both its late-year and its early-year
         // months.
         return md >= 1101 || md <= 229;
       }},
      {"Apr 1 - Jun 30, 2002-2003", 2002, 401, 2003, 630,
       [](int y, int md) { return y >= 2002 && y <= 2003 && md >= 401 && md <= 630; }},
      {"Dec 1 - Jan 31 of one year pair", 2000, 1201, 2001, 131,
       [](int y, int md) { return (y == 2000 && md >= 1201) || (y == 2001 && md <= 131); }},
  };
  for (const Case& test_case : cases) {
    ListingSelection s;
    s.sequence = kByDate;
    ListCritType& c = s.criteria;
    c.date_set = c.seasonal = true;
    // Builds the date from a year and a month-day. For 2001 and 1101, D(2001, 1, 1) is 710101,
    // minus 101 is 710000, plus 1101 is 711101. This gives start_year 71 on the line after next.
    c.date_from = D(test_case.from_year, 1, 1) - 101 + test_case.from_md;
    c.date_to = D(test_case.to_year, 1, 1) - 101 + test_case.to_md;
    c.start_year = c.date_from / 10000;
    c.end_year = c.date_to / 10000;
    c.start_month_day = test_case.from_md;
    c.end_month_day = test_case.to_md;
    // A season wraps when it ends at an earlier month-day than it starts, such as 229 after 1101.
    c.wraps = c.end_month_day < c.start_month_day;
    EXPECT_EQ(List(s), Expected(kByDate,
                                [&](const SightingRecType& r) {
                                  // Splits the stored date back into a calendar year (1930 plus
                                  // the years part) and a month-day.
                                  return test_case.keep(1930 + r.date / 10000, r.date % 10000);
                                }))
        << test_case.name;
    sightings.CloseSF();
  }
  ListingSelection s;
  s.sequence = kByDate;
  // The date range ends on 2005-02-28 while the end month-day stays 229. The leap day of 2004 must
  // still be kept by the month-day test.
  s.criteria.date_set = s.criteria.seasonal = s.criteria.wraps = true;
  s.criteria.date_from = D(2001, 11, 1);
  s.criteria.date_to = D(2005, 2, 28);
  s.criteria.start_year = 71;
  s.criteria.end_year = 75;
  s.criteria.start_month_day = 1101;
  s.criteria.end_month_day = 229;
  const std::vector<int32_t> refs = List(s);
  EXPECT_NE(std::find(refs.begin(), refs.end(), leap_day), refs.end());
}

class Firsts : public ListingFixture {
 protected:
  // Chronological firsts replace the plain first flag rather than add to it. The sequence stays at
  // its default.
  ListingSelection FirstsOf(bool first_last, bool chrono = false) {
    ListingSelection s;
    s.criteria.first = !chrono;
    s.criteria.first_last = first_last;
    s.criteria.first_chrono = chrono;
    return s;
  }
};

TEST_F(Firsts, FirstAndFirstPlusLast) {
  const int32_t one_day = Add(10, kBackyard, D(2005, 3, 5));
  Add(10, kBigBend, D(2005, 3, 5));  // the same day: the first in index order stays
  const int32_t early = Add(20, kBackyard, D(2001, 1, 1));
  const int32_t late = Add(20, kBigBend, D(2004, 6, 1));
  Add(20, kHouston, D(2004, 6, 1));  // equal to the latest: not later
  Add(20, kHouston, D(2002, 6, 1));
  const int32_t only = Add(30, kOntario, D(1999, 5, 5));
  // Plain firsts keep one record per species, in species order. For species 10 that is the
  // earlier-added of the two same-day records.
  EXPECT_EQ(List(FirstsOf(false)), (std::vector<int32_t>{one_day, early, only}));
  sightings.CloseSF();
  // First plus last also adds the latest record of species 20. The later Houston record with the
  // same date does not replace it, and species with one date add nothing.
  EXPECT_EQ(List(FirstsOf(true)), (std::vector<int32_t>{one_day, early, late, only}));
  // The last piece's " ::" goes, its blank stays.
  EXPECT_EQ(last.title, "Sighting Record Listing - First Sights :: First + Last ");
  EXPECT_TRUE(ui.Texts("confirm").empty());  // no lifers question without dates or place
}

TEST_F(Firsts, ChronoTiesKeepSpeciesOrder) {
  const int32_t b = Add(20, kBackyard, D(2003, 1, 1));
  const int32_t a = Add(10, kBackyard, D(2003, 1, 1));
  const int32_t c = Add(30, kBackyard, D(1999, 1, 1));
  const int32_t d = Add(40, kBackyard, D(2003, 1, 1));
  // Ordered by date, with the 2003 ties in species order: c, then a, b and d.
  EXPECT_EQ(List(FirstsOf(false, true)), (std::vector<int32_t>{c, a, b, d}));
}

TEST_F(Firsts, LifersSeenInTheRangeOnly) {
  Add(10, kBackyard, D(1999, 5, 5));  // Mallard first seen before the range
  Add(10, kBackyard, D(2005, 5, 5));
  const int32_t gadwall = Add(20, kBigBend, D(2005, 6, 1));
  // An uncertain record, so species 30's first sighting is its 2005 record.
  Add(30, kBackyard, D(2000, 1, 1), "maybe /?");  // uncertain: never a first
  const int32_t teal = Add(30, kBackyard, D(2005, 7, 1));
  Add(40, kOntario, D(2005, 8, 1));  // a lifer, but outside the place
  ListingSelection s = FirstsOf(false);
  s.criteria.date_set = true;
  s.criteria.date_from = D(2005, 1, 1);
  s.criteria.date_to = D(2005, 12, 31);
  s.criteria.place_set = true;
  s.criteria.place = kTexas;
  s.criteria.place_name = "Texas";
  // Answers yes to the lifers question. That keeps only species first seen in the range and place:
  // 20 and 30, but not 10 (seen in 1999) or 40 (outside Texas).
  ui.answers = {true};
  EXPECT_EQ(List(s), (std::vector<int32_t>{gadwall, teal}));
  EXPECT_TRUE(last.lifers);
  EXPECT_TRUE(last.title.ends_with(" :: LIFERS"));
  EXPECT_EQ(ui.Texts("confirm"),
            (std::vector<std::string>{"Do you want ONLY true worldwide LIFERS seen this trip?"}));
  sightings.CloseSF();
  ui.answers = {false};
  // Without lifers: every species' first record in the range and place.
  EXPECT_EQ(List(s).size(), 3u);
}

TEST(CriteriaTextLength, PrefixBelowFiftyCharacters) {
  // The key word and " :: ": one trailing blank and then the ":" characters
  // go, leaving the word and a blank, `length` characters.
  auto text_of = [](size_t length) {
    ListCritType c;
    c.key_word_set = true;
    c.key_word = std::string(length - 1, 'K');
    return CriteriaText(c, false, "");
  };
  // At 49 characters the text still gets the title prefix.
  EXPECT_EQ(text_of(49), "Sighting Record Listing - " + std::string(48, 'K') + " ");
  // At 50 characters the prefix is dropped.
  EXPECT_EQ(text_of(50), std::string(49, 'K') + " ");
  ListCritType c;
  c.key_word_set = c.place_set = true;
  c.key_word = std::string(40, 'K');
  c.place_name = std::string(30, 'P');
  c.date_set = true;
  c.from_text = "10/10/2001";
  c.to_text = "12/12/2002";
  // With key word, place and dates together, the text is expected to be 90 characters long.
  EXPECT_EQ(CriteriaText(c, false, "").size(), 90u);
}

}  // namespace
}  // namespace quillo::test
