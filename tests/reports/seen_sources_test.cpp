// The quick sources of the species seen and not seen reports (the species
// index keys alone; the date index over a plain range) against the full walk
// of the species index, on a small sighting file with deleted records.
#include <gtest/gtest.h>

#include "reports/checklist_report.h"
#include "reports/report_output.h"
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

TEST_F(SeenSources, OtherCriteriaKeepTheFullWalk) {
  SeenWalkSetup setup;
  setup.criteria.date_set = true;
  setup.criteria.seasonal = true;
  EXPECT_NE(dynamic_cast<SightingFileSpeciesWalk*>(SeenSightingsSource(sightings, setup).get()),
            nullptr);
  setup.criteria.seasonal = false;
  setup.criteria.key_word_set = true;
  EXPECT_NE(dynamic_cast<SightingFileSpeciesWalk*>(SeenSightingsSource(sightings, setup).get()),
            nullptr);
  setup.criteria = {};
  setup.criteria.place_set = true;
  EXPECT_NE(dynamic_cast<SightingFileSpeciesWalk*>(SeenSightingsSource(sightings, setup).get()),
            nullptr);
  setup.criteria = {};
  setup.criteria.attributes_set = true;
  EXPECT_NE(dynamic_cast<SightingFileSpeciesWalk*>(SeenSightingsSource(sightings, setup).get()),
            nullptr);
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

}  // namespace
}  // namespace quillo::test
