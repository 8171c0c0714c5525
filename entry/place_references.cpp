/*
 * Answers whether sightings or trips name a place number, and carries a rename into the trip log.
 * Sightings are looked up in the sighting file's place index, which is opened and closed on each
 * call; the trip log is read whole on each call.
 */
#include "entry/place_references.h"

#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "core/text/text_helpers.h"
#include "entry/trip_file.h"

namespace quillo {

PlaceUse SightingsNamePlace(const AppState& state, UiServices& ui, int place_number) {
  SightingFile file(ui, (state.DataDir / file_names::kSightings).string());
  if (!file.OpenSF()) {
    ui.ShowMess("Couldn't open SF - Places - Index");
    return PlaceUse::kUnknown;
  }
  int32_t ref_nr = 0;
  // The key is the place number right-aligned to the index's key length.
  engine::FindKey(file.SightFile(), kPlaceKey, ref_nr, RightAligned(place_number, kPlaceKeyLength));
  PlaceUse use = PlaceUse::kUsed;
  if (!engine::IsamOK) {
    // Only "no such key" means unused; any other failure leaves it unknown.
    use = engine::IsamError == engine::kErrKeyNotFound ? PlaceUse::kUnused : PlaceUse::kUnknown;
    if (use == PlaceUse::kUnknown)
      ui.ShowMess("Couldn't search SF - Places - Index, error " +
                  std::to_string(engine::IsamError));
  }
  // A failed close is only reported; the answer found stands.
  if (!file.CloseSF()) ui.ShowMess("Couldn't close SF - Places - Delete");
  return use;
}

int TripsNamingPlace(const std::filesystem::path& data_dir, int place_number) {
  int count = 0;
  for (const TripRecType& trip : ReadTripFile(data_dir).trips)
    if (trip.place_number == place_number) ++count;
  return count;
}

bool RenamePlaceInTrips(const std::filesystem::path& data_dir, int place_number,
                        const std::string& old_name, const std::string& new_name,
                        std::string* error, const ReplaceFileCalls* calls) {
  TripFileContents contents = ReadTripFile(data_dir);
  // With no trip log there is nothing to rename, and that counts as success.
  if (contents.state == TripFileState::kMissing) return true;
  bool changed = false;
  for (TripRecType& trip : contents.trips) {
    if (trip.place_number != place_number) continue;
    if (!TripPlaceNamesMatch(trip.place_name, old_name)) continue;
    // The new name is cut to the trip's field length, so a trip already holding the cut name is
    // left untouched.
    const std::string name = new_name.substr(0, kTripPlaceNameMax);
    if (trip.place_name == name) continue;
    trip.place_name = name;
    changed = true;
  }
  if (!changed) return true;
  // A log that could not be read whole fails only when a trip would change; otherwise the rename
  // in the table goes ahead.
  if (contents.state == TripFileState::kUnusable) {
    if (error) *error = contents.error;
    return false;
  }
  // Only the whole list read is written back, through the given replace calls.
  return WriteTripFile(data_dir, contents.trips, error, {}, calls);
}

}  // namespace quillo
