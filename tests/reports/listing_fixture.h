#pragma once
// A small data set for listings: places linked site - city - state - nation
// - continent, a site that counts for the ABA area without being linked
// under the "[ABA Area]" place, four species and a sighting file the tests
// fill with the records they need.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "core/files/sighting_file.h"
#include "core/rules/taxon_lists.h"
#include "reports/listing_selection.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/region_bits.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::test {

// Place numbers of the fixture.
enum : int16_t {
  kBackyard = 1,     // Backyard < Houston < Texas < United States < North America
  kBigBend = 2,      // Big Bend < Texas
  kAlaskaCoast = 3,  // not linked at all, but a US record in the ABA area
  kHouston = 451,
  kTexas = 1351,
  kOntario = 1352,
  kUnitedStates = 1801,
  kCanada = 1802,
  kNorthAmerica = 2251,
  kAbaAreaPlace = 2252,
};

// Date codes.
inline DateCodeType D(int year, int month, int day) {
  return (year - 1930) * 10000 + month * 100 + day;
}

class ListingFixture : public ::testing::Test {
 protected:
  struct Row {
    int32_t ref;
    SightingRecType record;
  };

  void SetUp() override {
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    ui.FormsReady = true;
    ASSERT_TRUE(sightings.CreateSightingFile());
    ClearPlaces(state);
    SetPlace(state, 1, kBackyard, "Backyard", kHouston);
    SetPlace(state, 2, kBigBend, "Big Bend", kTexas);
    SetPlace(state, 3, kAlaskaCoast, "Alaska Coast", 0);
    SetPlace(state, 451, kHouston, "Houston", kTexas);
    SetPlace(state, 1351, kTexas, "Texas", kUnitedStates);
    SetPlace(state, 1352, kOntario, "Ontario", kCanada);
    SetPlace(state, 1801, kUnitedStates, "United States", kNorthAmerica);
    SetPlace(state, 1802, kCanada, "Canada", kNorthAmerica);
    SetPlace(state, 2251, kNorthAmerica, "North America", 0);
    SetPlace(state, 2252, kAbaAreaPlace, "[ABA Area]", 0);
    state.NationTable = {{"US", "United States", {}}, {"CA", "Canada", {}}};
    int line = 0;
    for (const MasterRecType& record :
         {Family("Ducks", "ANSERIFORMES", "ANATIDAE"), Species(10, "Mallard"),
          Species(20, "Gadwall"), Species(30, "Green-winged Teal"),
          Family("Hawks", "ACCIPITRIFORMES", "ACCIPITRIDAE"), Species(40, "Bald Eagle")}) {
      state.WorldList.Append(record, static_cast<int16_t>(++line));
    }
    SetWorldMode(state);
  }
  void TearDown() override {
    sightings.CloseSF();
    engine::IsamStop();
  }

  // The nation and regions a record at `place` carries.
  static void PlaceFields(SightingRecType& r) {
    const bool us = r.place == kBackyard || r.place == kBigBend || r.place == kAlaskaCoast ||
                    r.place == kHouston || r.place == kTexas || r.place == kUnitedStates;
    const bool ca = r.place == kOntario || r.place == kCanada;
    r.nation = us ? "US" : ca ? "CA" : "..";
    if (us) r.regions = Bits({kAbaArea, kUsStates, kLower48, quillo::kNorthAmerica, kAouArea});
    if (ca) r.regions = Bits({kAbaArea, quillo::kCanada, quillo::kNorthAmerica, kAouArea});
  }

  // `count` sightings at the backyard of three species over seventy years,
  // added as a long import adds them; the file is closed after.
  void AddManyAtTheBackyard(int count) {
    ASSERT_TRUE(sightings.BeginSightingAdds());
    for (int i = 0; i < count; ++i) {
      SightingRecType r;
      r.species = static_cast<int16_t>(10 + i % 3 * 10);
      r.place = kBackyard;
      r.date = D(1950 + i % 70, 1 + i % 12, 1 + i % 28);
      r.quantity = 1;
      PlaceFields(r);
      int32_t ref = 0;
      ASSERT_TRUE(sightings.AddOpenSightingRecord(r, ref));
    }
    ASSERT_TRUE(sightings.CloseSF());
  }

  int32_t Add(int species, int place, DateCodeType date, const std::string& comment = "",
              uint16_t quantity = 1, int32_t note = 0) {
    SightingRecType r;
    r.species = static_cast<int16_t>(species);
    r.place = static_cast<int16_t>(place);
    r.date = date;
    r.comment = comment;
    r.quantity = quantity;
    r.note_number = note;
    PlaceFields(r);
    int32_t ref = 0;
    EXPECT_TRUE(sightings.AddSightingRecord(r, ref));
    rows.push_back({ref, r});
    return ref;
  }

  // The record numbers in the order of the sequence's index whose records
  // pass `keep`: what an exact listing shows.
  std::vector<int32_t> Expected(ListSequenceType sequence,
                                const std::function<bool(const SightingRecType&)>& keep) const {
    std::vector<Row> kept;
    for (const Row& row : rows)
      if (keep(row.record)) kept.push_back(row);
    auto key = [sequence](const SightingRecType& r) {
      return sequence == kBySpecies ? r.species : sequence == kByPlace ? r.place : r.date;
    };
    std::stable_sort(kept.begin(), kept.end(), [&](const Row& a, const Row& b) {
      if (key(a.record) != key(b.record)) return key(a.record) < key(b.record);
      return a.ref < b.ref;
    });
    std::vector<int32_t> refs;
    for (const Row& row : kept) refs.push_back(row.ref);
    return refs;
  }

  // The listing's records; empty when it made none.
  std::vector<int32_t> List(const ListingSelection& selection) {
    ListingResult result;
    if (!BuildListing(state, ui, sightings, selection, result)) return {};
    last = result;
    return result.records;
  }

  AppState state;
  ScriptedUi ui;
  TempDir dir;
  SightingFile sightings{ui, (dir / "SIGHTING").string()};
  std::vector<Row> rows;
  ListingResult last;
};

}  // namespace quillo::test
