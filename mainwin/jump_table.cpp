/*
 * Loads the family jump tables, corrects their names in memory, and supplies the rules the jump
 * dialog uses. LoadJumpTables reads through ReadJumpTables and runs CorrectTables before it marks
 * the model usable. FillFamilyGrid chooses a table and lays it into a JumpGrid, which JumpChoiceAt
 * and JumpCellTyped then read. TranslateJumpChoice maps the picked text through the corrected
 * alias tables and a fixed list into the text the main list is searched for.
 */
#include "mainwin/jump_table.h"

#include "core/files/states.h"
#include "core/rules/place_helpers.h"
#include "core/text/cp1252.h"

namespace quillo {
namespace {

constexpr size_t kWorldAliasEntries = 52;

// Rewrites every alias whose picked text matches, not just the first. With `new_picked`, the entry
// is renamed after its searched text is set, so a later call must use the new name to reach it. No
// match changes nothing.
void SetSearched(std::vector<JumpAlias>& aliases, const std::string& picked,
                 const std::string& searched, const std::string& new_picked = {}) {
  for (JumpAlias& alias : aliases) {
    if (alias.picked != picked) continue;
    alias.searched = searched;
    if (!new_picked.empty()) alias.picked = new_picked;
  }
}

void CorrectTables(JumpTables& tables) {
  for (std::string& name : tables.world_m_to_z) {
    if (name == "Parrotbills") name = "Parrotbill";
  }
  // The world table is trimmed or padded to its record count before five entries are appended, so
  // the appended entries keep the same positions whatever the file held. The two empty ones never
  // match, because TranslateJumpChoice skips empty picked texts.
  tables.world_aliases.resize(kJumpWorldAliasRecords);
  tables.world_aliases.push_back({"Furnarids", "Ovenbirds"});
  tables.world_aliases.push_back({});
  tables.world_aliases.push_back({"Pittas", "Eared Pitta"});
  tables.world_aliases.push_back({});
  tables.world_aliases.push_back({"Wood-Partridges", "New World Quail"});
  // Only the first name of each world half is checked, and only when that half is not empty.
  if (!tables.world_a_to_l.empty() && tables.world_a_to_l[0] == "Coucals")
    tables.world_a_to_l[0] = "Coucal";
  if (!tables.world_m_to_z.empty() && tables.world_m_to_z[0] == "Tinkerbirds")
    tables.world_m_to_z[0] = "Tinkerbird";

  auto& na = tables.aliases;
  for (const char* name : {"Blackbirds", "Cowbirds", "Grackles", "Orioles"})
    SetSearched(na, name, "Troupials");
  SetSearched(na, "Swans", "Ducks");
  SetSearched(na, "Terns", "Terns");
  SetSearched(na, "Towhees", "Sparrows");
  SetSearched(na, "Phalaropes", "Wilson's Phalarope");

  // These fixes run after the appends above, so read and appended entries are rewritten alike
  // wherever the picked text matches.
  auto& world = tables.world_aliases;
  const std::pair<const char*, const char*> world_fixes[] = {
      {"Australo-Papuan", "Thornbills and Allies"},
      {"Barbets; African", "African Barbets"},
      {"Barbets; American", "New World Barbets"},
      {"Barbets; Asian", "Asian Barbets"},
      {"Cuckoos; Ground-", "Striped Cuckoo"},
      {"Cuckoos; N W", "Dwarf Cuckoo"},
      {"Cuckoos; O W", "Cuckoos"},
      {"Honeycreepers", "Honeycreeper"},
      {"Laughingthrushes", "Laughingthrushes"},
      {"Munias", "Madagascar Munia"},
      {"Nightjars; Eared", "Spotted Nightjar"},
      {"Terns", "Brown Noddy"},
      {"Tits; Allies", "Chickadees"},
      {"Orioles; O W", "OLD WORLD ORIOLES"},
      {"Warblers; N W", "New World Warblers"},
      {"Sparrows", "Pectoral Sparrow"},
  };
  for (const auto& [picked, searched] : world_fixes) SetSearched(world, picked, searched);
  // After this call, picking "Lories" searches "Parrots"; the old picked text no longer matches
  // anything.
  SetSearched(world, "Lories, Lorikeets", "Parrots", "Lories");

  const std::pair<size_t, const char*> by_position[] = {
      {2, "Sparrows"},   {18, "Gull-billed Tern"}, {19, "New World Warblers"},
      {25, "Cardinals"}, {29, "Dark-eyed Junco"},  {30, "Sparrows"},
  };
  // Positions count from 1: position 2 sets index 1. A position past the end of the table is
  // skipped. Every position listed is at least 1, which the index `position - 1` needs.
  for (const auto& [position, searched] : by_position) {
    if (position <= na.size()) na[position - 1].searched = searched;
  }
}

}  // namespace

void LoadJumpTables(JumpTableModel& model, const std::filesystem::path& prog_dir, UiServices& ui) {
  // Marked missing first, so any failed read leaves the model missing even after an earlier
  // successful load; that earlier load's tables are not cleared.
  model.missing = true;
  JumpTables tables;
  std::string missing, error;
  if (!ReadJumpTables(prog_dir, tables, &missing, &error)) {
    // A reported missing file takes precedence; otherwise the reader's error text is shown.
    if (!missing.empty()) {
      ui.ShowInfo("File " + missing + " missing - Jump tables will not function.");
    } else {
      ui.ShowInfo(error + "\n\r\n\rJump tables will not function.");
    }
    return;
  }
  // Corrections run on the local copy before the move, so the model never holds uncorrected names.
  CorrectTables(tables);
  model.tables = std::move(tables);
  model.missing = false;
}

bool ChecklistIsNorthAmerican(const AppState& state, bool jump_names) {
  // An unfound place (slot 0 or below) leaves the name empty, and an empty name matches none of
  // the names tested below.
  const int place_number = state.CheckSlots[state.CLSlot].place_number;
  const int slot = FindPlace(state.Places, place_number);
  const std::string name = slot > 0 ? state.Places[slot].name : std::string();
  if (name == "Canada" || name == "United States" || name == "[ABA Area]") return true;
  if (jump_names && (name == "[Lower 48]" || name == "[Canada]")) return true;
  // This name counts only while range data is not loaded; once it is loaded, the answer here is
  // false, and the place chain is never tested.
  if (name == "North America") return !state.RangeDataLoaded;
  // Only place numbers 1 to 1800 that were found go on to the place chain test.
  if (place_number <= 0 || place_number > 1800 || slot == 0) return false;
  // The state or province the area lies in.
  const PlaceChainType chain = MakePlaceChain(state.Places, slot);
  // Chain index 4 is the state or province level. An empty level, or a state without a code, is
  // not North American.
  const int state_slot = chain[4];
  std::string code;
  if (state_slot == 0 || !StateCodeOfPlace(state, state.Places[state_slot].place_number, code))
    return false;
  return code != ".." && code != "HI";
}

bool JumpNorthAmerican(const AppState& state) {
  // An invoked checklist decides. Otherwise both N.A. and checklist modes show the North American
  // tables.
  if (state.CLInvoked && state.CLSlot > 0) return ChecklistIsNorthAmerican(state, true);
  return state.ListMode != kWorldMode;
}

JumpGrid FillFamilyGrid(const JumpTableModel& model, bool north_american, bool second_half) {
  JumpGrid grid;
  const std::vector<std::string>* source;
  // The N.A. taxonomic table uses 2 columns by 25 rows and the tax panel instead of a status line.
  // The other three layouts keep JumpGrid's 5 by 20 and name their table in the status text.
  if (north_american && model.taxonomic) {
    grid.columns = 2;
    grid.rows = 25;
    grid.tax_panel = true;
    source = &model.tables.taxonomic;
  } else if (north_american) {
    grid.status = " N.A. List, Families  :::  Right button, or J, for taxonomy";
    source = &model.tables.alphabetic;
  } else if (second_half) {
    grid.status = " World List Families, M...Z  :::  Right button, or J, for A...M";
    source = &model.tables.world_m_to_z;
  } else {
    grid.status = " World List Families, A...M  :::  Right button, or J, for M...Z";
    source = &model.tables.world_a_to_l;
  }
  // The grid always has exactly columns * rows cells. A longer table is cut: 130 world names show
  // the first 100. A shorter one is padded with empty strings, which JumpChoiceAt returns empty
  // and JumpCellTyped skips.
  const size_t cells = static_cast<size_t>(grid.columns * grid.rows);
  grid.cells.assign(source->begin(), source->begin() + std::min(cells, source->size()));
  grid.cells.resize(cells);
  return grid;
}

std::string JumpChoiceAt(const JumpGrid& grid, int column, int row) {
  // Cells are stored column by column, so (column 1, row 3) in a 20-row grid is cell 23.
  if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows) return {};
  const std::string& cell = grid.cells[static_cast<size_t>(column * grid.rows + row)];
  // The text runs up to the first comma, capped at 36 characters. With no comma, find gives npos
  // and only the cap applies: "Ducks, Geese" gives "Ducks".
  return cell.substr(0, std::min<size_t>(cell.find(','), 36));
}

int JumpCellTyped(const JumpGrid& grid, const std::string& typed, int start) {
  const int count = static_cast<int>(grid.cells.size());
  if (typed.empty() || count == 0) return -1;
  const std::string wanted = UpperCp1252(typed);
  for (int step = 0; step < count; ++step) {
    // Any start is wrapped into range, negative ones too. With 100 cells, start -3 begins at 97
    // and start 105 at 5. The loop then visits every cell once, start first.
    const int cell = ((start % count) + count + step) % count;
    const std::string& name = grid.cells[static_cast<size_t>(cell)];
    // Leading blanks are skipped. An empty or all-blank cell never matches.
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    // A name shorter than the typed text gives a shorter piece, so it cannot match.
    if (UpperCp1252(name.substr(first, wanted.size())) == wanted) return cell;
  }
  return -1;
}

std::string TranslateJumpChoice(const JumpTableModel& model, bool north_american,
                                std::string choice) {
  // Each alias is compared with the value as it now stands, so a replacement can be replaced again
  // by a later alias.
  const auto& aliases = north_american ? model.tables.aliases : model.tables.world_aliases;
  for (const JumpAlias& alias : aliases) {
    if (!alias.picked.empty() && choice == alias.picked) choice = alias.searched;
  }
  const std::pair<const char*, const char*> fixed[] = {
      {"Blackbirds", "Troupials"},
      {"Swans", "Ducks"},
      {"Gull-billed Tern", "Brown Noddy"},
      {"Orioles", "Troupials"},
      {"Phalaropes", "Wilson's Phalarope"},
      {"/ sternidae", "/ sterninae"},
      {"Tinkerbirds", "African Barbets"},
      {"Quail", "New World Quail"},
      {"Quetzels", "Trogons"},
      {"Quetzals", "Trogons"},
      {"Grackles", "Troupials"},
      {"Orioles; O W", "OLD WORLD ORIOLES"},
  };
  // The fixed pairs apply after the aliases, in order, whichever table was used. A choice that
  // matches nothing is returned unchanged.
  for (const auto& [from, to] : fixed) {
    if (choice == from) choice = to;
  }
  return choice;
}

}  // namespace quillo
