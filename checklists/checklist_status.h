#pragma once
// Where one species belongs: the state and province checklists that hold it,
// grouped in 11 regions with the states where it was seen ("Checklist
// Status"), the adding and deleting of its states, and the nations whose
// range data hold it ("In Nation Checklists").
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"
#include "entry/name_entry.h"

namespace quillo {

// Rows 1..11 of the status grid: the region name and the state group shown.
constexpr int kStatusRegions = 11;
extern const std::array<const char*, kStatusRegions + 1> StatusRegionNames;
extern const std::array<int, kStatusRegions + 1> StatusRegionGroups;
// A row's text is cut to this many characters.
constexpr size_t kStatusRowMax = 40;

// Seen flags of states 1..64; entry 0 is never used.
using StateSeenType = std::array<bool, kStateCount + 1>;

// The states where the species was seen, from its sighting records. False
// when none lies in a state; an open or close failure is reported and the
// flags found so far are kept.
bool GetCLSights(AppState& state, UiServices& ui, SightingFile& sightings,
                 const MasterRecType& species, StateSeenType& seen);

struct ChecklistStatusView {
  std::string caption;
  std::string heading;                               // cell (1,0)
  std::array<std::string, kStatusRegions + 1> rows;  // cells (1,1..11)
  int count = 0;                                     // states whose checklist holds it
};
ChecklistStatusView MakeStatusView(const MasterRecType& species, const StateSeenType& seen,
                                   bool show_all);
std::string StatusHeading(int count);

// "/TX/ok": the state indexes 1..64 of the codes after each "/". False when
// the text is shorter than 3 characters or a code is not a state code.
bool ParseStateCodes(const std::string& text, std::vector<int>& states);

enum StateEntryMode : uint8_t { kAddStates = 1, kDeleteStates = 2 };
// Sets or clears the species' state bits, brings the membership bit of every
// state checklist into line, recomputes its ABA-area flag and copies the
// result to the species' nodes in the other lists. True when the species'
// North America status changed.
bool ApplyStateEntry(AppState& state, SpeciesNode& species, StateEntryMode mode,
                     const std::vector<int>& states);
// Asks for the codes until they are valid or the answer is empty; false when
// nothing was entered.
bool RunStateEntry(AppState& state, UiServices& ui, NameEntryService& entry, SpeciesNode& species,
                   StateEntryMode mode);

// The nation list.
RangeBitmapType SpeciesRangeBitmap(const AppState& state, const std::string& english_name);
// The nation codes of the bitmap's set cells in cell order (pseudo-codes,
// which do not start with a capital letter, are left out).
std::vector<std::string> NationCodesOfBitmap(const AppState& state, const RangeBitmapType& bitmap);
struct NationListView {
  std::vector<std::string> lines;
  int nations = 0;  // lines that name a nation
  std::string caption;
};
NationListView AlphabeticNationList(const AppState& state, const std::string& english_name,
                                    const RangeBitmapType& bitmap);
NationListView RegionNationList(const AppState& state, const std::string& english_name,
                                const RangeBitmapType& bitmap);
// The title of the printed list.
std::string NationListTitle(const std::string& english_name, int nations);
// "NATLIST.TXT" in the data-set folder, every line of the list.
bool WriteNationListFile(const std::filesystem::path& folder, const std::vector<std::string>& lines,
                         std::string& error);

}  // namespace quillo
