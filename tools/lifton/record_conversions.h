#pragma once
// The files of a version 4 or 5 data set as the converter reads them, and
// their conversion to the current layouts. Every old file is a row of
// fixed-size records without a header (the sighting file excepted: record 0
// is the engine's header). Little-endian; a short string is a length byte
// followed by room for its maximum number of characters.
//
// Old place (PLACES.QLO; version 4: up to 420 records, version 5: 2350 slots)
//   offset  size  field
//        0     2  place number, signed (0 = empty slot)
//        2     4  32-bit value, carried unchanged
//        6    19  place name, short string (18)
//       25     2  parent place number, signed
//
// Old sighting (SIGHTING.DAT, 76 bytes; record 0 is the engine's header)
//        0     4  free-chain link, 0 in a live record
//        4     2  species number
//        6     4  field-note number
//       10     4  date code
//       14     2  place number (version 4 numbering in a version 4 set)
//       16     3  nation code, short string (2)
//       19     4  direction (19) and the three low bytes of the region set
//       23     4  carried to the new record's reserved field
//       27    49  comment, short string (48)
//
// Old trip (TRIPS.QLO of version 5, 195 bytes)
//        0     2  place number            ->   0
//        2    19  place name (18)         ->   2 (30)
//       21     4  start date code         ->  33
//       25     4  end date code           ->  37
//       29    48  start date record       ->  41
//       77    48  end date record         ->  89
//                                             137 (2) reserved, 0
//      125     2  field-note number       -> 139 (below 1 written as 0)
//      127    19  key word (18)           -> 141
//      146    49  description (48)        -> 160
//
// The old stored reports and stored listings are read, and written in the
// current layout, by the units that own those files: reports/stored_reports.h
// and reports/stored_listings.h.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/sighting_record.h"

namespace quillo {

namespace lifton {

inline constexpr size_t kOldPlaceRecSize = 27;
inline constexpr size_t kOldSightingRecSize = 76;
inline constexpr size_t kOldTripRecSize = 195;
inline constexpr size_t kOldCommentMax = 48;
inline constexpr size_t kChecklistSlotFileSize = 15 * 4;

// The two choices of the distribution window.
struct QuantityOptions {
  bool convert = false;  // leading numbers of comments become quantities
  bool remove = false;   // and are then taken out of the comments
};

// The run of digits and commas at the start of a comment.
struct LeadingNumber {
  size_t length = 0;   // characters of the run (digits and commas)
  int digits = 0;      // digits in it
  uint64_t value = 0;  // the first ten digits as a number
};
LeadingNumber ReadLeadingNumber(std::string_view comment);

// What the quantity rule makes of a comment.
enum class QuantityReading {
  kNoNumber,  // empty or not starting with a digit: 1
  kTooLong,   // more than 5 digits: 1
  kInvalid,   // 0 or above 65,535: 1
  kQuantity,  // the number is the quantity
};
struct CommentQuantity {
  QuantityReading reading = QuantityReading::kNoNumber;
  uint16_t quantity = 1;
  size_t run_length = 0;  // the leading characters the number took
};
CommentQuantity ReadCommentQuantity(std::string_view comment);

// The comment without the leading number, only when that number became the
// quantity: exactly the run of digits and commas is taken away
// ("1,250 over the lake" -> " over the lake"); any other comment is kept.
std::string StripLeadingNumber(const std::string& comment);

// One old sighting record (76 bytes) to the current record. The numbers
// that cannot be quantities were listed once, before the conversion, in
// the distribution window: the conversion says nothing of them again.
SightingRecType ConvertSightingRecord(const uint8_t* old_record, const QuantityOptions& options);

// Whole-file conversions. Each takes the old file's bytes and gives the new
// file's bytes; false, with `error` naming `file_name`, when the input is
// not a whole number of old records.
bool ConvertPlacesBytes(std::string_view old_bytes, std::string& out, std::string& error,
                        const std::string& file_name = "PLACES.QLO");
bool ConvertTripsBytes(std::string_view old_bytes, std::string& out, std::string& error,
                       const std::string& file_name = "TRIPS.QLO");
// A fresh checklist-slot file: 15 records of 4 zero bytes.
std::string EmptyChecklistFileBytes();

}  // namespace lifton
}  // namespace quillo
