// The quick sources of the species seen and not seen reports (the species
// index keys alone; the date index over a plain range; the place index; the
// data file in its own order) against the full walk of the species index, on
// a small sighting file with deleted records.
#include <gtest/gtest.h>

#include <array>

#include "core/rules/place_lists.h"
#include "reports/checklist_report.h"
#include "reports/report_output.h"
#include "reports/seen_sources.h"
#include "tests/reports/listing_fixture.h"

namespace quillo::test {
namespace {

constexpr int kClBit = 3;

class SeenSources : public ListingFixture {
 protected:
  void SetUp() override {
    ListingFixture::SetUp();
    state.DataDir = dir.path();
    Add(10, kBackyard, D(2020, 1, 1));
    Add(10, kBigBend, D(2020, 6, 15));
    Add(20, kBackyard, D(2019, 12, 31));       // the day before the range
    const int32_t gone20 = Add(20, kOntario, D(2020, 3, 1));
    Add(30, kBackyard, D(2021, 1, 1));         // the day after the range
    Add(30, kBigBend, D(2020, 12, 31));        // the range's last day
    const int32_t gone40 = Add(40, kBackyard, D(2020, 5, 5));
    Add(20, kBigBend, D(1995, 4, 2));
    ASSERT_TRUE(sightings.OpenSF());
    for (const Row& row : rows) {
      if (row.ref == gone20 || row.ref == gone40) {
        ASSERT_TRUE(sightings.DeleteSightingRecord(row.record, row.ref));
      }
    }
    ASSERT_TRUE(sightings.CloseSF());
    // Species 10 and 30 are on the invoked checklist.
    for (SpeciesNode* n = state.WorldList.head(); n; n = n->next)
      if (n->record.species_number == 10 || n->record.species_number == 30)
        n->record.checklist_bits |= 1u << kClBit;
  }

  struct Walked {
    bool ok = false;
    std::string error;
    std::vector<int> marked;  // species and headings (as 0) in list order
    int report_species = 0, checklist_species = 0, family_count = 0;
    std::vector<int> accidentals;
    bool operator==(const Walked&) const = default;
  };
  Walked Walk(SpeciesOrderedSightings& source, const SeenWalkSetup& setup) {
    Walked w;
    ChecklistInput out;
    w.ok = WalkSeenSpecies(state.WorldList.head(), source, setup, out, w.error);
    for (SpeciesNode* n = state.WorldList.head(); n; n = n->next)
      if (n->record.checklist_bits & kReportMark) w.marked.push_back(n->record.species_number);
    w.report_species = out.report_species;
    w.checklist_species = out.checklist_species;
    w.family_count = out.family_count;
    w.accidentals.assign(out.accidentals.begin(), out.accidentals.end());
    return w;
  }
};

TEST_F(SeenSources, QuickSourcesAnswerAsTheFullWalk) {
  enum Source { kKeys, kDates, kFull };
  struct Case {
    const char* name;
    int kind;
    bool date_set;
    DateCodeType from, to;
    bool checklist;
    Source source;
    std::vector<int> seen;  // kind 6's marks (headings as 0)
  };
  const Case cases[] = {
      {"all dates", 6, false, 0, 0, false, kKeys, {0, 10, 20, 30}},
      {"all dates, not seen", 7, false, 0, 0, false, kKeys, {0, 40}},
      {"all dates, checklist", 6, false, 0, 0, true, kKeys, {0, 10, 30}},
      {"all dates, checklist, not seen", 7, false, 0, 0, true, kKeys, {}},
      {"2020", 6, true, D(2020, 1, 1), D(2020, 12, 31), false, kDates, {0, 10, 30}},
      {"2020, not seen", 7, true, D(2020, 1, 1), D(2020, 12, 31), false, kDates, {0, 20, 0, 40}},
      {"2020, checklist", 6, true, D(2020, 1, 1), D(2020, 12, 31), true, kDates, {0, 10, 30}},
      {"one day", 6, true, D(2019, 12, 31), D(2019, 12, 31), false, kDates, {0, 20}},
      {"from the first day", 6, true, 0, D(2000, 1, 1), false, kDates, {0, 20}},
      {"2021 on", 6, true, D(2021, 1, 1), D(2099, 12, 31), false, kDates, {0, 30}},
      {"no sightings", 6, true, D(2024, 1, 1), D(2024, 12, 31), false, kDates, {}},
      {"no sightings, not seen", 7, true, D(2024, 1, 1), D(2024, 12, 31), false, kDates,
       {0, 10, 20, 30, 0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenWalkSetup setup;
    setup.kind = c.kind;
    setup.criteria.date_set = c.date_set;
    setup.criteria.checklist_set = c.checklist;
    setup.cl_bit = kClBit;
    setup.date_from = c.from;
    setup.date_to = c.to;
    ASSERT_TRUE(sightings.OpenSF());
    SightingFileSpeciesWalk full_source(sightings);
    const Walked full = Walk(full_source, setup);
    std::unique_ptr<SpeciesOrderedSightings> quick = SeenSightingsSource(sightings, setup);
    switch (c.source) {
      case kKeys:
        EXPECT_NE(dynamic_cast<SightingFileSpeciesKeys*>(quick.get()), nullptr);
        break;
      case kDates:
        EXPECT_NE(dynamic_cast<SightingFileDateRangeSpecies*>(quick.get()), nullptr);
        break;
      case kFull:
        break;
    }
    const Walked fast = Walk(*quick, setup);
    ASSERT_TRUE(sightings.CloseSF());
    EXPECT_TRUE(full.ok) << full.error;
    EXPECT_EQ(full.marked, c.seen);
    EXPECT_EQ(fast, full);
  }
}

// The keys source reads the distinct species in one go; when the walk asks
// for a species' other sightings (skip not the species last handed out) it
// goes on through the index from there, as the key-by-key walk did.
TEST_F(SeenSources, KeysSourceGoesOnKeyByKeyWhenAskedForOtherSightings) {
  struct Case {
    const char* name;
    std::vector<int> skips;     // the skip passed to each call
    std::vector<int> expected;  // the species handed out, then the end
  };
  const Case cases[] = {
      {"every species once", {0, 10, 20, 30, 30}, {10, 20, 30}},
      {"the second sighting of the first species", {0, 0, 10, 20, 30}, {10, 10, 20, 30}},
      {"the other sightings of a later species", {0, 10, 0, 20, 30}, {10, 20, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(sightings.OpenSF());
    SightingFileSpeciesKeys source(sightings);
    std::vector<int> got;
    std::string error;
    SightingRecType record;
    for (int skip : c.skips) {
      if (!source.Next(skip, record, error)) break;
      got.push_back(record.species);
    }
    ASSERT_TRUE(sightings.CloseSF());
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(error, "");
  }
}

// A range without sightings is a report of nothing seen, not an empty file.
TEST_F(SeenSources, ARangeWithoutSightingsIsNotAnEmptyFile) {
  ReportDevices devices;
  int viewed_species = -1;
  devices.ShowViewer = [&](int, const ReportRun&, const ReportInput& input) {
    viewed_species = input.checklist.report_species;
    return true;
  };
  PrintOptType options;
  options.destination = kToViewer;
  ChecklistReportSetup setup;
  setup.kind = 6;
  setup.criteria.date_set = true;
  setup.date_from = D(2024, 1, 1);
  setup.date_to = D(2024, 12, 31);
  AssembleChecklistReport(state, ui, devices, sightings, options, setup);
  EXPECT_EQ(viewed_species, 0) << ui.LastText();
  EXPECT_NE(ui.LastText(), "The Sighting File is empty...");
}

// The criteria that look into the records or a season: a place list through
// the place index or the data file's order, a nation, a region, a key word,
// attributes, and these with dates. Both sources answer every case as the
// full walk does, and the dispatch picks the expected one.
TEST_F(SeenSources, RecordCriteriaSourcesAnswerAsTheFullWalk) {
  // The first two reuse the deleted slots; the first is deleted again.
  Add(10, kOntario, D(2010, 5, 5), "Singing male");
  const Row gone10 = rows.back();
  Add(30, kOntario, D(2011, 1, 1), "flock /NE");
  Add(20, kAlaskaCoast, D(2012, 2, 2), "dead on road");
  const int32_t last = Add(40, kAlaskaCoast, D(2013, 3, 3), "heard SINGING at dawn");
  ASSERT_TRUE(sightings.OpenSF());
  ASSERT_TRUE(sightings.DeleteSightingRecord(gone10.record, gone10.ref));
  ASSERT_EQ(engine::FileLen(sightings.SightFile()) - 1, last);
  ASSERT_TRUE(sightings.CloseSF());

  enum Source { kPlaceIndex, kRecordOrder };
  enum Where { kAnywhere, kList, kNation, kRegion };
  const PlaceList texas = PlaceListSort(state.Places, kTexas);
  ASSERT_EQ(texas.size(), 4u);  // Texas, Houston, Backyard, Big Bend
  const PlaceList canada = PlaceListSort(state.Places, kCanada);
  struct Case {
    const char* name;
    int kind;
    Source source;
    std::vector<int> seen;  // kind 6's marks (headings as 0)
    Where where = kAnywhere;
    PlaceList places = {};
    const char* key_word = nullptr;
    std::vector<std::array<char, 2>> attributes = {};
    DateCodeType from = 0, to = 0;
    bool seasonal = false;  // April to June of every year
    bool checklist = false;
    std::vector<int> accidentals = {};  // kind 6's, with a checklist
  };
  const Case cases[] = {
      {"Texas and its sub-places", 6, kRecordOrder, {0, 10, 20, 30}, kList, texas},
      {"Texas, not seen", 7, kRecordOrder, {0, 10, 20, 30}, kList, texas},
      {"Texas, checklist: accidentals", 6, kRecordOrder, {0, 10, 30}, kList, texas, nullptr, {},
       0, 0, false, true, {20}},
      {"Texas, checklist, not seen", 7, kRecordOrder, {0, 10, 30}, kList, texas, nullptr, {}, 0,
       0, false, true},
      {"Texas in 2020", 6, kRecordOrder, {0, 10, 30}, kList, texas, nullptr, {}, D(2020, 1, 1),
       D(2020, 12, 31)},
      {"Texas in a season", 6, kRecordOrder, {0, 10, 20}, kList, texas, nullptr, {}, 0, 0, true},
      {"a place with no sightings", 6, kPlaceIndex, {}, kList, {kHouston}},
      {"a place with no sightings, not seen", 7, kPlaceIndex, {}, kList, {kHouston}},
      {"a place that is no place", 6, kPlaceIndex, {}, kList, {77}},
      {"an empty place list", 6, kPlaceIndex, {}, kList, {}},
      {"Ontario: its other record deleted", 6, kRecordOrder, {0, 30}, kList, {kOntario}},
      {"Alaska Coast twice", 6, kRecordOrder, {0, 20, 0, 40}, kList, {kAlaskaCoast, kAlaskaCoast}},
      {"key word in the last record", 6, kRecordOrder, {0, 40}, kAnywhere, {}, "SINGING"},
      {"key word in small letters, not seen", 7, kRecordOrder, {0, 40}, kAnywhere, {}, "singing"},
      {"key word between blanks", 6, kRecordOrder, {0, 20}, kAnywhere, {}, " ON "},
      {"key word at the comment's end", 6, kRecordOrder, {0, 40}, kAnywhere, {}, "DAWN "},
      {"key word found nowhere", 6, kRecordOrder, {}, kAnywhere, {}, "EAGLE"},
      {"key word in its year", 6, kRecordOrder, {0, 40}, kAnywhere, {}, "SINGING", {},
       D(2013, 1, 1), D(2013, 12, 31)},
      {"key word in another year", 6, kRecordOrder, {}, kAnywhere, {}, "SINGING", {},
       D(2012, 1, 1), D(2012, 12, 31)},
      {"key word and Canada", 6, kRecordOrder, {0, 30}, kList, canada, "FLOCK"},
      {"key word and Texas", 6, kRecordOrder, {}, kList, texas, "FLOCK"},
      {"key word and a place with no sightings", 6, kPlaceIndex, {}, kList, {kHouston}, "FLOCK"},
      {"key word, checklist", 6, kRecordOrder, {0, 30}, kAnywhere, {}, "O", {}, 0, 0, false,
       true},
      {"attribute", 6, kRecordOrder, {0, 30}, kAnywhere, {}, nullptr, {{'N', 'E'}}},
      {"no attribute", 6, kRecordOrder, {0, 10, 20, 30, 0, 40}, kAnywhere, {}, nullptr,
       {{'N', 'O'}, {'N', 'E'}}},
      {"attribute and key word", 6, kRecordOrder, {}, kAnywhere, {}, "SINGING", {{'N', 'E'}}},
      {"a season", 6, kRecordOrder, {0, 10, 20}, kAnywhere, {}, nullptr, {}, 0, 0, true},
      {"a season, not seen", 7, kRecordOrder, {0, 10, 20}, kAnywhere, {}, nullptr, {}, 0, 0,
       true},
      {"a nation", 6, kRecordOrder, {0, 10, 20, 30, 0, 40}, kNation},
      {"a nation, checklist: accidentals", 6, kRecordOrder, {0, 10, 30}, kNation, {}, nullptr,
       {}, 0, 0, false, true, {20, 40}},
      {"a region", 6, kRecordOrder, {0, 30}, kRegion},
      {"a region and a key word", 6, kRecordOrder, {}, kRegion, {}, "SINGING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenWalkSetup setup;
    setup.kind = c.kind;
    setup.cl_bit = kClBit;
    ReportCritType& crit = setup.criteria;
    crit.checklist_set = c.checklist;
    crit.place_set = c.where != kAnywhere;
    setup.places = c.places;
    crit.nation_set = c.where == kNation;
    crit.nation_code = "US";
    crit.region_set = c.where == kRegion;
    crit.region_code = 2;  // Canada
    crit.key_word_set = c.key_word != nullptr;
    if (c.key_word) crit.key_word = c.key_word;
    crit.attributes_set = !c.attributes.empty();
    crit.attribute_count = static_cast<int16_t>(c.attributes.size());
    for (size_t k = 0; k < c.attributes.size(); ++k)
      crit.attributes.SetCode(static_cast<int>(k + 1), c.attributes[k][0], c.attributes[k][1]);
    crit.date_set = c.from != 0 || c.seasonal;
    setup.date_from = c.from;
    setup.date_to = c.to;
    if (c.seasonal) {
      crit.seasonal = true;
      crit.start_year_index = 0;
      crit.end_year_index = 99;
      crit.start_month_day = 401;
      crit.end_month_day = 630;
    }
    ASSERT_TRUE(sightings.OpenSF());
    SightingFileSpeciesWalk full_source(sightings);
    const Walked full = Walk(full_source, setup);
    EXPECT_TRUE(full.ok) << full.error;
    if (c.kind == 6) {
      EXPECT_EQ(full.marked, c.seen);
    }
    if (c.kind == 6) {
      EXPECT_EQ(full.accidentals, c.accidentals);
    }

    std::unique_ptr<SpeciesOrderedSightings> quick = SeenSightingsSource(sightings, setup);
    switch (c.source) {
      case kPlaceIndex:
        EXPECT_NE(dynamic_cast<SightingFilePlaceSpecies*>(quick.get()), nullptr);
        break;
      case kRecordOrder:
        EXPECT_NE(dynamic_cast<SightingFileRecordOrderSpecies*>(quick.get()), nullptr);
        break;
    }
    EXPECT_EQ(Walk(*quick, setup), full);
    SightingFileRecordOrderSpecies in_file_order(sightings, setup);
    EXPECT_EQ(Walk(in_file_order, setup), full);
    if (SightingFilePlaceSpecies::Serves(setup)) {
      SightingFilePlaceSpecies by_place(sightings, setup);
      EXPECT_EQ(Walk(by_place, setup), full);
    }
    ASSERT_TRUE(sightings.CloseSF());
  }
}

// The data file is read in blocks: a match in the last record of a file of
// several blocks is found, and a deleted record at a block's edge is not.
TEST_F(SeenSources, RecordOrderReadsPastTheFirstBlock) {
  ASSERT_TRUE(sightings.BeginSightingAdds());
  // Two of them go to the deleted slots, the rest after record 8.
  std::vector<SightingRecType> filler(1017);
  for (SightingRecType& r : filler) {
    r.species = 10;
    r.place = kBigBend;
    r.date = D(2001, 1, 1);
    r.comment = "nothing of note";
  }
  std::vector<int32_t> refs;
  ASSERT_TRUE(sightings.AddOpenSightingRecords(filler, refs));
  int32_t edge = 0, last = 0;
  SightingRecType edge_record;
  edge_record.species = 20;
  edge_record.date = D(2001, 1, 1);
  edge_record.comment = "SINGING";
  SightingRecType last_record = edge_record;
  last_record.species = 30;
  ASSERT_TRUE(sightings.AddOpenSightingRecord(edge_record, edge));
  ASSERT_TRUE(sightings.AddOpenSightingRecord(last_record, last));
  ASSERT_TRUE(sightings.DeleteSightingRecord(edge_record, edge));
  ASSERT_TRUE(sightings.CloseSF());
  EXPECT_EQ(edge, 1024);  // the last of the second block
  EXPECT_EQ(last, 1025);
  ASSERT_TRUE(sightings.OpenSF());
  for (int kind : {6, 7}) {
    SeenWalkSetup setup;
    setup.kind = kind;
    setup.criteria.key_word_set = true;
    setup.criteria.key_word = "SINGING";
    SightingFileSpeciesWalk full_source(sightings);
    const Walked full = Walk(full_source, setup);
    SightingFileRecordOrderSpecies in_file_order(sightings, setup);
    EXPECT_EQ(Walk(in_file_order, setup), full);
    if (kind == 6) {
      EXPECT_EQ(full.marked, (std::vector<int>{0, 30}));
    }
  }
  ASSERT_TRUE(sightings.CloseSF());
}

}  // namespace
}  // namespace quillo::test
