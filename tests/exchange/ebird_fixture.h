/*
 * Before each test, this fixture starts the ISAM engine, points the app state's data and program
 * folders at a temporary folder, blanks every place, then builds a small place tree and species
 * list and creates an empty sighting file there. Tests add sightings through Sight, which keeps
 * each record number in listed, in call order. TearDown releases the sighting file before stopping
 * the engine.
 */
#pragma once
// A small data set for the eBird export: a few places under Quebec, Hawaii,
// Russia and Madeira, a few species, and a sighting file the tests fill.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "engine/isam.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::test {

class EBirdFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine must be started before CreateSightingFile runs below; ASSERT ends SetUp at once
    // if it is not.
    ASSERT_GT(engine::IsamStart(0, 24), 0);
    state.DataDir = dir.path();
    state.ProgDir = dir.path();
    // Every place is blanked first, so only the places set below have names.
    for (auto& place : state.Places) place = EmptyPlace();
    // Sites 1..4, a county 901, states 1351 (Quebec) and 1352 (Hawaii).
    Place(1, "Marsh Trail", 901);
    Place(2, "Oak Ridge", 901);
    Place(3, "Kilauea", 1352);
    Place(4, "Moscow Park", 0);
    Place(451, "Funchal", 0);
    Place(901, "Some County", 1351);
    Place(1351, "Quebec", 0);
    Place(1352, "Hawaii", 0);
    // These map the state codes "PQ" and "HI" to the places of those states.
    state.StatePlaces[static_cast<size_t>(StateCodeIndex("PQ"))] = 1351;
    state.StatePlaces[static_cast<size_t>(StateCodeIndex("HI"))] = 1352;
    Species(10, "Common Loon", "Gavia", "immer");
    Species(11, "Gray Jay, Canada", "Perisoreus", "canadensis");
    Species(12, "Nene \"Hawaiian\" Goose", "Branta", "sandvicensis");
    file = std::make_unique<SightingFile>(ui, (dir.path() / "SIGHTING").string());
    ASSERT_TRUE(file->CreateSightingFile());
  }
  void TearDown() override {
    // The sighting file is released while the engine is still started, so it goes before IsamStop.
    file.reset();
    engine::IsamStop();
  }

  void Place(int number, const std::string& name, int parent) {
    auto& place = state.Places[static_cast<size_t>(number)];
    place.place_number = static_cast<int16_t>(number);
    place.name = name;
    place.parent = static_cast<int16_t>(parent);
  }
  void Species(int number, const std::string& name, const std::string& genus,
               const std::string& epithet) {
    MasterRecType record;
    record.species_number = static_cast<int16_t>(number);
    record.english_name = name;
    record.genus = genus;
    record.epithet = epithet;
    // MasterIndex keys on the species number and keeps what WorldList.Append returns for it.
    state.MasterIndex[static_cast<int16_t>(number)] =
        state.WorldList.Append(record, static_cast<int16_t>(number));
  }
  // Adds a sighting; its record number goes to `listed`.
  int32_t Sight(int species, int place, DateCodeType date, int quantity,
                const std::string& nation = "CA", const std::string& comment = "") {
    SightingRecType record;
    record.species = static_cast<int16_t>(species);
    record.place = static_cast<int16_t>(place);
    record.date = date;
    record.quantity = static_cast<uint16_t>(quantity);
    record.nation = nation;
    record.comment = comment;
    int32_t ref = 0;
    EXPECT_TRUE(file->AddSightingRecord(record, ref));
    listed.push_back(ref);
    return ref;
  }

  TempDir dir;
  ScriptedUi ui;
  AppState state;
  std::unique_ptr<SightingFile> file;
  std::vector<int32_t> listed;
};

// 2024-05-07 and friends as date codes.
constexpr DateCodeType DateCode(int year, int month, int day) {
  // Years count from 1930, so 2024-05-07 gives 94*10000 + 5*100 + 7 = 940507, and 1935-03-01 gives
  // 50301. Month and day are not checked.
  return (year - 1930) * 10000 + month * 100 + day;
}

}  // namespace quillo::test
