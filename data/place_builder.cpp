/*
 * Builds the place table level by level. Continents sit at level 6, nations at level 5 under a
 * continent, the program's states at level 4 under Canada or United States, and local places at
 * levels 1 to 3. Each level is written into its own slot range, sorted, and numbered by slot.
 * Parent links are resolved afterwards through a (level, name) map. The Z-LIST place is added
 * last.
 */
#include "data/place_builder.h"

#include <map>

#include "core/rules/place_levels.h"
#include "core/rules/regions.h"
#include "core/rules/zlist.h"
#include "data/state_names.h"

namespace quillo::data {

// Each entry is level, name, parent level and parent name. A parent may skip levels, as Plum
// Island at level 1 does under the county at level 3, or name a nation at level 5.
const std::vector<LocalPlace>& SampleLocalPlaces() {
  static const std::vector<LocalPlace> places = {
      {3, "Middlesex", 4, "Massachusetts"},
      {3, "Essex", 4, "Massachusetts"},
      {3, "Barnstable", 4, "Massachusetts"},
      {3, "Pima", 4, "Arizona"},
      {3, "Cochise", 4, "Arizona"},
      {2, "Concord", 3, "Middlesex"},
      {2, "Cambridge", 3, "Middlesex"},
      {2, "Newburyport", 3, "Essex"},
      {2, "Chatham", 3, "Barnstable"},
      {2, "Tucson", 3, "Pima"},
      {1, "Home Feeder", 2, "Concord"},
      {1, "Great Meadows NWR", 2, "Concord"},
      {1, "Walden Pond", 2, "Concord"},
      {1, "Mount Auburn Cemetery", 2, "Cambridge"},
      {1, "Fresh Pond", 2, "Cambridge"},
      {1, "Plum Island", 3, "Essex"},
      {1, "Newburyport Harbor", 2, "Newburyport"},
      {1, "Monomoy NWR", 2, "Chatham"},
      {1, "Sweetwater Wetlands", 2, "Tucson"},
      {1, "Madera Canyon", 3, "Pima"},
      {1, "Ramsey Canyon", 3, "Cochise"},
      {1, "Monteverde Reserve", 5, "Costa Rica"},
      {1, "La Selva Station", 5, "Costa Rica"},
      {1, "Minsmere", 5, "United Kingdom"},
      {1, "Kruger National Park", 5, "South Africa"},
      {1, "Kakadu National Park", 5, "Australia"},
  };
  return places;
}

// Every predicate is tried and the last one that holds wins, so a code held by both Eurasia and
// North America ends in North America. A code held by none falls back to Eurasia.
std::string ContinentOfNation(const std::string& code) {
  // The nine continents in the order a nation added by hand tries them.
  const std::pair<const char*, bool (*)(const std::string&)> continents[] = {
      {"Africa", IsAfricaNation},
      {"Atlantic Ocean", IsAtlanticNation},
      {"Australasia", IsAustralasiaNation},
      {"Eurasia", IsEurasiaNation},
      {"Indian Ocean", IsIndianOceanNation},
      {"North America", IsNorthAmericaNation},
      {"Pacific Ocean", IsPacificNation},
      {"South America", IsSouthAmericaNation},
      {"South Polar", IsSouthPolarNation},
  };
  std::string continent = "Eurasia";
  for (const auto& [name, holds] : continents) {
    if (holds(code)) continent = name;
  }
  return continent;
}

namespace {

struct Pending {
  std::string name;
  int parent_level = 0;
  std::string parent_name;
};

bool IsCanadianCode(const std::string& code) {
  return IsCanadianStateCode(code);
}

}  // namespace

bool BuildPlaces(const std::vector<NationName>& nations,
                 const std::vector<std::string>& state_names, const std::vector<LocalPlace>& locals,
                 PlaceTableType& places, std::string* error) {
  auto fail = [&](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  // Indexed by level, so index 0 stays unused.
  std::vector<Pending> levels[kPlaceLevels + 1];
  for (const char* continent : ContinentNames) levels[6].push_back({continent, 0, ""});
  for (const auto& nation : nations) {
    // The parent is the continent's name at level 6, which must match a ContinentNames entry
    // exactly or linking fails.
    levels[5].push_back({nation.name, 6, ContinentOfNation(nation.code)});
  }
  const auto& codes = ProgramStateCodes();
  // One name is needed for each program state code, in the same order.
  if (state_names.size() != codes.size()) return fail("The state table needs 64 names.");
  for (size_t k = 0; k < codes.size(); ++k) {
    // "Canada" and "United States" must appear among the nation names, or linking fails.
    levels[4].push_back({state_names[k], 5, IsCanadianCode(codes[k]) ? "Canada" : "United States"});
  }
  for (const auto& local : locals) {
    // Local places may only be at levels 1 to 3, with a parent strictly above them and no higher
    // than level 6.
    if (local.level < 1 || local.level > 3 || local.parent_level <= local.level ||
        local.parent_level > 6) {
      return fail("The place \"" + local.name + "\" has impossible levels.");
    }
    levels[local.level].push_back({local.name, local.parent_level, local.parent_name});
  }

  // Fill each level, sort it by name, then number the places in that order.
  for (int slot = 1; slot <= kPlaceSlots; ++slot) places[slot] = EmptyPlace();
  std::map<std::pair<int, std::string>, int16_t> numbers;
  for (int level = 1; level <= kPlaceLevels; ++level) {
    // The capacity comes from the level's slot range, and a level holding more places than that is
    // refused.
    int capacity = LevelLastSlot(level) - LevelFirstSlot(level) + 1;
    if (static_cast<int>(levels[level].size()) > capacity) {
      return fail("Level " + std::to_string(level) + " has room for " + std::to_string(capacity) +
                  " places.");
    }
    int slot = LevelFirstSlot(level);
    for (const auto& pending : levels[level]) {
      if (pending.name.empty() || pending.name.size() > kPlaceNameMax) {
        return fail("The place name \"" + pending.name + "\" must have 1 to " +
                    std::to_string(kPlaceNameMax) + " characters.");
      }
      places[slot].name = pending.name;
      places[slot].place_number = 1;  // filled; the real number follows the sort
      ++slot;
    }
    // After sorting, a place's number is its slot, so number order follows name order within a
    // level.
    SortLevel(places, level);
    for (int i = 0; i < static_cast<int>(levels[level].size()); ++i) {
      int at = LevelFirstSlot(level) + i;
      places[at].place_number = static_cast<int16_t>(at);
      // The key is (level, name), so the same name may appear at different levels but not twice on
      // one level.
      if (!numbers.emplace(std::make_pair(level, places[at].name), at).second) {
        return fail("The place \"" + places[at].name + "\" is there twice.");
      }
    }
  }
  // Links, now that every place has its number.
  for (int level = 1; level <= 5; ++level) {
    for (const auto& pending : levels[level]) {
      int16_t own = numbers.at({level, pending.name});
      auto parent = numbers.find({pending.parent_level, pending.parent_name});
      if (parent == numbers.end()) {
        return fail("The place \"" + pending.name + "\" names a parent \"" + pending.parent_name +
                    "\" that is not among the places.");
      }
      places[own].parent = parent->second;
    }
  }
  // Criteria choose the Z-LIST through this place; it comes after the
  // others' numbers so that theirs stay as they were.
  if (EnsureZListPlace(places) == ZListPlaceResult::kNoRoom)
    return fail("The continents leave no room for the \"Z-LIST\" place.");
  return true;
}

}  // namespace quillo::data
