#include "core/files/sighting_check.h"

#include <array>
#include <vector>

#include "core/io/file_names.h"
#include "core/text/bytes.h"
#include "core/text/text_helpers.h"

namespace quillo {

using engine::IsamError;
using engine::IsamOK;

namespace {

// The fields the keys are made from, kept for every record slot.
struct KeyFields {
  int16_t species = 0;
  int16_t place = 0;
  int32_t date = 0;
  bool live = false;
};

const char* IndexName(int key_nr) {
  switch (key_nr) {
    case kSpeciesKey:
      return "species";
    case kPlaceKey:
      return "place";
    default:
      return "date";
  }
}

// The key the index holds for the record: what the rebuild stores, an empty
// key when the text is longer than the index allows.
std::string ExpectedKey(const KeyFields& fields, int key_nr) {
  SightingRecType record;
  record.species = fields.species;
  record.place = fields.place;
  record.date = fields.date;
  std::string key;
  BuildSightingKey(record, key_nr, key);
  const int length = key_nr == kSpeciesKey ? kSpeciesKeyLength
                     : key_nr == kPlaceKey ? kPlaceKeyLength
                                           : kDateKeyLength;
  if (static_cast<int>(key.size()) > length) key.clear();
  return key;
}

}  // namespace

SightingCheckResult CheckSightingFileWhole(SightingFile& sightings) {
  SightingCheckResult result;
  const std::string data = sightings.SightFileName() + file_names::kDataExtension;
  const std::string index = sightings.SightFileName() + file_names::kIndexExtension;
  const engine::IsamFile f = sightings.SightFile();
  const int32_t slots = engine::FileLen(f) - 1;
  if (!IsamOK || slots < 0) {
    result.fault = data + " cannot be read (error " + std::to_string(IsamError) + ").";
    return result;
  }
  std::vector<KeyFields> fields(static_cast<size_t>(slots) + 1);
  std::array<uint8_t, kSightingRecSize> bytes{};
  int64_t live = 0;
  for (int32_t ref = 1; ref <= slots; ++ref) {
    engine::GetRec(f, ref, bytes);
    if (!IsamOK) {
      result.fault = "Record " + std::to_string(ref) + " of " + data + " cannot be read (error " +
                     std::to_string(IsamError) + ").";
      return result;
    }
    if (GetI32(bytes.data()) != 0) continue;  // on the free chain
    KeyFields& at = fields[static_cast<size_t>(ref)];
    at.species = GetI16(bytes.data() + 4);
    at.date = GetI32(bytes.data() + 10);
    at.place = GetI16(bytes.data() + 14);
    at.live = true;
    ++live;
  }
  result.records = live;
  if (engine::UsedRecs(f) != live) {
    result.fault = "The header of " + data + " counts " + std::to_string(engine::UsedRecs(f)) +
                   " sightings, but the file holds " + std::to_string(live) + ".";
    result.header_wrong = true;
    return result;
  }
  std::vector<uint8_t> seen(static_cast<size_t>(slots) + 1);
  for (int key_nr : {kSpeciesKey, kPlaceKey, kDateKey}) {
    const std::string what = std::string("The ") + IndexName(key_nr) + " index of " + index;
    std::fill(seen.begin(), seen.end(), 0);
    engine::ClearKey(f, key_nr);
    int32_t ref = 0;
    engine::IsamKeyStr key;
    std::string previous_key;
    int32_t previous_ref = 0;
    int64_t entries = 0;
    for (;;) {
      engine::NextKey(f, key_nr, ref, key);
      if (!IsamOK) {
        if (IsamError == engine::kErrNoNextKey) break;
        result.fault = what + " cannot be walked past entry " + std::to_string(entries) +
                       " (error " + std::to_string(IsamError) + ").";
        return result;
      }
      ++entries;
      if (ref < 1 || ref > slots || !fields[static_cast<size_t>(ref)].live) {
        result.fault = what + " holds an entry for record " + std::to_string(ref) +
                       ", which is not a sighting of " + data + ".";
        return result;
      }
      if (seen[static_cast<size_t>(ref)]) {
        result.fault = what + " holds record " + std::to_string(ref) + " twice.";
        return result;
      }
      seen[static_cast<size_t>(ref)] = 1;
      if (key != ExpectedKey(fields[static_cast<size_t>(ref)], key_nr)) {
        result.fault = what + " holds record " + std::to_string(ref) + " under the key \"" + key +
                       "\", which is not its key.";
        return result;
      }
      if (entries > 1 && (key < previous_key || (key == previous_key && ref <= previous_ref))) {
        result.fault = what + " holds its entries out of order at record " + std::to_string(ref) +
                       ".";
        return result;
      }
      previous_key = key;
      previous_ref = ref;
    }
    if (entries != live) {
      result.fault = what + " holds " + std::to_string(entries) + " entries for " +
                     std::to_string(live) + " sightings.";
      return result;
    }
  }
  result.sound = true;
  return result;
}

}  // namespace quillo
