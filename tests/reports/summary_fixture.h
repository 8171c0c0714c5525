#pragma once
// A small data set for the state, world and county summaries: four states
// (Alaska, Hawaii, Ohio, Ontario) under two nations, Ohio's counties with a
// city and sites below them, a county of Alaska, and a North America list of
// three species over a World list that also holds a Hawaiian species.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/print_prefs.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/rules/dates.h"
#include "reports/report_output.h"
#include "reports/world_summary.h"
#include "tests/core/reference_fixtures.h"
#include "tests/support/region_bits.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::test {

enum : int16_t {
  kParkSite = 1,     // Falls Park < Akron < Summit < Ohio
  kBogSite = 2,      // Kent Bog < Portage
  kStateSite = 3,    // Ohio State Park < Ohio (no county)
  kKenaiSite = 4,    // Kenai Flats < Kenai < Alaska
  kOceanSite = 5,    // Mauna Loa < Hawaii
  kTorontoSite = 6,  // High Park < Ontario
  kAkron = 451,
  kSummit = 901,
  kPortage = 902,
  kSpecial = 903,  // a special place kept at the county level
  kKenai = 904,
  kAlaskaPlace = 1351,
  kHawaiiPlace = 1352,
  kOhioPlace = 1353,
  kOntarioPlace = 1354,
  kUsPlace = 1801,
  kCanadaPlace = 1802,
};

enum : int16_t { kMallard = 10, kGadwall = 20, kEagle = 40, kNene = 50 };

inline DateCodeType Day(int year, int month, int day) {
  return MakeDateRec(year, month, day).date_code;
}

class SummaryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.FormsReady = true;
    state.DataDir = dir.path();
    ClearPlaces(state);
    SetPlace(state, 1, kParkSite, "Falls Park", kAkron);
    SetPlace(state, 2, kBogSite, "Kent Bog", kPortage);
    SetPlace(state, 3, kStateSite, "Ohio State Park", kOhioPlace);
    SetPlace(state, 4, kKenaiSite, "Kenai Flats", kKenai);
    SetPlace(state, 5, kOceanSite, "Mauna Loa", kHawaiiPlace);
    SetPlace(state, 6, kTorontoSite, "High Park", kOntarioPlace);
    SetPlace(state, 451, kAkron, "Akron", kSummit);
    SetPlace(state, 901, kSummit, "Summit", kOhioPlace);
    SetPlace(state, 902, kPortage, "portage", kOhioPlace);
    SetPlace(state, 903, kSpecial, "Zoo Grounds", kOhioPlace);
    SetPlace(state, 904, kKenai, "Kenai", kAlaskaPlace);
    SetPlace(state, 1351, kAlaskaPlace, "Alaska", kUsPlace);
    SetPlace(state, 1352, kHawaiiPlace, "Hawaii", kUsPlace);
    SetPlace(state, 1353, kOhioPlace, "Ohio", kUsPlace);
    SetPlace(state, 1354, kOntarioPlace, "Ontario", kCanadaPlace);
    SetPlace(state, 1801, kUsPlace, "United States", 0);
    SetPlace(state, 1802, kCanadaPlace, "Canada", 0);
    for (int k = 1; k <= kStateCount; ++k)
      state.StateNames[k] = std::string("State ") + StateCodes[k];
    state.StateNames[StateCodeIndex("AK")] = "Alaska";
    state.StateNames[StateCodeIndex("HI")] = "Hawaii";
    state.StateNames[StateCodeIndex("OH")] = "Ohio";
    state.StateNames[StateCodeIndex("ON")] = "Ontario";
    BuildStateIndex(state);
    state.NationTable = {{"US", "United States", {}}, {"CA", "Canada", {}}, {"MX", "Mexico", {}}};

    MasterRecType ducks = Family("Ducks", "ANSERIFORMES", "ANATIDAE");
    MasterRecType mallard = Species(kMallard, "Mallard");
    MasterRecType gadwall = Species(kGadwall, "Gadwall");
    MasterRecType hawks = Family("Hawks", "ACCIPITRIFORMES", "ACCIPITRIDAE");
    MasterRecType eagle = Species(kEagle, "Bald Eagle");
    MasterRecType nene = Species(kNene, "Nene", false);
    // Mallard is on Ohio's and Alaska's checklists, Gadwall on Ohio's only.
    SetStateBit(mallard, "OH");
    SetStateBit(mallard, "AK");
    SetStateBit(gadwall, "OH");
    SetStateBit(eagle, "AK");
    SetStateBit(nene, "HI");
    int line = 0;
    for (const MasterRecType& r : {ducks, mallard, gadwall, hawks, eagle, nene})
      state.WorldList.Append(r, static_cast<int16_t>(++line));
    line = 0;
    for (const MasterRecType& r : {ducks, mallard, gadwall, hawks, eagle})
      state.NAList.Append(r, static_cast<int16_t>(++line));
    state.ListHead = state.NAList.head();
    state.ListTail = state.NAList.tail();
  }

  static void SetStateBit(MasterRecType& record, const char* code) {
    const int s = StateCodeIndex(code);
    if (s <= 32)
      record.state_bits_low |= 1u << (s - 1);
    else
      record.state_bits_high |= 1u << (s - 33);
  }

  // A record at `place` carrying the nation and regions of the place.
  static SightingRecType Seen(int species, int place, DateCodeType date = 0) {
    SightingRecType r;
    r.species = static_cast<int16_t>(species);
    r.place = static_cast<int16_t>(place);
    r.date = date ? date : Day(2005, 5, 1);
    r.quantity = 1;
    const bool canada = place == kTorontoSite || place == kOntarioPlace;
    r.nation = canada ? "CA" : "US";
    r.regions = canada ? Bits({kAbaArea, quillo::kCanada, kNorthAmerica})
                       : Bits({kAbaArea, kUsStates, kNorthAmerica});
    if (place == kOceanSite) r.regions = Bits({kUsStates, kOceanic});
    return r;
  }

  // Opens a sighting file in the data-set folder holding `records`.
  void MakeSightingFile(const std::vector<SightingRecType>& records) {
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    engine_started = true;
    ASSERT_TRUE(sightings.CreateSightingFile());
    for (const SightingRecType& r : records) {
      int32_t ref = 0;
      ASSERT_TRUE(sightings.AddSightingRecord(r, ref));
    }
  }
  void TearDown() override {
    sightings.CloseSF();
    if (engine_started) engine::IsamStop();
  }

  // The report engine as a recorder.
  struct PrintCall {
    int kind = 0;
    int32_t count = 0;
    std::string title1, title2;
    std::filesystem::path file;
  };
  SummaryPrint Recorder() {
    return [this](int kind, const ReportInput& input, const PrintOptType&, int32_t count,
                  const std::string& title1, const std::string& title2) {
      printed.push_back({kind, count, title1, title2, input.file});
      return true;
    };
  }

  TempDir dir;
  AppState state;
  ScriptedUi ui;
  SightingFile sightings{ui, (dir.path() / "SIGHTING").string()};
  bool engine_started = false;
  std::vector<PrintCall> printed;
};

}  // namespace quillo::test
