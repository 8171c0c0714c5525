#pragma once
// A small data set for the checklist tests, made in memory: the 64 states
// and provinces under their two nations, a few other nations and the area
// places, a World list with its North America copy, an empty sighting file
// and a range nation array with the cells the tests name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "checklists/range_data.h"
#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/temp_dir.h"

namespace quillo::test {

// Place numbers of the fixture.
enum FixturePlace : int {
  kCanadaNation = 1801,
  kJapanNation = 1802,
  kKenyaNation = 1803,
  kMexicoNation = 1804,
  kUnitedStatesNation = 1805,
  kUsHawaiiPlace = 1806,
  kFirstAreaPlace = 2251,
};

class ChecklistData : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Place number of a state by its code ("TX"), and of a level-6 place by name.
  int StatePlace(const std::string& code) const;
  int AreaPlace(const std::string& name) const;
  // A species appended to the World list (and to the North America list when
  // `aba`), living in the states whose codes are given.
  SpeciesNode* AddSpecies(int number, const std::string& name,
                          const std::vector<std::string>& states = {}, bool aba = true);
  void AddFamily(const std::string& name);
  // Makes the lists active and numbered; call after the species are added.
  void Ready();
  // A sighting of `species` at `place` with region set `regions` and nation.
  void AddSighting(int species, int place, ContSetType regions = 0,
                   const std::string& nation = "..");
  // Puts `code` at cell (row, column) of the range nation array.
  void SetCell(const std::string& code, int row, int column);
  // A range record (not yet adjusted) with the given cells set.
  static RangeNodeType Range(const std::string& name,
                             const std::vector<std::pair<int, int>>& cells);

  const MasterRecType& World(int species) const;
  const MasterRecType& NorthAmerica(int species) const;
  // Whether "MASTER.QLO" holds the World list as it stands, byte for byte.
  bool MasterFileHoldsList() const;

  AppState state;
  ScriptedUi ui;
  TempDir dir;
  std::unique_ptr<SightingFile> sightings;
  std::vector<std::string> area_names;
};

}  // namespace quillo::test
