/*
 * Checks a chosen place and builds and stores its association record. CheckPlaceForAssociation
 * uses PlaceNationForAssoc to follow the place's parent links up to level 5, and it refuses places
 * that are unlinked or too large. StartWork opens a work record, and TakeHotSpotRow or
 * StoreManualCoordinates fills it. AddExternalAssociation and DeleteAssociation each load the
 * whole association file, change the table in memory and save it back.
 */
#include "exchange/association_editor.h"

#include "core/files/states.h"
#include "core/rules/place_helpers.h"
#include "core/text/text_helpers.h"
#include "core/ui/ui_services.h"

namespace quillo {

std::string PlaceNationForAssoc(const AppState& state, UiServices& ui, int slot) {
  if (slot <= 0 || slot > kPlaceSlots) return "..";
  const std::string name = TrimBlanks(state.Places[static_cast<size_t>(slot)].name);
  int at = slot;
  // Climbs one parent link per pass until it reaches a level-5 slot. Steps is checked after each
  // parent lookup, so at most nine links are followed before the place counts as not completely
  // linked; this also ends a loop of links.
  for (int steps = 0; LevelOfSlot(at) != 5; ++steps) {
    const int parent = FindPlace(state.Places, state.Places[static_cast<size_t>(at)].parent);
    if (parent == 0 || steps > 8 || LevelOfSlot(at) > 5) {
      ui.ShowInfo(name + " not completely linked");
      return "..";
    }
    at = parent;
  }
  // Starts as "..", so the caller gets ".." unless NationCodeOfPlace writes a code.
  std::string code = "..";
  NationCodeOfPlace(state, at, code);
  return code;
}

int CheckPlaceForAssociation(const AppState& state, UiServices& ui, int place_number) {
  const int slot = FindPlace(state.Places, place_number);
  if (place_number == 0 || slot == 0) {
    ui.ShowInfo("No Place selected -- add canceled.");
    return -1;
  }
  // PlaceNationForAssoc may already have shown "not completely linked", so an unlinked place can
  // get two messages.
  if (PlaceNationForAssoc(state, ui, slot) == "..") {
    ui.ShowInfo("Place not linked to a Nation - Add canceled.");
    return -1;
  }
  // The kind comes from the number alone: 451 gives 1, and 901 gives 2 and is refused, so only 0
  // or 1 is returned.
  const int kind = AssociationKind(place_number);
  if (kind == 2) {
    ui.ShowInfo(
        "Too large an area for an association. The selected Place must be a Site or City "
        "\n\rAdd canceled.  See the User's Guide, Chapter 14: The eBird export.");
    return -1;
  }
  return kind;
}

AssocRecType StartWork(const std::string& place_name, int kind, int place_number) {
  AssocRecType work;
  work.place_name = place_name;
  work.kind = static_cast<uint8_t>(kind);
  work.place_number = static_cast<int16_t>(place_number);
  return work;
}

void TakeHotSpotRow(const HotSpotRecType& spot, AssocRecType& work) {
  // Texts are cut to the record's field widths (7, 60, 12, 12). The numbers are parsed from the
  // cut texts, and strtod gives 0 for text that is not a number.
  work.location_id = spot.location_id.substr(0, 7);
  work.hot_spot_name = spot.description.substr(0, 60);
  work.latitude_text = spot.latitude_text.substr(0, 12);
  work.longitude_text = spot.longitude_text.substr(0, 12);
  work.nation = spot.nation;
  work.state = spot.state;
  work.latitude = std::strtod(work.latitude_text.c_str(), nullptr);
  work.longitude = std::strtod(work.longitude_text.c_str(), nullptr);
}

bool StoreManualCoordinates(const AppState& state, UiServices& ui, int slot,
                            const std::string& latitude_text, const std::string& longitude_text,
                            AssocRecType& work) {
  const std::string lat = TrimBlanks(latitude_text), lon = TrimBlanks(longitude_text);
  double latitude = 0, longitude = 0;
  // Empty text and the exact zeros "0" and "0.0" get the missing-value message. Other zero
  // spellings such as "00" pass here and are refused by ParseManualCoordinate with the range
  // message.
  if (lat.empty() || lon.empty() || lat == "0" || lat == "0.0" || lon == "0" || lon == "0.0") {
    ui.ShowInfo("You need a Latitude and Longitude to store an association.");
    return false;
  }
  constexpr auto kMax = static_cast<size_t>(kCoordinateTextMax);
  if (lat.size() > kMax || lon.size() > kMax || !ParseManualCoordinate(lat, 90, latitude) ||
      !ParseManualCoordinate(lon, 180, longitude)) {
    ui.ShowInfo(
        "Latitude must be a decimal number between -90 and 90 and Longitude one "
        "between -180 and 180, written with \".\" (e.g. 45.5 and -73.25).");
    return false;
  }
  // An empty location id marks typed coordinates. The place name becomes the hot-spot name, so
  // AddExternalAssociation's empty-name check passes for any named place.
  work.location_id.clear();
  work.hot_spot_name = work.place_name;
  work.latitude_text = lat;
  work.longitude_text = lon;
  work.latitude = latitude;
  work.longitude = longitude;
  work.nation = PlaceNationCode(state, slot);
  work.state = StateAbbrev(state, slot);
  return true;
}

bool AddExternalAssociation(const std::filesystem::path& data_dir, UiServices& ui,
                            const AssocRecType& association) {
  // An empty hot-spot name returns false without reading the file.
  if (association.hot_spot_name.empty()) return false;
  std::vector<AssocRecType> table;
  std::string error;
  if (!LoadAssociations(data_dir, table, &error)) {
    ui.ShowMess(error);
    return false;
  }
  // A place has one association: a new one takes the place of the old.
  std::erase_if(table, [&](const AssocRecType& r) {
    return r.place_number == association.place_number && r.place_name == association.place_name;
  });
  table.push_back(association);
  if (!SaveAssociations(data_dir, table, &error)) {
    ui.ShowMess(error);
    return false;
  }
  return true;
}

bool DeleteAssociation(const std::filesystem::path& data_dir, UiServices& ui,
                       const AssocRecType& association) {
  std::vector<AssocRecType> table;
  std::string error;
  if (!LoadAssociations(data_dir, table, &error)) {
    ui.ShowMess(error);
    return false;
  }
  // Only entries equal in every field are removed; when none matches, the table is saved back
  // unchanged.
  std::erase_if(table, [&](const AssocRecType& r) { return r == association; });
  if (!SaveAssociations(data_dir, table, &error)) {
    ui.ShowMess(error);
    return false;
  }
  return true;
}

}  // namespace quillo
