/*
 * Builds a small in-memory data set for the checklist tests and gives helpers over it. SetUp
 * starts the ISAM engine, makes program and data folders in a temporary directory, creates an
 * empty sighting file, and registers places: six nation-level places, the states and provinces at
 * 1350 + their index, and the area places from kFirstAreaPlace in the order of area_names. Tests
 * then add families and species, call Ready before they run code that needs numbered lines, and
 * add sightings through the open sighting file. TearDown closes that file before stopping the
 * engine. World and NorthAmerica look up records by species number, and MasterFileHoldsList
 * compares the master file on disk with the World list.
 */
#include "tests/checklists/checklist_fixture.h"

#include <filesystem>

#include "checklists/checklist_fills.h"
#include "core/files/master_file.h"
#include "core/files/states.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/master_edit.h"
#include "core/rules/taxon_lists.h"
#include "tests/core/reference_fixtures.h"

namespace quillo::test {

void ChecklistData::SetUp() {
  // A non-positive result aborts SetUp, so no test runs without the engine that TearDown stops.
  ASSERT_GT(engine::IsamStart(0, 24), 0);
  ui.FormsReady = true;
  state.ProgDir = dir / "prog";
  state.DataDir = dir / "data";
  std::filesystem::create_directories(state.ProgDir);
  std::filesystem::create_directories(state.DataDir);
  sightings = std::make_unique<SightingFile>(ui, (state.DataDir / "SIGHTING").string());
  ASSERT_TRUE(sightings->CreateSightingFile());

  ClearPlaces(state);
  const std::pair<int, std::string> nations[] = {{kCanadaNation, "Canada"},
                                                 {kJapanNation, "Japan"},
                                                 {kKenyaNation, "Kenya"},
                                                 {kMexicoNation, "Mexico"},
                                                 {kUnitedStatesNation, "United States"},
                                                 {kUsHawaiiPlace, "US-Hawaii"}};
  // Parallel to `nations` by index. US-Hawaii gets "..", is kept out of NationTable and so exists
  // only as a place.
  const char* codes[] = {"CA", "JA", "KE", "MX", "US", ".."};
  int i = 0;
  for (const auto& [number, name] : nations) {
    // Slot and place number are equal, which ZListChecklist::Entry relies on; nations pass 0 where
    // states pass their nation.
    SetPlace(state, number, number, name, 0);
    NationRecType nation;
    nation.code = codes[i++];
    nation.name = name;
    if (nation.code != "..") state.NationTable.push_back(nation);
  }
  // State k becomes place 1350 + k, the mapping StatePlace inverts. Unnamed states read "State
  // XX", as in "State AB".
  for (int k = 1; k <= kStateCount; ++k) {
    const std::string code = StateCodes[k];
    std::string name = "State " + code;
    if (code == "HI") name = "Hawaii";
    if (code == "AK") name = "Alaska";
    if (code == "CA") name = "California";
    if (code == "TX") name = "Texas";
    state.StateNames[k] = name;
    // Provinces hang under Canada and every other code under the United States.
    const bool province = IsCanadaProvinceCode(code);
    SetPlace(state, 1350 + k, 1350 + k, name, province ? kCanadaNation : kUnitedStatesNation);
  }
  // Built only after all state places exist.
  BuildStateIndex(state);
  // Order matters: AreaPlace returns kFirstAreaPlace + index, so "Africa" is 2251 and "Z-LIST"
  // 2253.
  area_names = {"Africa", "North America", "Z-LIST",      "[ABA Area]",    "[AOU]",
                "[Asia]", "[Canada]",      "[Lower 48]",  "[Mexico]",      "[Oceanic]",
                "[US]",   "Pacific Ocean", "South Polar", "Atlantic Ocean"};
  for (size_t a = 0; a < area_names.size(); ++a) {
    const int number = kFirstAreaPlace + static_cast<int>(a);
    SetPlace(state, number, number, area_names[a], 0);
  }
  // The tests expect this value back after a checklist is quit or refused.
  state.ZListKind = 3;
}

void ChecklistData::TearDown() {
  if (sightings) sightings->CloseSF();
  sightings.reset();
  engine::IsamStop();
}

int ChecklistData::StatePlace(const std::string& code) const {
  return 1350 + StateCodeIndex(code);
}

// Linear search; an unknown name fails the test and returns 0.
int ChecklistData::AreaPlace(const std::string& name) const {
  for (size_t a = 0; a < area_names.size(); ++a)
    if (area_names[a] == name) return kFirstAreaPlace + static_cast<int>(a);
  ADD_FAILURE() << "no area " << name;
  return 0;
}

SpeciesNode* ChecklistData::AddSpecies(int number, const std::string& name,
                                       const std::vector<std::string>& states, bool aba) {
  MasterRecType record = Species(number, name, aba);
  for (const std::string& code : states) {
    // Each state's bit is a 64-bit value split across two 32-bit words: bits 0–31 go low, bits
    // 32–63 high.
    const uint64_t bit = StateBitOf(StateCodeIndex(code));
    record.state_bits_low |= static_cast<uint32_t>(bit);
    record.state_bits_high |= static_cast<uint32_t>(bit >> 32);
  }
  SpeciesNode* node = state.WorldList.Append(record, 0);
  // Only ABA species get a North America copy; the returned node is always the World one.
  if (aba) state.NAList.Append(record, 0);
  return node;
}

void ChecklistData::AddFamily(const std::string& name) {
  const MasterRecType record = Family(name, "ORDER", "FAMILY");
  state.WorldList.Append(record, 0);
  state.NAList.Append(record, 0);
}

void ChecklistData::Ready() {
  NumberListLines(state);
  SetWorldMode(state);
}

// Every sighting gets the same fixed date; species and place are narrowed to 16 bits.
void ChecklistData::AddSighting(int species, int place, ContSetType regions,
                                const std::string& nation) {
  SightingRecType record;
  record.species = static_cast<int16_t>(species);
  record.place = static_cast<int16_t>(place);
  record.date = 760101;
  record.regions = regions;
  record.nation = nation;
  int32_t ref = 0;
  // A failed write fails the test at once.
  ASSERT_TRUE(sightings->AddSightingRecord(record, ref));
}

void ChecklistData::SetCell(const std::string& code, int row, int column) {
  // The array is indexed from 1: cell (1,1) is index 1, (2,1) is kRangeColumns + 1.
  state.RangeNationCodes[static_cast<size_t>((row - 1) * kRangeColumns + column)] = code;
}

RangeNodeType ChecklistData::Range(const std::string& name,
                                   const std::vector<std::pair<int, int>>& cells) {
  RangeNodeType node;
  node.english_name = name;
  node.scientific_name = "Genus species";
  // Cells are set as given, with no adjustment.
  for (const auto& [row, column] : cells) SetRangeCell(node.bitmap, row, column, true);
  return node;
}

const MasterRecType& ChecklistData::World(int species) const {
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next)
    if (node->record.species_number == species) return node->record;
  // Throws when the species is not in the list, which fails the calling test.
  throw std::out_of_range("species");
}

const MasterRecType& ChecklistData::NorthAmerica(int species) const {
  for (SpeciesNode* node = state.NAList.head(); node; node = node->next)
    if (node->record.species_number == species) return node->record;
  throw std::out_of_range("species");
}

bool ChecklistData::MasterFileHoldsList() const {
  std::string bytes;
  // False when the file cannot be read or differs in any byte.
  return ReadWholeFile(state.DataDir / file_names::kMaster, bytes) &&
         bytes == MasterFileBytes(state.WorldList);
}

}  // namespace quillo::test
