#include "core/files/places_file.h"

#include <cerrno>
#include <system_error>

#include "core/io/file_lookup.h"
#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "core/text/path_text.h"

namespace quillo {
namespace {

// Keeps the version-5 file as "OLDPLACE.QLO", then replaces it by its
// conversion. When the old file cannot be kept nothing is converted, so an
// older "OLDPLACE.QLO" can never be converted over the current places.
bool ConvertPlacesFile(const std::filesystem::path& file, const std::string& old_bytes,
                       AppState& state, UiServices& ui) {
  ui.ShowMess("Now converting from Version 5 Places file to Version 6 Places file.");
  std::string error;
  std::filesystem::path kept = FileInFolder(state.DataDir, file_names::kOldPlaces);
  if (!ReplaceFileSafely(kept, old_bytes, &error)) {
    ui.ShowInfo("Failed rename file\n\r" + error + "\n\rPLACES.QLO was not converted.");
    return false;
  }
  ReplaceOptions no_backup;
  no_backup.keep_backup = false;  // "OLDPLACE.QLO" is the copy of the old file
  if (!ReplaceFileSafely(file, ConvertVersion5Places(old_bytes), &error, no_backup)) {
    ui.ShowInfo("Failed converting PLACES.QLO\n\r" + error);
    return false;
  }
  return true;
}

}  // namespace

std::string PlacesFileBytes(const PlaceTableType& places) {
  std::string bytes(kPlacesFileSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (int slot = 1; slot <= kPlaceSlots; ++slot)
    PackPlace(places[slot], out + (slot - 1) * kPlaceRecSize);
  return bytes;
}

void PlacesFromBytes(const std::string& bytes, PlaceTableType& places) {
  if (bytes.size() < kPlacesFileSize) return;
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  for (int slot = 1; slot <= kPlaceSlots; ++slot)
    places[slot] = UnpackPlace(in + (slot - 1) * kPlaceRecSize);
}

std::string ConvertVersion5Places(const std::string& old_bytes) {
  PlaceTableType places;
  const auto* in = reinterpret_cast<const uint8_t*>(old_bytes.data());
  size_t records = old_bytes.size() / kOldPlaceRecSize;
  for (int slot = 1; slot <= kPlaceSlots; ++slot) {
    // Every slot starts as an empty one, so that its name has blanks in its
    // unused room whatever the old record held.
    PlaceRecType place = EmptyPlace();
    if (static_cast<size_t>(slot) <= records) {
      const uint8_t* record = in + (slot - 1) * kOldPlaceRecSize;
      place.place_number = GetI16(record);
      place.note_number = GetI32(record + 2);
      place.name = GetShortString(record + 6, 18);
      place.parent = GetI16(record + 25);
    }
    places[slot] = place;
  }
  return PlacesFileBytes(places);
}

bool LoadPlaces(AppState& state, UiServices& ui) {
  std::optional<std::filesystem::path> found = FindFileNoCase(state.DataDir, file_names::kPlaces);
  std::string bytes;
  std::string error;
  if (!found) {
    if (ui.BusyShown()) ui.WaitOff();
    ui.ShowInfo("Required file " + PathText(state.DataDir) + "/ PLACES.QLO missing - terminating.");
    return false;
  }
  // A file that is there but cannot be read is reported as such: telling the
  // user it is missing would send them looking for the wrong fault.
  while (!ReadWholeFile(*found, bytes, &error)) {
    if (!ui.AskRetry("Failed reading PLACES.QLO\n\r" + error)) {
      if (ui.BusyShown()) ui.WaitOff();
      ui.ShowInfo("PLACES.QLO cannot be read - terminating.\n\r" + error);
      return false;
    }
  }
  // A version-5 file is known by its exact size; anything else that is not a
  // whole version-6 file is damaged and is reported, never converted.
  if (bytes.size() == kOldPlacesFileSize) {
    if (!ConvertPlacesFile(*found, bytes, state, ui)) return false;
    bytes = ConvertVersion5Places(bytes);
  }
  if (ui.BusyShown()) ui.WaitOff();
  // Only the first 2350 records are read; fewer is fatal.
  if (bytes.size() < kPlacesFileSize) {
    ui.ShowInfo("Fatal error reading Places file");
    ui.ShowInfo("I = " + std::to_string(bytes.size() / kPlaceRecSize) + " 2350");
    ui.ShowInfo("File = " + std::to_string(bytes.size() / kPlaceRecSize) + " rec = 39");
    return false;
  }
  PlacesFromBytes(bytes, state.Places);
  return true;
}

bool WritePlacesFile(const std::filesystem::path& folder, const PlaceTableType& places,
                     std::string* error) {
  return ReplaceFileSafely(FileInFolder(folder, file_names::kPlaces), PlacesFileBytes(places),
                           error);
}

namespace {

// What each failed step of a save tells the user, before the cause.
std::string PlacesSaveFailure(const ReplaceResult& result) {
  switch (result.failed_step) {
    case ReplaceStep::kWrite:
      // A disk that fills up stops the write short of the whole table.
      if (result.cause == ENOSPC || result.cause == EDQUOT || result.cause == EFBIG)
        return "Fatal error writing Places file";
      return "Failed writing PLACES.QLO";
    case ReplaceStep::kClose:
      return "Failed writing PLACES.QLO";
    default:
      return "Failed Rewrite - Places";
  }
}

}  // namespace

bool SavePlaces(AppState& state, UiServices& ui) {
  return SavePlacesOrLeave(state, ui, {});
}

bool SavePlacesOrLeave(AppState& state, UiServices& ui,
                       const std::function<bool(const ReplaceResult&)>& leave) {
  std::filesystem::path file = FileInFolder(state.DataDir, file_names::kPlaces);
  ReplaceOptions options;
  options.backup = file.parent_path() / file_names::kPlacesBackup;
  options.save_without_backup = true;  // reported, and the places are saved all the same
  options.calls = state.SaveFileCalls;
  std::string bytes = PlacesFileBytes(state.Places);
  for (;;) {
    ReplaceResult result = ReplaceFile(file, bytes, options);
    if (result.backup_failed)
      ui.ShowMess("Failed ReName PLACES.QLO - BKP\n\r" + result.backup_error);
    if (result.saved) return true;
    if (leave && leave(result)) return false;
    if (!ui.AskRetry(PlacesSaveFailure(result) + "\n\r" + result.error)) return false;
  }
}

}  // namespace quillo
