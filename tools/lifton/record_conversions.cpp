/*
 * Converts the old records to the current layouts. ReadLeadingNumber scans the start of a comment;
 * ReadCommentQuantity turns that scan into a quantity or a reason to keep 1. StripLeadingNumber
 * removes exactly the run that was counted, so a comment loses its number only when the number
 * became the quantity. Sighting records are rebuilt byte by byte into the current layout and
 * unpacked. Trips are widened field by field, and places are checked for size before being handed
 * to ConvertVersion5Places.
 */
#include "tools/lifton/record_conversions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/files/place_types.h"
#include "core/files/places_file.h"
#include "core/text/bytes.h"

namespace quillo::lifton {
namespace {

bool WholeRecords(std::string_view bytes, size_t record_size, const std::string& file_name,
                  std::string& error) {
  if (bytes.size() % record_size == 0) return true;
  error = file_name + " is not a whole number of " + std::to_string(record_size) +
          "-byte records (" + std::to_string(bytes.size()) + " bytes).";
  return false;
}

const uint8_t* Bytes(std::string_view text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

// Commas are counted in `length` but not in `digits`, and the run continues over trailing commas.
// For example, "1,250 over" gives length 5, 4 digits and the value 1250, and "12, the" gives
// length 3. Only the first ten digits build `value`, which keeps it far below the uint64_t limit.
LeadingNumber ReadLeadingNumber(std::string_view comment) {
  LeadingNumber number;
  if (comment.empty() || comment[0] < '0' || comment[0] > '9') return number;
  for (char c : comment) {
    if (c == ',') {
      ++number.length;
      continue;
    }
    if (c < '0' || c > '9') break;
    ++number.length;
    if (number.digits < 10) number.value = number.value * 10 + static_cast<uint64_t>(c - '0');
    ++number.digits;
  }
  return number;
}

CommentQuantity ReadCommentQuantity(std::string_view comment) {
  CommentQuantity result;
  const LeadingNumber number = ReadLeadingNumber(comment);
  if (number.digits == 0) return result;
  // The digit count is tested before the value, so "123456" reads as kTooLong rather than
  // kInvalid.
  if (number.digits > 5) {
    result.reading = QuantityReading::kTooLong;
    return result;
  }
  // A run of zeros such as "000" has the value 0 and is invalid.
  if (number.value == 0 || number.value > 65535) {
    result.reading = QuantityReading::kInvalid;
    return result;
  }
  result.reading = QuantityReading::kQuantity;
  result.quantity = static_cast<uint16_t>(number.value);
  result.run_length = number.length;
  return result;
}

std::string StripLeadingNumber(const std::string& comment) {
  const CommentQuantity quantity = ReadCommentQuantity(comment);
  // Comments whose number is too long or invalid keep that number in their text.
  if (quantity.reading != QuantityReading::kQuantity) return comment;
  return comment.substr(quantity.run_length);
}

// The old bytes are placed at the current offsets and then unpacked. Bytes 0 to 22 are copied
// unchanged, byte 23 is zeroed, and the old bytes 23 to 26 move to 24 to 27.
SightingRecType ConvertSightingRecord(const uint8_t* old_record, const QuantityOptions& options) {
  uint8_t bytes[kSightingRecSize] = {};
  std::memcpy(bytes, old_record, 23);
  bytes[23] = 0;  // the high byte of the region set
  std::memcpy(bytes + 24, old_record + 23, 4);
  std::string comment = GetShortString(old_record + 27, kOldCommentMax);
  uint16_t quantity = 1;
  if (options.convert) {
    // For a reading other than kQuantity, `quantity` keeps its default of 1.
    quantity = ReadCommentQuantity(comment).quantity;
    // Removal is applied only when conversion is chosen, whatever `remove` holds.
    if (options.remove) comment = StripLeadingNumber(comment);
  }
  PutBlankPaddedShortString(bytes + 28, kCommentMax, comment);
  PutU16(bytes + 109, quantity);
  SightingRecType record = UnpackSighting(bytes);
  record.link = 0;
  // The lifted file carries blanks after the comment, however it is written.
  record.comment_blank_padded = true;
  return record;
}

bool ConvertPlacesBytes(std::string_view old_bytes, std::string& out, std::string& error,
                        const std::string& file_name) {
  // Only the exact version 5 size is accepted; a version 4 file must first go through
  // LiftVersion4Places.
  if (old_bytes.size() != kOldPlacesFileSize) {
    error = file_name + " does not hold the 2350 places of a version 5 data set (" +
            std::to_string(old_bytes.size()) + " bytes).";
    return false;
  }
  out = ConvertVersion5Places(std::string(old_bytes));
  return true;
}

bool ConvertTripsBytes(std::string_view old_bytes, std::string& out, std::string& error,
                       const std::string& file_name) {
  if (!WholeRecords(old_bytes, kOldTripRecSize, file_name, error)) return false;
  const size_t count = old_bytes.size() / kOldTripRecSize;
  constexpr size_t kTripSize = 209;
  // Zero-filling the output leaves the reserved bytes 137 and 138 at 0.
  out.assign(count * kTripSize, '\0');
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* in = Bytes(old_bytes) + i * kOldTripRecSize;
    auto* rec = reinterpret_cast<uint8_t*>(out.data()) + i * kTripSize;
    std::memcpy(rec, in, 2);
    // The name grows from 18 to 30 characters and is padded with blanks.
    PutBlankPaddedShortString(rec + 2, 30, GetShortString(in + 2, 18));
    std::memcpy(rec + 33, in + 21, 4);
    std::memcpy(rec + 37, in + 25, 4);
    std::memcpy(rec + 41, in + 29, 48);
    std::memcpy(rec + 89, in + 77, 48);
    const int16_t note = GetI16(in + 125);
    // A field-note number of 0 or a negative one is written as 0.
    PutI16(rec + 139, note < 1 ? 0 : note);
    PutBlankPaddedShortString(rec + 141, 18, GetShortString(in + 127, 18));
    PutBlankPaddedShortString(rec + 160, 48, GetShortString(in + 146, 48));
  }
  return true;
}

// The result is 15 records of 4 zero bytes, 60 bytes in all.
std::string EmptyChecklistFileBytes() {
  return std::string(kChecklistSlotFileSize, '\0');
}

}  // namespace quillo::lifton
