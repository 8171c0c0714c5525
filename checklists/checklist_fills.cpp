/*
 * Computes a checklist's membership, endemic and seen bits from data already loaded. State fills
 * OR a 64-bit state mask built from the place table against each species' state bits; range fills
 * turn region or nation codes into cells of the range nation array and test each species' range
 * bitmap against them; endemic marks come from exact-name lookups in the endemic list. Seen marks
 * come from one walk of the sighting file's species index and are applied to both lists only when
 * the walk ends normally. The state, region and nation fills write only the World list, so callers
 * copy the marks on with CopyMarksToNAList.
 */
#include "checklists/checklist_fills.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "checklists/range_data.h"
#include "core/files/states.h"
#include "core/rules/place_helpers.h"
#include "core/rules/regions.h"
#include "core/text/flag_words.h"
#include "core/ui/wait_stages.h"

namespace quillo {
namespace {

using engine::IsamError;
using engine::IsamOK;

// IsCanadaProvinceCode compares against these with an exact, case-sensitive match; in the menu's
// state filters any code not listed here counts as a US state.
constexpr const char* kCanadaProvinceCodes[13] = {"AB", "BC", "MB", "NB", "NF", "NT", "NS",
                                                  "ON", "PE", "PQ", "SK", "YT", "NU"};

// The engine's "no further key" answers of NextKey and NextDiffKey: the
// normal end of a walk.
constexpr int kNoMoreKeys = 10250;
constexpr int kNoGreaterKey = 10240;

// Visits every record, family headings included, in list order.
template <typename Visit>
void ForEach(SpeciesList& list, Visit visit) {
  for (SpeciesNode* node = list.head(); node; node = node->next) visit(node->record);
}

// Visits species records only; family heading records are skipped.
template <typename Visit>
void ForEachSpecies(SpeciesList& list, Visit visit) {
  for (SpeciesNode* node = list.head(); node; node = node->next)
    if (!node->record.IsFamily()) visit(node->record);
}

// Joins the two 32-bit halves into one mask where bit i - 1 stands for state i, so state 33 is bit
// 0 of state_bits_high.
uint64_t StateBitsOf(const MasterRecType& record) {
  return static_cast<uint64_t>(record.state_bits_low) |
         (static_cast<uint64_t>(record.state_bits_high) << 32);
}

// Only the World list is cleared here; the range and Z-LIST fills that call this rebuild World
// membership, and the North America copy is refreshed afterwards by CopyMarksToNAList.
void ClearMemberAndEndemic(AppState& state, int b) {
  ForEach(state.WorldList, [b](MasterRecType& r) {
    BitClear(r.checklist_bits, b);
    BitClear(r.endemic_bits, b);
  });
}

// The cell of a code: the last equal entry of the range nation array.
bool CellOfCode(const AppState& state, const std::string& code, RangeCellType& cell) {
  // Searching downward makes the last match win when a code appears twice. Positions map row by
  // row: p = 1 is row 1, column 1, and p = kRangeColumns + 1 is row 2, column 1.
  for (int p = kRangeNationCodes; p >= 1; --p) {
    if (state.RangeNationCodes[static_cast<size_t>(p)] == code) {
      cell = {(p - 1) / kRangeColumns + 1, (p - 1) % kRangeColumns + 1};
      return true;
    }
  }
  return false;
}

// The order matches the name table of RegionFillIndex, so index 0 ("[Asia]") gives kAsia; only
// indexes 0..14 are valid here.
Region RegionOfFillIndex(int region) {
  static constexpr Region kRegions[15] = {
      kAsia,    kOceanic,      kCentralAmerica, kWestPal,    kWestIndies,
      kAfrica,  kAtlantic,     kAustralasia,    kEurasia,    kIndianOcean,
      kPacific, kSouthAmerica, kNorthAmerica,   kSouthPolar, kAouArea};
  return kRegions[region];
}

// Columns are 1-based: column 1 gives 0x01, column 3 gives 0x04, column 8 gives 0x80.
uint8_t ColumnBit(int column) {
  return static_cast<uint8_t>(1u << (column - 1));
}

// Sets endemic bit b, in both lists, on species that are already members of b and that the lookup
// finds by English name; nothing is cleared, so this only adds to an earlier fill.
template <typename Lookup>
void MarkEndemicsOfMembers(AppState& state, int b, Lookup lookup) {
  for (SpeciesList* list : {&state.WorldList, &state.NAList}) {
    ForEachSpecies(*list, [&](MasterRecType& r) {
      if (BitTest(r.checklist_bits, b) && lookup(state, r.english_name)) BitSet(r.endemic_bits, b);
    });
  }
}

// The seen bits of one walk over the species index: every species with a
// record that `counts`; false when the file could not be opened or walked.
template <typename Counts>
bool WalkSightings(AppState& state, UiServices& ui, SightingFile& sightings,
                   const std::string& operation, int b, Counts counts) {
  ui.WaitOn(wait_stages::kChecklistMarks);
  // The file is opened and closed here only when the caller had not opened it, so a file open on
  // entry stays open on return.
  const bool opened_here = !sightings.IsOpen();
  if (opened_here && !sightings.OpenSF()) {
    ui.WaitOff();
    ui.ShowMess("Failed Open SF - " + operation);
    return false;
  }
  std::unordered_set<int> seen;
  engine::IsamFile file = sightings.SightFile();
  // Positions before the first species key, so the first NextKey returns the lowest species.
  engine::ClearKey(file, kSpeciesKey);
  int32_t ref = 0;
  std::string key;
  std::array<uint8_t, kSightingRecSize> bytes{};
  std::string fault;
  engine::NextKey(file, kSpeciesKey, ref, key);
  // The engine reports success through IsamOK and the cause of a stop through IsamError; the loop
  // runs until a key step or a record read fails.
  while (IsamOK) {
    engine::GetRec(file, ref, bytes);
    if (!IsamOK) {
      fault = SightingRecordReadFault(sightings, ref, IsamError);
      break;
    }
    const SightingRecType record = UnpackSighting(bytes.data());
    if (counts(record)) {
      int species = 0;
      // The species number comes from the index key text; when the key does not parse as a number,
      // the record's own species field is used.
      try {
        species = std::stoi(key);
      } catch (...) {
        species = record.species;
      }
      seen.insert(species);
      // The species' other records cannot add anything.
      engine::NextDiffKey(file, kSpeciesKey, ref, key);
    } else {
      engine::NextKey(file, kSpeciesKey, ref, key);
    }
  }
  // The walk skips the other keys of a species seen, so it cannot count them.
  if (fault.empty() && IsamError != kNoMoreKeys && IsamError != kNoGreaterKey)
    fault = SightingIndexWalkFault(sightings, kSpeciesKey, -1, IsamError);
  // Ending on either no-more-keys answer counts as a complete walk; a read or index fault leaves
  // every seen bit as it was.
  const bool walked = fault.empty();
  if (!walked) {
    ui.ShowMess(fault +
                "\n\rThe checklist's seen marks would be incomplete and are left as they were. " +
                kRebuildIndexesAdvice);
  }
  // A close failure is only reported; it does not change the result of the walk.
  if (opened_here && !sightings.CloseSF()) ui.ShowMess("Failed Close SF - " + operation);
  if (walked) {
    // Every node of both lists gets bit b set or cleared, so a species with no counting sighting
    // loses an old seen mark, and family headings always end up cleared.
    for (SpeciesList* list : {&state.WorldList, &state.NAList}) {
      ForEach(*list, [&](MasterRecType& r) {
        if (!r.IsFamily() && seen.count(r.species_number))
          BitSet(r.seen_in_checklist, b);
        else
          BitClear(r.seen_in_checklist, b);
      });
    }
  }
  ui.WaitOff();
  return walked;
}

bool InCodes(const std::vector<std::string>& codes, const std::string& code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

bool IsCanadaProvinceCode(const std::string& code) {
  return std::any_of(std::begin(kCanadaProvinceCodes), std::end(kCanadaProvinceCodes),
                     [&code](const char* c) { return code == c; });
}

// Finds the place's slot, then the state whose StatePlaces entry holds that slot. Slot 0 means the
// place is unknown; on false, state_index is left unchanged.
bool StateIndexOfPlace(const AppState& state, int place_number, int& state_index) {
  const int slot = FindPlace(state.Places, place_number);
  if (slot == 0) return false;
  for (int i = 1; i <= kStateCount; ++i) {
    if (state.StatePlaces[static_cast<size_t>(i)] == slot) {
      state_index = i;
      return true;
    }
  }
  return false;
}

// Indexes outside 1..64 give 0 and so add no state: 1 gives 0x1, 64 gives bit 63, 65 gives 0.
uint64_t StateBitOf(int state_index) {
  return state_index >= 1 && state_index <= 64 ? (uint64_t{1} << (state_index - 1)) : 0;
}

// States whose StatePlaces entry is 0 are skipped even when their code would pass `take`.
uint64_t StatesWhere(const AppState& state, bool (*take)(const std::string& code)) {
  uint64_t states = 0;
  for (int i = 1; i <= kStateCount; ++i)
    if (state.StatePlaces[static_cast<size_t>(i)] != 0 && take(StateCodes[i]))
      states |= StateBitOf(i);
  return states;
}

// Only sets bits, so b must be cleared beforehand (Add clears it when it takes the bit). A species
// is a member when its mask shares any state with `states`: states = 0b101 takes species recorded
// in state 1 or in state 3.
void FillFromStateBits(AppState& state, uint64_t states, int b) {
  ForEachSpecies(state.WorldList, [&](MasterRecType& r) {
    if (StateBitsOf(r) & states) BitSet(r.checklist_bits, b);
  });
}

namespace {

// Whether an entry of the endemic list with this name passes `marked`.
template <typename Marked>
bool EndemicListHas(const AppState& state, const std::string& name, Marked marked) {
  // Linear scan by exact name; a name listed twice counts when any of its entries passes `marked`.
  for (const AbaAreaEntry& entry : state.AbaAreaList) {
    if (entry.name == name && marked(entry)) return true;
  }
  return false;
}

}  // namespace

bool IsAbaEndemic(const AppState& state, const std::string& name) {
  // Entries not marked Hawaii count for the ABA area and those marked Hawaii count for Hawaii, so
  // each entry counts for exactly one of the two.
  return EndemicListHas(state, name, [](const AbaAreaEntry& e) { return !e.hawaii; });
}

bool IsHawaiiEndemic(const AppState& state, const std::string& name) {
  return EndemicListHas(state, name, [](const AbaAreaEntry& e) { return e.hawaii; });
}

bool IsCaliforniaEndemic(const AppState& state, const std::string& name) {
  return EndemicListHas(state, name, [](const AbaAreaEntry& e) { return e.california; });
}

bool IsUsEndemic(const AppState& state, const std::string& name) {
  return EndemicListHas(state, name, [](const AbaAreaEntry& e) { return e.united_states; });
}

// Adds and never clears: every ABA-flagged species becomes a member in both lists. Endemic marks
// additionally need the range data loaded and an endemic-list entry not marked Hawaii.
void FillFromAbaFlag(AppState& state, int b) {
  for (SpeciesList* list : {&state.WorldList, &state.NAList}) {
    ForEachSpecies(*list, [&](MasterRecType& r) {
      if (!r.aba_species) return;
      BitSet(r.checklist_bits, b);
      if (state.RangeDataLoaded && IsAbaEndemic(state, r.english_name)) BitSet(r.endemic_bits, b);
    });
  }
}

void MarkHawaiiEndemics(AppState& state, int b) {
  MarkEndemicsOfMembers(state, b, IsHawaiiEndemic);
}
void MarkCaliforniaEndemics(AppState& state, int b) {
  MarkEndemicsOfMembers(state, b, IsCaliforniaEndemic);
}
void MarkUsEndemics(AppState& state, int b) {
  MarkEndemicsOfMembers(state, b, IsUsEndemic);
}

// Exact match on the place name, brackets and case included; the index order matches
// RegionOfFillIndex.
int RegionFillIndex(const std::string& place_name) {
  static constexpr const char* kNames[15] = {"[Asia]",
                                             "[Oceanic]",
                                             "[Central America]",
                                             "[Europe, West Pal]",
                                             "[West Indies]",
                                             "Africa",
                                             "Atlantic Ocean",
                                             "Australasia",
                                             "Eurasia",
                                             "Indian Ocean",
                                             "Pacific Ocean",
                                             "South America",
                                             "North America",
                                             "South Polar",
                                             "[AOU]"};
  for (int i = 0; i < 15; ++i)
    if (place_name == kNames[i]) return i;
  return -1;
}

// Translates each code of the region's nation list to a cell in list order; codes are rewritten
// per region before lookup, and a code found nowhere empties `cells` and fails the whole region.
bool RegionCells(const AppState& state, UiServices& ui, int region,
                 std::vector<RangeCellType>& cells) {
  cells.clear();
  const std::vector<std::string> codes = RegionNationCodes(RegionOfFillIndex(region));
  bool china_seen = false;
  for (size_t i = 0; i < codes.size(); ++i) {
    std::string code = codes[i];
    // Region 0 drops four codes, maps "RS" to "R1", and maps the first "CN" to "C1" and any later
    // one to "C2".
    if (region == 0) {
      if (code == "S_" || code == "N_" || code == "E_" || code == "YD") continue;
      if (code == "RS") code = "R1";
      if (code == "CN") {
        code = china_seen ? "C2" : "C1";
        china_seen = true;
      }
    } else if (region == 1 && code == "UH") {
      code = "hi";
    } else if (region == 3) {
      if (code == "W_") continue;
      if (code == "RS") code = "R2";
    }
    // For region 13 the second code is not looked up; row 31, column 1 is used in its place.
    if (region == 13 && i == 1) {
      cells.push_back({31, 1});
      continue;
    }
    RangeCellType cell;
    // One unknown code fails the whole region, so no fill ever runs on a partial set of cells.
    if (!CellOfCode(state, code, cell)) {
      ui.ShowMess("SpecLen = " + std::to_string(codes.size()) + " Not found " + code + " at " +
                  std::to_string(i + 1));
      ui.ShowMess("Unmatched Quillo nation code. Contact Quillo by EMail");
      cells.clear();
      return false;
    }
    cells.push_back(cell);
  }
  return true;
}

// Endemic when the range stays inside the region's cells plus a few extra cells allowed by region
// index. The extras only widen rows the region already has cells in, because a row without region
// cells must be empty.
bool IsRegionEndemic(const RangeBitmapType& bitmap, int region,
                     const std::vector<RangeCellType>& cells) {
  std::array<uint8_t, kRangeRows + 1> region_mask{};
  std::array<uint8_t, kRangeRows + 1> allowed{};
  for (const RangeCellType& cell : cells) {
    region_mask[static_cast<size_t>(cell.row)] |= ColumnBit(cell.column);
    allowed[static_cast<size_t>(cell.row)] |= ColumnBit(cell.column);
  }
  auto allow = [&allowed](int row, int column) {
    allowed[static_cast<size_t>(row)] |= ColumnBit(column);
  };
  // Regions 0..4 may also reach row 40, columns 6..8; the others may reach fixed cells in rows 8,
  // 12, 18, 22 and 28, and region 10 also row 17, column 1.
  if (region <= 4) {
    allow(40, 6), allow(40, 7), allow(40, 8);
  } else {
    allow(8, 3), allow(12, 1), allow(18, 1), allow(22, 2), allow(28, 4), allow(28, 5);
    if (region == 10) allow(17, 1);
  }
  // Rows 1..39 without region cells must be empty; region 12 accepts anything in rows 31..38.
  for (int row = 1; row <= 39; ++row) {
    if (region_mask[static_cast<size_t>(row)] != 0) continue;
    if (region == 12 && row >= 31 && row <= 38) continue;
    if (bitmap[static_cast<size_t>(row - 1)] != 0) return false;
  }
  // Any of row 40's columns 2..4 rules a species out, except for regions 1, 6, 9 and 10.
  const bool oceans = region == 1 || region == 6 || region == 9 || region == 10;
  if (!oceans && (bitmap[39] & (ColumnBit(2) | ColumnBit(3) | ColumnBit(4)))) return false;
  // In the region's own rows, any bit outside the allowed mask rules the species out.
  for (int row = 1; row <= kRangeRows; ++row) {
    if (region_mask[static_cast<size_t>(row)] == 0) continue;
    if (bitmap[static_cast<size_t>(row - 1)] & ~allowed[static_cast<size_t>(row)]) return false;
  }
  return true;
}

// Fails before touching any bit when a code has no cell. Otherwise b is cleared in the World list
// and rebuilt: a species is a member when its bitmap shares any cell with the region, and endemic
// when IsRegionEndemic agrees.
bool FillRegionFromRanges(AppState& state, UiServices& ui, int region, int b) {
  std::vector<RangeCellType> cells;
  if (!RegionCells(state, ui, region, cells)) return false;
  RangeBitmapType region_mask{};
  for (const RangeCellType& cell : cells) SetRangeCell(region_mask, cell.row, cell.column, true);
  ui.WaitOn(wait_stages::kFillChecklist);
  ClearMemberAndEndemic(state, b);
  RangeLookup lookup(state.RangeList);
  ForEachSpecies(state.WorldList, [&](MasterRecType& r) {
    const RangeBitmapType bitmap = lookup.BitmapOf(r.english_name);
    bool member = false;
    for (int row = 0; row < kRangeRows && !member; ++row)
      member = (bitmap[static_cast<size_t>(row)] & region_mask[static_cast<size_t>(row)]) != 0;
    if (!member) return;
    BitSet(r.checklist_bits, b);
    if (IsRegionEndemic(bitmap, region, cells)) BitSet(r.endemic_bits, b);
  });
  ui.WaitOff();
  return true;
}

// Follows place number to place name, then to the nation table entry with the same name, its code
// and its cell. code is reset to two blanks first, so after a failed cell lookup it still holds
// the nation's code.
bool RangeNationPosition(const AppState& state, UiServices& ui, int place_number, std::string& code,
                         int& row, int& column) {
  code = "  ";
  const int slot = FindPlace(state.Places, place_number);
  const std::string name = slot ? state.Places[static_cast<size_t>(slot)].name : std::string();
  auto nation = std::find_if(state.NationTable.begin(), state.NationTable.end(),
                             [&name](const NationRecType& n) { return n.name == name; });
  if (slot == 0 || nation == state.NationTable.end()) {
    ui.ShowMess("Not a valid Quillo nation.");
    return false;
  }
  code = nation->code;
  RangeCellType cell;
  if (!CellOfCode(state, code, cell)) {
    ui.ShowMess("Quillo Nation, " + name + " " + code + " not in Wendmoor nation list.");
    return false;
  }
  row = cell.row;
  column = cell.column;
  return true;
}

// Endemic when the bitmap has no cell outside the nation's own cell. For a nation at row 40,
// columns 6..8, rows 8, 12, 18, 22 and 28 may also hold the cells in `shared`, e.g. row 28 columns
// 4 and 5 (0x18).
bool IsNationEndemic(const RangeBitmapType& bitmap, int row, int column) {
  const bool whole = row == 40 && column >= 6 && column <= 8;
  auto shared_row = [](int r) { return r == 8 || r == 12 || r == 18 || r == 22 || r == 28; };
  for (int r = 1; r <= kRangeRows; ++r) {
    if (r == row || (whole && shared_row(r))) continue;
    if (bitmap[static_cast<size_t>(r - 1)] != 0) return false;
  }
  if (whole) {
    // Indexed by row number; only rows 8, 12, 18, 22 and 28 are read.
    const uint8_t shared[41] = {0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                ColumnBit(3),
                                0,
                                0,
                                0,
                                ColumnBit(1),
                                0,
                                0,
                                0,
                                0,
                                0,
                                ColumnBit(1),
                                0,
                                0,
                                0,
                                ColumnBit(2),
                                0,
                                0,
                                0,
                                0,
                                0,
                                static_cast<uint8_t>(ColumnBit(4) | ColumnBit(5))};
    for (int r : {8, 12, 18, 22, 28})
      if (bitmap[static_cast<size_t>(r - 1)] & ~shared[r]) return false;
  }
  // On the nation's own row only its column may be set: column 2 alone (0x02) passes, columns 2
  // and 5 together fail.
  return (bitmap[static_cast<size_t>(row - 1)] & ~ColumnBit(column)) == 0;
}

// Clears b in the World list, then makes a species a member when its bitmap has the nation's cell.
void FillNationFromRanges(AppState& state, int b, int row, int column) {
  ClearMemberAndEndemic(state, b);
  RangeLookup lookup(state.RangeList);
  ForEachSpecies(state.WorldList, [&](MasterRecType& r) {
    const RangeBitmapType bitmap = lookup.BitmapOf(r.english_name);
    if (!RangeCell(bitmap, row, column)) return;
    BitSet(r.checklist_bits, b);
    if (IsNationEndemic(bitmap, row, column)) BitSet(r.endemic_bits, b);
  });
}

// An empty Z-LIST fails without clearing b. Otherwise b is cleared, ZListCodes collects the code
// of each usable entry, and a species becomes a member when its bitmap shares any cell with those
// nations; Z-LIST members never keep an endemic bit.
bool FillZListNations(AppState& state, UiServices& ui, int b) {
  if (state.ZList.empty()) return false;
  ui.WaitOn(wait_stages::kFillChecklist);
  ClearMemberAndEndemic(state, b);
  state.ZListCodes.clear();
  std::string code;
  int row = 0, column = 0;
  for (const ZListEntry& entry : state.ZList)
    if (RangeNationPosition(state, ui, entry.place_number, code, row, column))
      state.ZListCodes.push_back(code);
  // The positions are looked up a second time to build the cell mask; failing entries are skipped,
  // and when none works `any` stays false with b left cleared.
  bool any = false;
  RangeBitmapType nations{};
  for (const ZListEntry& entry : state.ZList) {
    if (!RangeNationPosition(state, ui, entry.place_number, code, row, column)) continue;
    any = true;
    SetRangeCell(nations, row, column, true);
  }
  if (any) {
    RangeLookup lookup(state.RangeList);
    ForEachSpecies(state.WorldList, [&](MasterRecType& r) {
      const RangeBitmapType bitmap = lookup.BitmapOf(r.english_name);
      for (int i = 0; i < kRangeRows; ++i) {
        if (bitmap[static_cast<size_t>(i)] & nations[static_cast<size_t>(i)]) {
          BitSet(r.checklist_bits, b);
          BitClear(r.endemic_bits, b);
          return;
        }
      }
    });
  }
  CopyMarksToNAList(state);
  ui.WaitOff();
  return any;
}

// Unlike the nation fill, b is cleared even for an empty list; members come from the OR of the
// usable entries' state bits, so nothing is marked when no entry maps to a state.
bool FillZListStates(AppState& state, UiServices& ui, int b) {
  ui.WaitOn(wait_stages::kFillChecklist);
  ClearMemberAndEndemic(state, b);
  state.ZListCodes.clear();
  for (const ZListEntry& entry : state.ZList) {
    std::string code;
    if (StateCodeOfPlace(state, entry.place_number, code)) state.ZListCodes.push_back(code);
  }
  uint64_t states = 0;
  for (const ZListEntry& entry : state.ZList) {
    int index = 0;
    if (StateIndexOfPlace(state, entry.place_number, index)) states |= StateBitOf(index);
  }
  if (states != 0) FillFromStateBits(state, states, b);
  CopyMarksToNAList(state);
  ui.WaitOff();
  return states != 0;
}

bool SetAreaSighted(AppState& state, UiServices& ui, SightingFile& sightings, int area, int b) {
  // A species counts as seen when any of its sightings has `area` in its region set.
  return WalkSightings(state, ui, sightings, "SetSpec", b, [area](const SightingRecType& record) {
    return InSet(record.regions, area);
  });
}

bool SetZSights(AppState& state, UiServices& ui, SightingFile& sightings, int b, int kind) {
  const std::vector<std::string>& codes = state.ZListCodes;
  std::unordered_map<int, bool> place_counts;  // state code lookups, once a place
  // Kind 0 matches the sighting nation's first two characters against ZListCodes; otherwise the
  // sighting's place is turned into a state code and the answer cached by place number, so each
  // place is looked up once per walk.
  return WalkSightings(state, ui, sightings, "SetZSights", b, [&](const SightingRecType& record) {
    if (kind == 0) return InCodes(codes, record.nation.substr(0, 2));
    auto known = place_counts.find(record.place);
    if (known != place_counts.end()) return known->second;
    const bool in = InCodes(codes, StateAbbrev(state, FindPlace(state.Places, record.place)));
    place_counts.emplace(record.place, in);
    return in;
  });
}

// Copies the checklist fields of every ABA-flagged World species to the North America node with
// the same species number, skipping species that list lacks. Whole words are copied, so all
// checklists' bits move together, not one bit.
void CopyMarksToNAList(AppState& state) {
  std::unordered_map<int, SpeciesNode*> na;
  for (SpeciesNode* node = state.NAList.head(); node; node = node->next)
    if (!node->record.IsFamily()) na.emplace(node->record.species_number, node);
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    const MasterRecType& from = node->record;
    if (!from.aba_species || from.IsFamily()) continue;
    auto found = na.find(from.species_number);
    if (found == na.end()) continue;
    MasterRecType& to = found->second->record;
    to.seen_mark = from.seen_mark;
    to.checklist_bits = from.checklist_bits;
    to.seen_in_checklist = from.seen_in_checklist;
    to.state_bits_low = from.state_bits_low;
    to.state_bits_high = from.state_bits_high;
    to.endemic_bits = from.endemic_bits;
    to.reserved = from.reserved;
    to.work_number = from.work_number;
  }
}

}  // namespace quillo
