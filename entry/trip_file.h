#pragma once
// The trip log "TRIPS.QLO": the data set's trips, one 209-byte record each,
// no header; a trip is addressed by its position (from 0) in the file. The
// file does not exist while the log is empty. Little-endian, packed; short
// strings are a length byte and room for the given number of characters.
//
//   offset  size  field
//        0     2  place number (signed); 0 = the trip is a date range only
//        2    31  place name, short string (30); "[None]" for a date range
//       33     4  start date code (0 = no valid trip)
//       37     4  end date code
//       41    48  start date record (dates.h, PackDateRec)
//       89    48  end date record
//      137     2  reserved, written as 0 in new trips, never read
//      139     2  field-note number (signed); 0 = none
//      141    19  key word, short string (18)
//      160    49  description, short string (48)
//
// Rewrites go through ReplaceFile: the new contents are complete on disk
// before they replace the file, and the previous contents are kept as
// "TRIPS.BKP" ("TRIPS.OLD" for a sort), so a rewrite never starts from an
// older copy and a failed step leaves the file as it was.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/rules/dates.h"

namespace quillo {

class ReplaceFileCalls;

inline constexpr size_t kTripRecSize = 209;
inline constexpr size_t kTripPlaceNameMax = 30;
inline constexpr size_t kTripKeyWordMax = 18;
inline constexpr size_t kTripDescriptionMax = 48;
// The file holds note numbers in a signed 16-bit field.
inline constexpr int32_t kTripNoteNumberMax = 32767;
// The place name of a trip that is a date range only.
inline constexpr char kNoTripPlace[] = "[None]";

struct TripRecType {
  int16_t place_number = 0;
  std::string place_name = kNoTripPlace;
  DateCodeType start_date = 0;
  DateCodeType end_date = 0;
  DateRecType start_rec;
  DateRecType end_rec;
  int16_t note_number = 0;
  std::string key_word;
  std::string description;
  // The bytes the record was read with, so that a trip nobody changed is
  // written back byte for byte (reserved field and unused room included).
  std::array<uint8_t, kTripRecSize> image{};
};

// Whether a trip's stored place name is the place's name: without regard to
// case or to blanks at either end.
bool TripPlaceNamesMatch(const std::string& trip_name, const std::string& place_name);

TripRecType UnpackTrip(const uint8_t* bytes);
void PackTrip(const TripRecType& trip, uint8_t* bytes);

// What reading "TRIPS.QLO" found.
enum class TripFileState {
  kMissing,   // no file: the log is empty
  kLoaded,    // every record read
  kUnusable,  // the file exists but could not be read whole (see error)
};

struct TripFileContents {
  TripFileState state = TripFileState::kMissing;
  std::vector<TripRecType> trips;
  std::string error;  // names the file and what is wrong with it
};

// The trip file of a data-set folder and its companions.
std::filesystem::path TripFilePath(const std::filesystem::path& data_dir);
std::filesystem::path TripBackupPath(const std::filesystem::path& data_dir);
std::filesystem::path TripSortBackupPath(const std::filesystem::path& data_dir);

// Reads every record. A file whose length is not a whole number of records
// is unusable: the whole records are returned for showing, but a caller must
// not rewrite the file from them.
TripFileContents ReadTripFile(const std::filesystem::path& data_dir);

// Writes `trips` as the new "TRIPS.QLO", keeping the previous contents under
// `backup` (empty: "TRIPS.BKP"). An empty list removes the file instead, by
// renaming it to the backup name, since the file does not exist while the
// log is empty. False, with `error` naming the file and the cause, when the
// step failed; the file is then as it was.
bool WriteTripFile(const std::filesystem::path& data_dir, const std::vector<TripRecType>& trips,
                   std::string* error, const std::filesystem::path& backup = {},
                   const ReplaceFileCalls* calls = nullptr);

}  // namespace quillo
