#include "core/files/checklist_slots.h"

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/rules/place_helpers.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"

namespace quillo {
namespace {

// `create_text` is what a failure to make the file tells the user; a failed
// write says "Failed writing CHKLIST.QLO". Either is followed by the cause.
bool WriteChecklists(AppState& state, UiServices& ui, const std::string& create_text) {
  std::filesystem::path file = FileInFolder(state.DataDir, file_names::kChecklists);
  std::string bytes = ChecklistsFileBytes(state.CheckSlots);
  ReplaceOptions options;
  options.calls = state.SaveFileCalls;
  for (;;) {
    ReplaceResult result = ReplaceFile(file, bytes, options);
    if (result.saved) return true;
    bool writing =
        result.failed_step == ReplaceStep::kWrite || result.failed_step == ReplaceStep::kClose;
    if (!ui.AskRetry((writing ? std::string("Failed writing CHKLIST.QLO") : create_text) + "\n\r" +
                     result.error))
      return false;
  }
}

std::string HexWord(uint16_t word) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(word >> shift) & 0xF];
  return text;
}

// Why a used slot's bit word cannot be its checklist bit, given the bits the
// slots before it hold; empty when it can.
std::string SlotBitDamage(uint16_t word, uint16_t taken) {
  if (word == 0) return "its bit word " + HexWord(word) + " sets no checklist bit";
  if (word & 1u) return "its bit word " + HexWord(word) + " sets bit 0, the report mark";
  if (word & (word - 1u)) return "its bit word " + HexWord(word) + " sets more than one bit";
  if (word & taken) return "its bit word " + HexWord(word) + " is another checklist's bit";
  return {};
}

std::string SlotPlaceName(const AppState& state, int place_number) {
  const std::string name = PlaceNameOfNumber(state, place_number);
  return name.empty() ? "place " + std::to_string(place_number) : name;
}

// A used slot whose word is not one checklist bit of its own would have
// Invoke and Mark set bit 0 (the report mark) or another checklist's bit in
// every species it marks. Such a slot is left out, the slots after it move
// up, and the user is told which ones; the file keeps them until the next
// change of the menu.
void RefuseDamagedSlots(AppState& state, UiServices& ui, const std::filesystem::path& file) {
  CheckSlotsType kept{};
  int next = 1;
  uint16_t taken = 0;
  std::string refused;
  for (int slot = 1; slot <= kCheckSlotCount; ++slot) {
    const CheckSlotType& entry = state.CheckSlots[static_cast<size_t>(slot)];
    const auto word = static_cast<uint16_t>(entry.bit);
    if (entry.place_number != 0) {
      const std::string damage = SlotBitDamage(word, taken);
      if (!damage.empty()) {
        refused += "\n\rslot " + std::to_string(slot) + ", " +
                   SlotPlaceName(state, entry.place_number) + ": " + damage;
        continue;
      }
      taken |= word;
    }
    kept[static_cast<size_t>(next++)] = entry;
  }
  if (refused.empty()) return;
  state.CheckSlots = kept;
  ui.ShowInfo(PathText(file) + " is damaged; these checklists are left out of the checklist menu:" +
              refused + "\n\rAdd them again in the Checklists window to use them.");
}

}  // namespace

std::string ChecklistsFileBytes(const CheckSlotsType& slots) {
  std::string bytes(kCheckSlotCount * kCheckSlotSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (int slot = 1; slot <= kCheckSlotCount; ++slot) {
    PutI16(out + (slot - 1) * kCheckSlotSize, slots[slot].place_number);
    PutI16(out + (slot - 1) * kCheckSlotSize + 2, slots[slot].bit);
  }
  return bytes;
}

bool LoadChecklists(AppState& state, UiServices& ui) {
  state.CheckSlots = CheckSlotsType{};
  std::optional<std::filesystem::path> file =
      FindFileNoCase(state.DataDir, file_names::kChecklists);
  std::string bytes;
  std::string error;
  if (!file) return WriteChecklists(state, ui, "Failed re-write CHKLIST.QLO");
  // An existing file that cannot be read is never taken for an empty one: a
  // later save would overwrite the user's checklists.
  while (!ReadWholeFile(*file, bytes, &error)) {
    if (!ui.AskRetry("Failed reading CHKLIST.QLO " + error)) return false;
  }
  size_t records = bytes.size() / kCheckSlotSize;
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  // Never more than the 15 slots there are, whatever the file holds.
  for (size_t i = 0; i < records && i < static_cast<size_t>(kCheckSlotCount); ++i) {
    state.CheckSlots[i + 1].place_number = GetI16(in + i * kCheckSlotSize);
    state.CheckSlots[i + 1].bit = GetI16(in + i * kCheckSlotSize + 2);
  }
  if (bytes.size() % kCheckSlotSize != 0) {
    ui.ShowInfo("Failed reading CHKLIST.QLO: the file ends in part of a record.");
  }
  if (records != static_cast<size_t>(kCheckSlotCount)) {
    ui.ShowInfo("Failure reading checklist file " + std::to_string(records + 1));
  }
  RefuseDamagedSlots(state, ui, *file);
  return true;
}

bool SaveChecklists(AppState& state, UiServices& ui) {
  return WriteChecklists(state, ui, "Failed re-write open CHKLIST.QLO");
}

bool WriteChecklistsFile(const std::filesystem::path& folder, const CheckSlotsType& slots,
                         std::string* error) {
  return ReplaceFileSafely(FileInFolder(folder, file_names::kChecklists),
                           ChecklistsFileBytes(slots), error);
}

}  // namespace quillo
