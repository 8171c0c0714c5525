/*
 * Converts between the 209-byte records of the trip file and TripRecType, and reads or rewrites
 * the whole file. UnpackTrip keeps the raw bytes in `image`, and PackTrip lays that image down
 * before writing each field over it, so bytes no field covers come back out as they were read.
 * ReadTripFile unpacks every whole record, and a partial tail marks the result unusable.
 * WriteTripFile packs the list into one buffer and hands it to ReplaceFileSafely with the backup
 * path, or renames the file to the backup when the list is empty.
 */
#include "entry/trip_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "core/io/file_names.h"
#include "core/io/safe_replace.h"
#include "core/text/bytes.h"
#include "core/text/cp1252.h"
#include "core/text/path_text.h"
#include "core/text/record_image.h"
#include "core/text/text_helpers.h"

namespace quillo {

namespace {

// Byte offsets of the fields inside one record. The two bytes at 137 have no constant: they are
// never read or set and pass through only in `image`, which is all zeros for a trip built in
// memory.
constexpr size_t kPlaceNumber = 0;
constexpr size_t kPlaceName = 2;
constexpr size_t kStartDate = 33;
constexpr size_t kEndDate = 37;
constexpr size_t kStartRec = 41;
constexpr size_t kEndRec = 89;
constexpr size_t kNoteNumber = 139;
constexpr size_t kKeyWord = 141;
constexpr size_t kDescription = 160;

// A date record is rewritten only when it changed, so an older program's
// bytes in unused room stay as they were.
void KeepOrPutDateRec(uint8_t* p, const DateRecType& rec) {
  // Equal contents leave the stored bytes untouched. Otherwise the room is zeroed first, so any
  // byte PackDateRec does not set holds 0 rather than a leftover of the old record.
  if (UnpackDateRec(p) == rec) return;
  std::memset(p, 0, kDateRecSize);
  PackDateRec(rec, p);
}

}  // namespace

TripRecType UnpackTrip(const uint8_t* in) {
  TripRecType trip;
  // The whole record is kept first, so PackTrip can start from exactly these bytes.
  std::memcpy(trip.image.data(), in, kTripRecSize);
  trip.place_number = GetI16(in + kPlaceNumber);
  trip.place_name = GetShortString(in + kPlaceName, kTripPlaceNameMax);
  trip.start_date = GetI32(in + kStartDate);
  trip.end_date = GetI32(in + kEndDate);
  trip.start_rec = UnpackDateRec(in + kStartRec);
  trip.end_rec = UnpackDateRec(in + kEndRec);
  trip.note_number = GetI16(in + kNoteNumber);
  trip.key_word = GetShortString(in + kKeyWord, kTripKeyWordMax);
  trip.description = GetShortString(in + kDescription, kTripDescriptionMax);
  return trip;
}

void PackTrip(const TripRecType& trip, uint8_t* out) {
  // The image goes down first and the fields go over it in offset order. The place number, dates
  // and note number are always written; the strings and date records go through the keep-or-put
  // helpers.
  std::memcpy(out, trip.image.data(), kTripRecSize);
  PutI16(out + kPlaceNumber, trip.place_number);
  KeepOrPutShortString(out + kPlaceName, kTripPlaceNameMax, trip.place_name);
  PutI32(out + kStartDate, trip.start_date);
  PutI32(out + kEndDate, trip.end_date);
  KeepOrPutDateRec(out + kStartRec, trip.start_rec);
  KeepOrPutDateRec(out + kEndRec, trip.end_rec);
  PutI16(out + kNoteNumber, trip.note_number);
  KeepOrPutShortString(out + kKeyWord, kTripKeyWordMax, trip.key_word);
  KeepOrPutShortString(out + kDescription, kTripDescriptionMax, trip.description);
}

bool TripPlaceNamesMatch(const std::string& trip_name, const std::string& place_name) {
  return UpperCp1252(TrimBlanks(trip_name)) == UpperCp1252(TrimBlanks(place_name));
}

std::filesystem::path TripFilePath(const std::filesystem::path& data_dir) {
  return data_dir / file_names::kTrips;
}
std::filesystem::path TripBackupPath(const std::filesystem::path& data_dir) {
  return data_dir / file_names::kTripsBackup;
}
std::filesystem::path TripSortBackupPath(const std::filesystem::path& data_dir) {
  return data_dir / file_names::kTripsBeforeSort;
}

TripFileContents ReadTripFile(const std::filesystem::path& data_dir) {
  TripFileContents contents;
  const std::filesystem::path file = TripFilePath(data_dir);
  std::error_code code;
  // Only a clean "does not exist" gives the default kMissing result with no trips. An error from
  // the check itself falls through to the unusable branch with that error's message.
  if (!std::filesystem::exists(file, code) && !code) return contents;
  std::string bytes, error;
  if (code || !ReadWholeFile(file, bytes, &error)) {
    contents.state = TripFileState::kUnusable;
    contents.error = code ? "Cannot read " + PathText(file) + ": " + code.message() : error;
    return contents;
  }
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  // A tail that is not a whole record is left out, but the records before it are still returned.
  // For example, 420 bytes give 2 trips and 2 stray bytes, so the state is kUnusable.
  const size_t whole = bytes.size() / kTripRecSize;
  contents.trips.reserve(whole);
  for (size_t i = 0; i < whole; ++i) contents.trips.push_back(UnpackTrip(in + i * kTripRecSize));
  if (bytes.size() % kTripRecSize != 0) {
    contents.state = TripFileState::kUnusable;
    contents.error = PathText(file) + " is " + std::to_string(bytes.size()) +
                     " bytes long, not a whole number of " + std::to_string(kTripRecSize) +
                     "-byte trip records";
    return contents;
  }
  contents.state = TripFileState::kLoaded;
  return contents;
}

bool WriteTripFile(const std::filesystem::path& data_dir, const std::vector<TripRecType>& trips,
                   std::string* error, const std::filesystem::path& backup,
                   const ReplaceFileCalls* calls) {
  const std::filesystem::path file = TripFilePath(data_dir);
  const std::filesystem::path keep = backup.empty() ? TripBackupPath(data_dir) : backup;
  // With no trips left, the file is not rewritten as zero bytes; it is renamed to the backup name
  // instead. A file that is not found needs no step and counts as success.
  if (trips.empty()) {
    std::error_code code;
    if (!std::filesystem::exists(file, code)) return true;
    // Default calls, used when the caller supplies none.
    static const ReplaceFileCalls real_calls;
    const ReplaceFileCalls& use = calls ? *calls : real_calls;
    if (use.Rename(file, keep) != 0) {
      // A rename failure that leaves errno at 0 is reported with EIO, so the message still gives a
      // cause.
      int cause = errno ? errno : EIO;
      if (error)
        *error = "Cannot rename " + PathText(file) + " to " + PathText(keep.filename()) + ": " +
                 std::strerror(cause);
      return false;
    }
    return true;
  }
  // The buffer starts zero-filled; trip i is packed at byte i * 209.
  std::string bytes(trips.size() * kTripRecSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  for (size_t i = 0; i < trips.size(); ++i) PackTrip(trips[i], out + i * kTripRecSize);
  ReplaceOptions options;
  options.backup = keep;
  options.calls = calls;
  return ReplaceFileSafely(file, bytes, error, options);
}

}  // namespace quillo
