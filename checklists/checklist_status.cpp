/*
 * Computes where one species belongs and edits it. GetCLSights walks the species' sighting records
 * through the species key and maps each record's place to a state; MakeStatusView turns the
 * species' 64 state bits and those seen flags into the 11 region rows of the status grid.
 * ParseStateCodes and ApplyStateEntry add or delete state bits. ApplyStateEntry also keeps the
 * membership bit of each checklist placed in that state in line, recomputes the ABA flag and
 * copies the result to every other node of the species. The nation lists map the set cells of the
 * species' range bitmap to nation codes, then list those nations alphabetically or grouped by
 * continent.
 */
#include "checklists/checklist_status.h"

#include <algorithm>
#include <unordered_map>

#include "checklists/checklist_fills.h"
#include "checklists/range_data.h"
#include "core/files/master_file.h"
#include "core/files/sighting_record.h"
#include "core/files/states.h"
#include "core/io/file_names.h"
#include "core/io/text_lines.h"
#include "core/rules/place_helpers.h"
#include "core/rules/regions.h"
#include "core/rules/taxon_lists.h"
#include "core/text/flag_words.h"
#include "core/text/text_helpers.h"
#include "engine/engine_state.h"
#include "engine/isam.h"

namespace quillo {

using engine::IsamOK;

// Entry 0 is blank so that the row numbers 1..11 of the grid index this array directly.
const std::array<const char*, kStatusRegions + 1> StatusRegionNames = {"",
                                                                       "North East",
                                                                       "South East",
                                                                       "South Central",
                                                                       "North Central",
                                                                       "Rocky Mountain",
                                                                       "South West",
                                                                       "Pacific",
                                                                       "W. Canada + AK",
                                                                       "Central Canada",
                                                                       "Eastern Canada",
                                                                       "Hawaii"};
// Row r shows each state k whose StateGroups[k] equals entry r. Row 11 and the unused entry 0 both
// hold group 0.
const std::array<int, kStatusRegions + 1> StatusRegionGroups = {0, 9, 8, 7, 10, 5,
                                                                6, 4, 3, 2, 1,  0};

namespace {

// These two state indexes are left out of the North America test in IsNorthAmerican.
constexpr int kHawaiiState = 14;
constexpr int kLastState = 64;

// The 64 state bits are split over two 32-bit record fields. State k is bit k-1 of the combined
// word, so state 40 is bit 7 of state_bits_high.
uint64_t StateBits(const MasterRecType& record) {
  return static_cast<uint64_t>(record.state_bits_low) |
         (static_cast<uint64_t>(record.state_bits_high) << 32);
}

void SetStateBits(MasterRecType& record, uint64_t bits) {
  record.state_bits_low = static_cast<uint32_t>(bits);
  record.state_bits_high = static_cast<uint32_t>(bits >> 32);
}

bool HasStateBit(uint64_t bits, int k) {
  // State numbers are 1-based, so state 1 tests bit 0.
  return (bits >> (k - 1)) & 1u;
}

// On the North America list: a state bit other than Hawaii's and the last.
bool IsNorthAmerican(uint64_t bits) {
  for (int k = 1; k <= kStateCount; ++k)
    if (k != kHawaiiState && k != kLastState && HasStateBit(bits, k)) return true;
  return false;
}

// Only ASCII letters change; every other byte is kept as it is.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Gives the bit number that FirstBit reports for the slot's 16-bit mask, or 0 when it reports
// none. Callers skip the slot on 0.
int SlotBitNumber(const CheckSlotType& slot) {
  int bit = 0;
  return FirstBit(static_cast<uint16_t>(slot.bit), bit) ? bit : 0;
}

}  // namespace

bool GetCLSights(AppState& state, UiServices& ui, SightingFile& sightings,
                 const MasterRecType& species, StateSeenType& seen) {
  seen.fill(false);
  // Maps each place slot that lies in a state to that state's index, so each sighting's place
  // resolves to a state in two lookups.
  std::unordered_map<int, int> state_of_slot;
  for (const StatePlaceNodeType& node : BuildStatePlaceList(state))
    state_of_slot.emplace(node.slot, node.state_index);
  // The file is opened and closed here only when the caller has not already opened it; a file the
  // caller opened stays open.
  const bool opened_here = !sightings.IsOpen();
  if (opened_here && !sightings.OpenSF()) {
    ui.ShowMess("Failed open SF - GetCLSights");
    return false;
  }
  bool any = false;
  engine::IsamFile file = sightings.SightFile();
  // The index stores species numbers right-aligned to the key length, so the wanted key must have
  // the same form for FindKey and the equality test to match.
  const std::string wanted = RightAligned(species.species_number, kSpeciesKeyLength);
  int32_t ref = 0;
  engine::FindKey(file, kSpeciesKey, ref, wanted);
  // This is read only to choose which close-failure message to show.
  const bool found = IsamOK;
  std::string key = wanted;
  std::array<uint8_t, kSightingRecSize> bytes{};
  // NextKey overwrites key, so the loop stops at the first record of another species or on any
  // index error.
  while (IsamOK && key == wanted) {
    engine::GetRec(file, ref, bytes);
    if (!IsamOK) break;
    const SightingRecType record = UnpackSighting(bytes.data());
    auto in_state = state_of_slot.find(FindPlace(state.Places, record.place));
    // Places that are not in a state, or whose state index is outside 1..kStateCount, mark
    // nothing.
    if (in_state != state_of_slot.end() && in_state->second >= 1 &&
        in_state->second <= kStateCount) {
      seen[static_cast<size_t>(in_state->second)] = true;
      any = true;
    }
    engine::NextKey(file, kSpeciesKey, ref, key);
  }
  // A close failure is only reported; the flags found so far are still returned.
  if (opened_here && !sightings.CloseSF())
    ui.ShowMess(found ? "Failed close SF - GetCLSights" : "Failed Close SF 2 - GetCLSights");
  return any;
}

// Returns the plural form for 2 or more states, the singular form for 1, and the "no states" form
// for 0 or less.
std::string StatusHeading(int count) {
  if (count >= 2)
    return "  Bird in checklists of these " + std::to_string(count) + " states - * = seen";
  if (count == 1) return "  Bird in checklist of this state - * = seen";
  return "  Bird in checklists of no states";
}

// Within each row, states are appended in index order. A member state shows its code; a non-member
// shows its code in lower case, and only when show_all is set. Each code is followed by '*' when
// seen, otherwise a blank. For example, a seen member state gives its code then '*'.
ChecklistStatusView MakeStatusView(const MasterRecType& species, const StateSeenType& seen,
                                   bool show_all) {
  ChecklistStatusView view;
  const uint64_t bits = StateBits(species);
  for (int row = 1; row <= kStatusRegions; ++row) {
    std::string text;
    for (int k = 1; k <= kStateCount; ++k) {
      if (StateGroups[static_cast<size_t>(k)] != StatusRegionGroups[static_cast<size_t>(row)])
        continue;
      const char mark = seen[static_cast<size_t>(k)] ? '*' : ' ';
      if (HasStateBit(bits, k)) {
        ++view.count;
        text += StateCodes[static_cast<size_t>(k)];
        text += mark;
      } else if (show_all) {
        text += Lower(StateCodes[static_cast<size_t>(k)]);
        text += mark;
      }
    }
    // The row text is cut only after counting, so count still includes member states whose codes
    // were cut off the row.
    if (text.size() > kStatusRowMax) text.resize(kStatusRowMax);
    view.rows[static_cast<size_t>(row)] = " " + text;
  }
  view.caption = TrimTrailingBlanks(species.english_name) + "  -  State Checklist Status";
  view.heading = StatusHeading(view.count);
  return view;
}

// Reads a code after each '/' that is followed by a letter, case-insensitively. "/TX/ok" gives two
// indexes. Text of 3 or more characters without any such code returns true with no states. On an
// unknown code it returns false, and the indexes before that code are left in states.
bool ParseStateCodes(const std::string& text, std::vector<int>& states) {
  states.clear();
  if (text.size() < 3) return false;
  constexpr size_t kMostCodes = 12;
  // After 12 codes, the rest of the text is ignored without an error.
  for (size_t i = 0; i + 1 < text.size() && states.size() < kMostCodes; ++i) {
    if (text[i] != '/' || !IsLetter(text[i + 1])) continue;
    std::string code(1, text[i + 1]);
    // A one-letter code reads its missing second letter as a blank.
    code += i + 2 < text.size() && IsLetter(text[i + 2]) ? text[i + 2] : ' ';
    const int index = StateCodeIndex(Upper(code));
    // StateCodeIndex returns 0 for an unknown code, and that rejects the whole entry.
    if (index == 0) return false;
    states.push_back(index);
  }
  return true;
}

bool ApplyStateEntry(AppState& state, SpeciesNode& species, StateEntryMode mode,
                     const std::vector<int>& states) {
  MasterRecType& record = species.record;
  // The status before the change, to compare with the status after it.
  const bool was_north_american = IsNorthAmerican(StateBits(record));
  uint64_t bits = StateBits(record);
  for (int k : states) {
    const uint64_t bit = uint64_t{1} << (k - 1);
    bits = mode == kAddStates ? (bits | bit) : (bits & ~bit);
    // Every checklist of that state follows the state's bit.
    for (int s = 1; s <= kCheckSlotCount; ++s) {
      const CheckSlotType& slot = state.CheckSlots[static_cast<size_t>(s)];
      int index = 0;
      // Slots with no place, or whose place is in another state, keep their membership bit.
      if (slot.place_number == 0 || !StateIndexOfPlace(state, slot.place_number, index) ||
          index != k)
        continue;
      const int b = SlotBitNumber(slot);
      if (b == 0) continue;
      // Adding a state puts the species into every checklist of that state, and deleting the state
      // takes it out of them, whatever their membership was before.
      if (HasStateBit(bits, k)) {
        BitSet(record.checklist_bits, b);
      } else {
        BitClear(record.checklist_bits, b);
      }
    }
  }
  SetStateBits(record, bits);
  const bool north_american = IsNorthAmerican(bits);
  record.aba_species = north_american ? 1 : 0;
  // These flags mark the master data as changed so that it is saved.
  state.MasterChanged = true;
  state.MasterDirty = true;
  // The species' other nodes (World, North America, Checklist Mode) follow.
  for (SpeciesList* list : {&state.WorldList, &state.NAList, &state.CLList}) {
    // Other nodes are found by species number; family header nodes and the edited node itself are
    // skipped.
    for (SpeciesNode* node = list->head(); node; node = node->next) {
      if (node == &species || node->record.IsFamily() ||
          node->record.species_number != record.species_number)
        continue;
      node->record.state_bits_low = record.state_bits_low;
      node->record.state_bits_high = record.state_bits_high;
      node->record.checklist_bits = record.checklist_bits;
      node->record.aba_species = record.aba_species;
    }
  }
  // Counts and the list display are refreshed only after every copy has been updated.
  RefreshCounts(state);
  if (state.ListEvents) state.ListEvents->RedrawList();
  // True whether the species joined or left the North America list.
  return north_american != was_north_american;
}

// Each re-ask passes the previous text back, so the user can correct it. An empty answer cancels
// without changing anything.
bool RunStateEntry(AppState& state, UiServices& ui, NameEntryService& entry, SpeciesNode& species,
                   StateEntryMode mode) {
  std::string text;
  std::vector<int> states;
  for (;;) {
    text = entry.GetNameEntry(text, mode);
    if (text.empty()) return false;
    if (ParseStateCodes(text, states)) break;
    ui.ShowMess("Invalid state abbreviation or format");
  }
  const bool aba_changed = ApplyStateEntry(state, species, mode, states);
  // The master edit is saved before the ABA notice is shown.
  SaveMasterEdit(state, ui);
  if (aba_changed)
    ui.ShowInfo(
        "North America (ABA) list status changed.\n\rRestart Quillo to make change visible on "
        "screen.\n\rDelete and re-add any affected checklists in Checklist Menu.");
  return true;
}

// A linear search by trimmed English name; an empty bitmap is returned when no range node matches.
RangeBitmapType SpeciesRangeBitmap(const AppState& state, const std::string& english_name) {
  const std::string name = TrimTrailingBlanks(english_name);
  for (const RangeNodeType& node : state.RangeList)
    if (node.english_name == name) return node.bitmap;
  return RangeBitmapType{};
}

// Cells are read row by row, both indexes 1-based, and cell (r, c) reads
// RangeNationCodes[(r-1)*kRangeColumns + c]. Row 2, column 3 reads entry kRangeColumns+3.
std::vector<std::string> NationCodesOfBitmap(const AppState& state, const RangeBitmapType& bitmap) {
  std::vector<std::string> codes;
  for (int row = 1; row <= kRangeRows; ++row) {
    for (int column = 1; column <= kRangeColumns; ++column) {
      if (!RangeCell(bitmap, row, column)) continue;
      const std::string& code =
          state.RangeNationCodes[static_cast<size_t>((row - 1) * kRangeColumns + column)];
      if (!code.empty() && code[0] >= 'A' && code[0] <= 'Z') codes.push_back(code);
    }
  }
  return codes;
}

std::string NationListTitle(const std::string& english_name, int nations) {
  return TrimTrailingBlanks(english_name) + " in checklists of these " + std::to_string(nations) +
         " nations";
}

// Each code is looked up in NationTable. A code absent from the table adds no line, so nations
// counts only the names found, sorted.
NationListView AlphabeticNationList(const AppState& state, const std::string& english_name,
                                    const RangeBitmapType& bitmap) {
  NationListView view;
  for (const std::string& code : NationCodesOfBitmap(state, bitmap))
    for (const NationRecType& nation : state.NationTable)
      if (nation.code == code) view.lines.push_back(nation.name);
  std::sort(view.lines.begin(), view.lines.end());
  view.nations = static_cast<int>(view.lines.size());
  view.caption = NationListTitle(english_name, view.nations) + ".";
  return view;
}

// Continents are listed in the fixed order of kContinents, each under its name in upper case, with
// a blank line between groups. Nation names are indented three spaces and cut to 21 characters. A
// nation whose code passes several continent tests appears and is counted under each of them.
NationListView RegionNationList(const AppState& state, const std::string& english_name,
                                const RangeBitmapType& bitmap) {
  struct Continent {
    const char* name;
    bool (*has)(const std::string&);
  };
  static constexpr Continent kContinents[] = {{"North America", IsNorthAmericaNation},
                                              {"South America", IsSouthAmericaNation},
                                              {"Eurasia", IsEurasiaNation},
                                              {"Africa", IsAfricaNation},
                                              {"Australasia", IsAustralasiaNation},
                                              {"South Polar", IsSouthPolarNation},
                                              {"Atlantic Ocean", IsAtlanticNation},
                                              {"Pacific Ocean", IsPacificNation},
                                              {"Indian Ocean", IsIndianOceanNation}};
  NationListView view;
  const std::vector<std::string> codes = NationCodesOfBitmap(state, bitmap);
  for (const Continent& continent : kContinents) {
    std::vector<std::string> lines;
    for (const std::string& code : codes) {
      if (!continent.has(code)) continue;
      for (const NationRecType& nation : state.NationTable)
        if (nation.code == code) lines.push_back(("   " + nation.name).substr(0, 21));
    }
    // A continent with no nations gets no heading and no blank line.
    if (lines.empty()) continue;
    std::sort(lines.begin(), lines.end());
    if (!view.lines.empty()) view.lines.push_back(" ");
    view.lines.push_back(Upper(continent.name));
    // Only name lines are counted; headings and blank lines are not.
    view.nations += static_cast<int>(lines.size());
    view.lines.insert(view.lines.end(), lines.begin(), lines.end());
  }
  view.caption = NationListTitle(english_name, view.nations) + ".";
  return view;
}

// The text of any save error is returned through error.
bool WriteNationListFile(const std::filesystem::path& folder, const std::vector<std::string>& lines,
                         std::string& error) {
  return SaveTextLines(folder, file_names::kNationListFile, lines, &error);
}

}  // namespace quillo
