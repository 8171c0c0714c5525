/*
 * Runs the checklist table. Adding a slot picks a place, takes the lowest free checklist bit,
 * fills that bit from state bits, the ABA flag, the endemic list or the range data, then saves the
 * species marks and the slot table. Invoking a slot copies its bit, name and place into the CL
 * fields of AppState, refreshes its seen marks, recomputes the Z-LIST members when the slot is the
 * Z-LIST, and builds the Checklist Mode list of members with their family headings. Marking either
 * reads names from a backup file or invokes the slot with CLMarking set, which keeps Checklist
 * Mode from being built.
 */
#include "checklists/checklist_menu.h"

#include "checklists/checklist_files.h"
#include "checklists/checklist_fills.h"
#include "checklists/range_data.h"
#include "core/files/checklist_slots.h"
#include "core/files/master_file.h"
#include "core/rules/place_helpers.h"
#include "core/rules/regions.h"
#include "core/rules/seen_marks.h"
#include "core/rules/taxon_lists.h"
#include "core/rules/zlist.h"
#include "core/text/flag_words.h"
#include "core/text/text_helpers.h"
#include "core/ui/wait_stages.h"

namespace quillo {
namespace {

// The region bit that sightings in an area checklist's area carry; -1 for
// places that are not such an area.
int SeenArea(const std::string& name, bool range_data) {
  // The ABA area counts as an area with seen marks only when range data is loaded.
  if (name == "[ABA Area]") return range_data ? kAbaArea : -1;
  if (name == "[Canada]") return kCanada;
  if (name == "[US]") return kUsStates;
  if (name == "[Lower 48]") return kLower48;
  if (name == "[West Indies]") return kWestIndies;
  if (name == "[Central America]") return kCentralAmerica;
  if (name == "[Europe, West Pal]") return kWestPal;
  if (name == "[Asia]") return kAsia;
  if (name == "[Oceanic]") return kOceanic;
  return -1;
}

// Filters for StatesWhere: any code outside the Canadian list counts as a US state, so [US] keeps
// Hawaii and Alaska while the Lower 48 filter drops both.
bool UsStateCode(const std::string& code) {
  return !IsCanadaProvinceCode(code);
}
bool UsStateCodeWithoutHawaii(const std::string& code) {
  return !IsCanadaProvinceCode(code) && code != "HI";
}
bool Lower48Code(const std::string& code) {
  return !IsCanadaProvinceCode(code) && code != "HI" && code != "AK";
}

// The bit number of a slot's one-bit word via FirstBit; 0 when FirstBit finds none, which callers
// treat as no usable checklist.
int BitNumber(uint16_t word) {
  int bit = 0;
  return FirstBit(word, bit) ? bit : 0;
}

void Redraw(AppState& state) {
  if (state.ListEvents) state.ListEvents->RedrawList();
}

// Frees the Checklist Mode list; the main list's view lets go of its nodes
// first. The list is never the active one here.
void FreeChecklistModeList(AppState& state) {
  // Each node is announced to the view before Clear frees it, so the view keeps no pointer to a
  // freed node.
  if (state.ListEvents)
    for (SpeciesNode* node = state.CLList.head(); node; node = node->next)
      state.ListEvents->NodeRemoved(node);
  state.CLList.Clear();
  state.CLListCount = 0;
}

}  // namespace

int ChecklistCount(const AppState& state) {
  return CountChecklists(state);
}

// ORs all slots' bit words; a bit already present means two slots share it. Returns the lowest bit
// 1..15 not in use, e.g. slots holding bits 1 and 2 (word 0b110) give 3; 0 when all fifteen are
// taken. Bit 0 is never returned.
int FirstFreeChecklistBit(const AppState& state, UiServices& ui) {
  uint16_t used = 0;
  bool duplicate = false;
  for (int s = 1; s <= kCheckSlotCount; ++s) {
    const auto word = static_cast<uint16_t>(state.CheckSlots[static_cast<size_t>(s)].bit);
    if (used & word) duplicate = true;
    used |= word;
  }
  if (duplicate) ui.ShowMess("Duplicate Bit Found");
  if (used & 1u) ui.ShowMess("Bit 0 Set");
  for (int k = 1; k <= 15; ++k)
    if (!BitTest(used, k)) return k;
  ui.ShowMess(" All bits set");
  return 0;
}

// Clears membership, seen and endemic bit k on every node, family headings included.
void ClearChecklistBit(AppState& state, int k) {
  // The North America copies go too: left there, a later state edit in North
  // America mode would copy the stale bit back into the World list.
  for (SpeciesList* list : {&state.WorldList, &state.NAList}) {
    for (SpeciesNode* node = list->head(); node; node = node->next) {
      BitClear(node->record.checklist_bits, k);
      BitClear(node->record.seen_in_checklist, k);
      BitClear(node->record.endemic_bits, k);
    }
  }
}

// ZListKind goes back to 3, the value each invocation also starts from; InvokeChecklist sets the
// Z-LIST's own kind only after its fill succeeded.
void ClearInvokedChecklist(AppState& state) {
  state.CLInvoked = false;
  state.CLBit = 0;
  state.CLBitWord = 0;
  state.CLName.clear();
  state.CLPlace = 0;
  state.ZListKind = 3;
}

// While marking, the current list is kept. Otherwise the Checklist Mode list is rebuilt from the
// World list for bit CLBit: each member species, and each family heading that has at least one
// member before the next heading.
bool BuildChecklistMode(AppState& state, UiServices& ui) {
  if (state.CLMarking) return true;
  // The list about to be freed must not be the one shown.
  if (state.ListMode == kChecklistMode) SetWorldMode(state);
  FreeChecklistModeList(state);
  const int bit = state.CLBit;
  int16_t line = 1;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    const MasterRecType& r = node->record;
    bool take = !r.IsFamily() && BitTest(r.checklist_bits, bit);
    if (r.IsFamily()) {
      for (SpeciesNode* after = node->next; after && !after->record.IsFamily(); after = after->next)
        if (BitTest(after->record.checklist_bits, bit)) {
          take = true;
          break;
        }
    }
    // The line numbers handed to Append start at 2.
    if (take) state.CLList.Append(r, ++line);
  }
  const int count = state.CLList.size();
  if (count == 0) {
    ui.ShowMess(
        "This checklist is empty. Can't display in Checklist Mode\n\rUse the Mark button to mark "
        "species in it");
    return false;
  }
  // Too few lines for a page: the list is freed again, which leaves CLListCount at 0, and the
  // message says how many more lines are needed.
  if (count < kChecklistModeMinimum) {
    int species = 0;
    for (const SpeciesNode* node = state.CLList.head(); node; node = node->next)
      species += node->record.IsFamily() ? 0 : 1;
    FreeChecklistModeList(state);
    // Each species more takes at least one line more.
    ui.ShowMess("This checklist too short to display in Checklist Mode.\n\rIt has " +
                WithThousands(species) + " species in " + WithThousands(count) +
                " lines with their families; Checklist Mode needs a full page of " +
                WithThousands(kChecklistModeMinimum) + " lines: mark at least " +
                WithThousands(kChecklistModeMinimum - count) + " more species.");
    return false;
  }
  state.CLListCount = count;
  return true;
}

// An out-of-range slot only ends marking. The slot's bit word, bit number, name (cut to 30
// characters) and place go into the CL fields before any fill, because the fills and seen walks
// read CLBit.
void InvokeChecklist(AppState& state, UiServices& ui, SightingFile& sightings, int slot) {
  state.ZListKind = 3;
  if (slot < 1 || slot > ChecklistCount(state)) {
    state.CLMarking = false;
    return;
  }
  const CheckSlotType& chosen = state.CheckSlots[static_cast<size_t>(slot)];
  state.CLSlot = slot;
  state.CLBitWord = static_cast<uint16_t>(chosen.bit);
  state.CLName = PlaceNameOfNumber(state, chosen.place_number).substr(0, 30);
  state.CLPlace = chosen.place_number;
  state.CLInvoked = true;
  state.CLBit = BitNumber(state.CLBitWord);

  // Area checklists get their seen marks from the sightings' region sets; a failed walk keeps the
  // old marks.
  if (const int area = SeenArea(state.CLName, state.RangeDataLoaded); area >= 0)
    SetAreaSighted(state, ui, sightings, area, state.CLBit);

  // The Z-LIST's members are recomputed at every invocation; any failure clears the invocation and
  // the current place.
  if (state.CLName == kZListPlaceName) {
    state.ZListKind = 2;
    if (state.ShowZListWindow) state.ShowZListWindow();
    uint8_t kind = 2;
    // CheckZListKinds may change `kind`; 0 fills by nations, 1 by states, and any other accepted
    // value gets no fill.
    if (!CheckZListKinds(state, ui, kind)) {
      state.CurPlace = 0;
      ClearInvokedChecklist(state);
    } else if (kind == 0 && !FillZListNations(state, ui, state.CLBit)) {
      ui.ShowMess("Invalid Z-LIST - Nations");
      state.CurPlace = 0;
      ClearInvokedChecklist(state);
    } else if (kind == 1 && !FillZListStates(state, ui, state.CLBit)) {
      ui.ShowMess("Invalid Z-LIST - States");
      state.CurPlace = 0;
      ClearInvokedChecklist(state);
    }
    // The seen marks follow whenever the Z-LIST was usable, whatever place
    // happens to be current.
    if (state.CLInvoked) {
      state.ZListKind = kind;
      SetZSights(state, ui, sightings, state.CLBit, kind);
    }
  }

  // Checklist Mode is entered only when its list could be built and the user is not marking.
  if (state.CLInvoked) {
    SelectChecklistBits(state);
    if (BuildChecklistMode(state, ui) && !state.CLMarking) SetChecklistMode(state);
  }
  // Counts and the list are refreshed even when the invocation failed, so the view drops a cleared
  // checklist.
  RefreshCounts(state);
  Redraw(state);
  ui.ProcessPendingEvents();
}

void ChecklistMenu::Activate() {
  state_.CLMarking = false;
}

// Empty for slots outside 1..kCheckSlotCount and for slots with place number 0.
std::string ChecklistMenu::SlotName(int slot) const {
  if (slot < 1 || slot > kCheckSlotCount) return {};
  const int16_t place = state_.CheckSlots[static_cast<size_t>(slot)].place_number;
  return place == 0 ? std::string() : PlaceNameOfNumber(state_, place);
}

// Rows are 0-based and slots 1-based.
std::string ChecklistMenu::RowText(int row) const {
  return SlotName(row + 1);
}

bool ChecklistMenu::Add() {
  const int n = ChecklistCount(state_);
  if (n >= kCheckSlotCount) {
    ui_.ShowMess("The Checklist table is full");
    ui_.ShowMess(
        "You can Delete any auto-created checklists to make room.  Add them again later when "
        "you need them.");
    return false;
  }
  UseWorldIndex(state_);
  const int16_t saved_place = state_.CurPlace;
  // Restores the mode index and the current place on every return below, the early refusals
  // included.
  struct Restore {
    AppState& state;
    int16_t place;
    ~Restore() {
      RestoreModeIndex(state);
      state.CurPlace = place;
    }
  } restore{state_, saved_place};

  // CurPlace is zeroed while the picker runs; a pick of 0 or less counts as cancelled.
  state_.CurPlace = 0;
  const int place = state_.PickPlace ? state_.PickPlace() : 0;
  if (place <= 0) return false;
  const std::string name = PlaceNameOfNumber(state_, place);
  const bool range = state_.RangeDataLoaded;

  // Without range data, bracketed places other than [ABA Area], [US] and [Lower 48] cannot be
  // filled, so they are refused before a bit is taken.
  if (!range && !name.empty() && name[0] == '[' && name != "[ABA Area]" && name != "[US]" &&
      name != "[Lower 48]") {
    ui_.ShowMess("Can't use " + name + " as a Checklist");
    ui_.ShowMess(NeedsRangeDataText(name));
    ui_.ShowMess(
        "Instead, add a place of your own or a nation and put its species in it with the Mark "
        "button.");
    return false;
  }
  if (name == "US-Hawaii") {
    ui_.ShowMess("Please use the STATE of Hawaii, or [US] for 50 states.");
    return false;
  }
  const int b = FirstFreeChecklistBit(state_, ui_);
  if (b == 0) {
    // Bit 0 is the report mark; giving it to a checklist would mix the two.
    ui_.ShowMess(
        "No free checklist bit: CHKLIST.QLO gives one bit to two checklists. Remove a "
        "checklist to make room.");
    return false;
  }
  // The new slot goes right after the last used one. Its bit word holds the single bit b (b = 3
  // gives 0x0008), and any old marks of b are cleared first.
  const int s = n + 1;
  CheckSlotType& slot = state_.CheckSlots[static_cast<size_t>(s)];
  slot.place_number = static_cast<int16_t>(place);
  slot.bit = static_cast<int16_t>(1u << b);
  state_.CLBit = b;
  ClearChecklistBit(state_, b);
  // Undoes the slot and its marks when a later check refuses the place.
  auto empty_slot = [&] {
    slot = {};
    ClearChecklistBit(state_, b);
  };

  std::string label;
  int seen_area = -1;
  // Place numbers 2251..2350 are treated as area places and 1801..2250 as nations.
  const bool area_level = place >= 2251 && place <= 2350;
  const bool nation_level = place >= 1801 && place <= 2250;
  bool filled = false;
  // The fills below are tried in order and more than one can apply, each only adding to b;
  // `filled` keeps the range-area branch from running after a state, nation or earlier fill.
  if (!range && (name == "[ABA Area]" || name == "North America")) {
    FillFromAbaFlag(state_, b);
    label = "ABA North America";
    filled = true;
  }
  if (!range && name == "[US]") {
    FillFromStateBits(state_, StatesWhere(state_, UsStateCode), b);
    seen_area = kUsStates;
    label = "ABA US Area (WITH Hawaii)";
    filled = true;
  }
  if (!range && name == "[Lower 48]") {
    FillFromStateBits(state_, StatesWhere(state_, Lower48Code), b);
    seen_area = kLower48;
    label = "US Lower 48";
    filled = true;
  }
  // A place that maps to a state fills from that state's single bit, plus the Hawaii or California
  // endemic marks for those two names.
  if (int index = 0; StateIndexOfPlace(state_, place, index)) {
    ui_.WaitOn(wait_stages::kFillChecklist);
    FillFromStateBits(state_, StateBitOf(index), b);
    ui_.WaitOff();
    if (name == "Hawaii") MarkHawaiiEndemics(state_, b);
    if (name == "California") MarkCaliforniaEndemics(state_, b);
    label = name;
    filled = true;
  }
  if (name == "Canada") {
    ui_.WaitOn(wait_stages::kFillChecklist);
    FillFromStateBits(state_, StatesWhere(state_, IsCanadaProvinceCode), b);
    ui_.WaitOff();
    label = "Canada";
    filled = true;
  } else if (name == "United States") {
    ui_.WaitOn(wait_stages::kFillChecklist);
    FillFromStateBits(state_, StatesWhere(state_, UsStateCodeWithoutHawaii), b);
    ui_.WaitOff();
    MarkUsEndemics(state_, b);
    label = "United States (w/o Hawaii)";
    filled = true;
  } else if (nation_level) {
    // With range data a nation is filled from its cell; without it the slot stays empty but counts
    // as filled, so the area branch below does not refuse it.
    filled = true;
    if (range) {
      std::string code;
      int row = 0, column = 0;
      if (RangeNationPosition(state_, ui_, place, code, row, column)) {
        ui_.WaitOn(wait_stages::kFillChecklist);
        FillNationFromRanges(state_, b, row, column);
        ui_.WaitOff();
        label = name;
      }
    } else {
      // The slot stays, empty, for marking by hand (the message below).
      ui_.ShowMess(NeedsRangeDataText(name));
    }
  }
  // With range data, an area place goes to the region fill when its name is a region and otherwise
  // to the named fills; any other area place except the Z-LIST is refused and its slot undone.
  if (range && area_level && !filled) {
    if (const int region = RegionFillIndex(name); region >= 0) {
      // When the region fill fails, label stays empty and the slot is kept with b cleared, for
      // marking by hand.
      if (FillRegionFromRanges(state_, ui_, region, b)) label = name;
    } else if (name == "[ABA Area]") {
      FillFromAbaFlag(state_, b);
      label = "ABA North America";
    } else if (name == "[US]") {
      FillFromStateBits(state_, StatesWhere(state_, UsStateCode), b);
      MarkUsEndemics(state_, b);
      MarkHawaiiEndemics(state_, b);
      seen_area = kUsStates;
      label = "ABA US Area (WITH Hawaii)";
    } else if (name == "[Lower 48]") {
      FillFromStateBits(state_, StatesWhere(state_, Lower48Code), b);
      MarkUsEndemics(state_, b);
      seen_area = kLower48;
      label = "US Lower 48";
    } else if (name == "[Canada]") {
      FillFromStateBits(state_, StatesWhere(state_, IsCanadaProvinceCode), b);
      seen_area = kCanada;
      label = "ABA Canada Area";
    } else if (name != kZListPlaceName) {
      // The "Z-LIST" place sits on this level too; its members are computed
      // at each invocation.
      ui_.ShowMess("Can't use Place " + name + " as Checklist");
      empty_slot();
      return false;
    }
  }

  // Scans only the slots before the new one (1..n), so the new Z-LIST slot does not find itself.
  if (name == kZListPlaceName) {
    for (int other = 1; other <= n; ++other) {
      if (SlotName(other) == kZListPlaceName) {
        ui_.ShowMess("Only one Z-LIST entry, please");
        empty_slot();
        return false;
      }
    }
  }

  // The species' marks first: a slot saved without them would list nothing,
  // while marks of a bit no slot holds are cleared by the next slot given it.
  SaveMasterEdit(state_, ui_);
  ui_.WaitOn(wait_stages::kChecklistMarks);
  SaveChecklists(state_, ui_);
  SetSubListSighted(state_, ui_, sightings_, 16);
  // The area's seen marks come from the sightings' region sets, which the
  // place walk above does not see; they go last so that it keeps them.
  if (seen_area >= 0) SetAreaSighted(state_, ui_, sightings_, seen_area, b);
  CopyMarksToNAList(state_);
  ui_.WaitOff();
  // Selects the new slot's 0-based row.
  selected_row_ = ChecklistCount(state_) - 1;
  if (!label.empty()) {
    std::string text = "Auto-created " + label;
    // The label text is cut to 73 characters before " checklist" is added.
    ui_.ShowMess(text.substr(0, 73) + " checklist");
    if (name == "United States") ui_.ShowMess("For US with Hawaii use [US]\n\rAlso see [Lower 48]");
    if (name == "[US]")
      ui_.ShowMess("For US without Hawaii use the NATION United States. Also see [Lower 48]");
  } else {
    ui_.ShowMess("This checklist NOT auto-loaded.\n\rUse the Mark button to put species in it.");
  }
  return true;
}

// After confirmation, later slots shift down one place, the last used slot is emptied, and the
// removed slot's bit is cleared from every species unless it is 0.
bool ChecklistMenu::Remove() {
  const int r = selected_row_ + 1;
  const int n = ChecklistCount(state_);
  if (r < 1 || r > n) return false;
  UseWorldIndex(state_);
  state_.CLName = SlotName(r).substr(0, 30);
  // The question is cut to 48 characters before "? (Y/N) " is added.
  const std::string question = ("OK to D E L E T E " + state_.CLName).substr(0, 48) + "? (Y/N) ";
  bool removed = false;
  if (ui_.Confirm(question)) {
    const int bit = BitNumber(static_cast<uint16_t>(state_.CheckSlots[static_cast<size_t>(r)].bit));
    state_.CLBit = bit;
    for (int s = r; s < n; ++s)
      state_.CheckSlots[static_cast<size_t>(s)] = state_.CheckSlots[static_cast<size_t>(s + 1)];
    state_.CheckSlots[static_cast<size_t>(n)] = {};
    if (bit != 0) ClearChecklistBit(state_, bit);
    // The slot goes first: the marks its bit leaves behind are cleared by
    // the next slot given that bit.
    SaveChecklists(state_, ui_);
    SaveMasterEdit(state_, ui_);
    removed = true;
  }
  // The mode index is restored whether or not the user confirmed.
  RestoreModeIndex(state_);
  return removed;
}

void ChecklistMenu::Invoke() {
  InvokeChecklist(state_, ui_, sightings_, selected_row_ + 1);
}

// Refused in Checklist Mode. With backup files in the data folder and the user's consent it marks
// from a file; otherwise it starts marking by hand through InvokeChecklist with CLMarking set,
// which skips building Checklist Mode.
ChecklistMenu::MarkOutcome ChecklistMenu::Mark() {
  const int r = selected_row_ + 1;
  if (r < 1 || r > ChecklistCount(state_)) {
    state_.CLMarking = false;
    return MarkOutcome::kNothing;
  }
  if (state_.ListMode == kChecklistMode) {
    ui_.ShowMess("Can't mark a checklist in Checklist mode.\n\rSwitch to World or NA mode.");
    return MarkOutcome::kRefused;
  }
  if (HasChecklistBackupFiles(state_.DataDir) &&
      ui_.Confirm("Would you like to mark the checklist\n\rusing a checklist backup file?")) {
    MarkFromFile(r);
    return MarkOutcome::kFromFile;
  }
  state_.CLMarking = true;
  ui_.ShowMess(
      "When you are finished marking, click the\n\rred \"X\" cancel button at the bottom of the "
      "screen.");
  InvokeChecklist(state_, ui_, sightings_, r);
  return MarkOutcome::kMarking;
}

void ChecklistMenu::MarkFromFile(int slot) {
  // Switches to World mode, then fills the CL fields as InvokeChecklist does, but runs no fill and
  // builds no Checklist Mode list.
  SetWorldMode(state_);
  const CheckSlotType& chosen = state_.CheckSlots[static_cast<size_t>(slot)];
  state_.CLSlot = slot;
  state_.CLBitWord = static_cast<uint16_t>(chosen.bit);
  state_.CLName = PlaceNameOfNumber(state_, chosen.place_number).substr(0, 30);
  state_.CLPlace = chosen.place_number;
  state_.CLBit = BitNumber(state_.CLBitWord);
  if (state_.CLBit == 0) return;  // a damaged slot: bit 0 is the report mark
  // A cancelled choice or a failed read leaves the checklist's bits as they were.
  if (!MarkFromBackupFile(state_, ui_, state_.CLBit, backup_hooks_)) {
    ui_.ShowMess("Marking from file cancelled.");
    return;
  }
  ui_.WaitOn(wait_stages::kChecklistMarks);
  // The new members' seen marks, as after marking by hand.
  SetSubListSighted(state_, ui_, sightings_, slot);
  CopyMarksToNAList(state_);
  ui_.WaitOff();
  RefreshCounts(state_);
  Redraw(state_);
}

void ChecklistMenu::Quit() {
  // Checklist Mode is left before its list is freed, so the freed list is never the one shown; the
  // master data is saved only if it changed.
  if (state_.ListMode == kChecklistMode) SetWorldMode(state_);
  SaveMasterIfChanged(state_, ui_);
  FreeChecklistModeList(state_);
  state_.CLMarking = false;
  ClearInvokedChecklist(state_);
  RefreshCounts(state_);
  Redraw(state_);
}

}  // namespace quillo
