#include "core/files/sighting_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "core/io/file_names.h"
#include "core/text/bytes.h"
#include "core/text/text_helpers.h"

namespace quillo {

using engine::IsamError;
using engine::IsamOK;

namespace {

// The fields the keys are made from, one column each for every record slot,
// and which slots hold live records: an index walk visits the slots in key
// order, so each walk touches only the one column it needs (a few MB at a
// million sightings) and the bits.
struct KeyColumns {
  std::vector<int16_t> species;
  std::vector<int16_t> place;
  std::vector<int32_t> date;
  std::vector<uint64_t> live;

  explicit KeyColumns(size_t slots)
      : species(slots), place(slots), date(slots), live(slots / 64 + 1) {}
  bool Live(size_t ref) const { return (live[ref / 64] >> (ref % 64) & 1) != 0; }
  long Value(int key_nr, size_t ref) const {
    return key_nr == kSpeciesKey ? species[ref] : key_nr == kPlaceKey ? place[ref] : date[ref];
  }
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

int KeyLength(int key_nr) {
  return key_nr == kSpeciesKey ? kSpeciesKeyLength
         : key_nr == kPlaceKey ? kPlaceKeyLength
                               : kDateKeyLength;
}

// The key the index holds for the record, as BuildSightingKey makes it (the
// number right-aligned in the key's width), written into `out`; an empty key
// when the text is longer than the index allows, as the rebuild stores it.
// Made by hand: the check makes one per entry of every index.
size_t ExpectedKey(long value, int key_nr, char* out) {
  const int width = KeyLength(key_nr);
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<size_t>(end - digits);
  if (length > static_cast<size_t>(width)) return 0;
  const size_t pad = static_cast<size_t>(width) - length;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, digits, length);
  return static_cast<size_t>(width);
}

// Reads the data file's records in large blocks, front to back.
class RecordReader {
 public:
  explicit RecordReader(const std::string& file) : in_(file, std::ios::binary) {
    buffer_.resize(kSightingRecSize * kBlockRecords);
    in_.seekg(static_cast<std::streamoff>(kSightingRecSize));  // past the header record
  }
  // The next record, or null at the end of the file or on a read failure.
  const uint8_t* Next() {
    if (at_ == held_) {
      in_.read(reinterpret_cast<char*>(buffer_.data()),
               static_cast<std::streamsize>(buffer_.size()));
      held_ = static_cast<size_t>(in_.gcount()) / kSightingRecSize;
      at_ = 0;
      if (held_ == 0) return nullptr;
    }
    return buffer_.data() + kSightingRecSize * at_++;
  }

 private:
  static constexpr size_t kBlockRecords = 8192;
  std::ifstream in_;
  std::vector<uint8_t> buffer_;
  size_t held_ = 0;
  size_t at_ = 0;
};

}  // namespace

SightingCheckResult CheckSightingFileWhole(
    SightingFile& sightings, const std::function<void(int64_t done, int64_t total)>& progress) {
  SightingCheckResult result;
  const std::string data = sightings.SightFileName() + file_names::kDataExtension;
  const std::string index = sightings.SightFileName() + file_names::kIndexExtension;
  const engine::IsamFile f = sightings.SightFile();
  const int32_t slots = engine::FileLen(f) - 1;
  if (!IsamOK || slots < 0) {
    result.fault = data + " cannot be read (error " + std::to_string(IsamError) + ").";
    return result;
  }
  KeyColumns columns(static_cast<size_t>(slots) + 1);
  int64_t live = 0;
  // Told about 256 times: often enough for a meter, rarely enough to cost
  // nothing beside the reads.
  const int64_t total = static_cast<int64_t>(slots) + 3 * std::max<int64_t>(engine::UsedRecs(f), 0);
  const int64_t between_tellings = std::max<int64_t>(total / 256, 1);
  int64_t done = 0;
  auto step = [&] {
    if (progress && ++done % between_tellings == 0) progress(done, total);
  };
  if (progress) progress(0, total);
  // Straight from the file in large blocks: the engine holds nothing of it
  // that the file does not, just after the open.
  RecordReader reader(data);
  for (int32_t ref = 1; ref <= slots; ++ref) {
    step();
    const uint8_t* bytes = reader.Next();
    if (bytes == nullptr) {
      result.fault = "Record " + std::to_string(ref) + " of " + data + " cannot be read.";
      return result;
    }
    if (GetI32(bytes) != 0) continue;  // on the free chain
    const auto at = static_cast<size_t>(ref);
    columns.species[at] = GetI16(bytes + 4);
    columns.date[at] = GetI32(bytes + 10);
    columns.place[at] = GetI16(bytes + 14);
    columns.live[at / 64] |= uint64_t{1} << (at % 64);
    ++live;
  }
  result.records = live;
  if (engine::UsedRecs(f) != live) {
    result.fault = "The header of " + data + " counts " + std::to_string(engine::UsedRecs(f)) +
                   " sightings, but the file holds " + std::to_string(live) + ".";
    result.header_wrong = true;
    return result;
  }
  std::vector<uint64_t> seen(static_cast<size_t>(slots) / 64 + 1);
  for (int key_nr : {kSpeciesKey, kPlaceKey, kDateKey}) {
    const std::string what = std::string("The ") + IndexName(key_nr) + " index of " + index;
    std::fill(seen.begin(), seen.end(), 0);
    engine::ClearKey(f, key_nr);
    int32_t ref = 0;
    engine::IsamKeyStr key;
    char previous_key[engine::kMaxKeyLen + 1];
    size_t previous_length = 0;
    int32_t previous_ref = 0;
    int64_t entries = 0;
    char expected[engine::kMaxKeyLen + 1];
    for (;;) {
      engine::NextKey(f, key_nr, ref, key);
      if (!IsamOK) {
        if (IsamError == engine::kErrNoNextKey) break;
        result.fault = what + " cannot be walked past entry " + std::to_string(entries) +
                       " (error " + std::to_string(IsamError) + ").";
        return result;
      }
      ++entries;
      step();
      const auto at = static_cast<size_t>(ref);
      if (ref < 1 || ref > slots || !columns.Live(at)) {
        result.fault = what + " holds an entry for record " + std::to_string(ref) +
                       ", which is not a sighting of " + data + ".";
        return result;
      }
      if (seen[at / 64] >> (at % 64) & 1) {
        result.fault = what + " holds record " + std::to_string(ref) + " twice.";
        return result;
      }
      seen[at / 64] |= uint64_t{1} << (at % 64);
      const size_t expected_length = ExpectedKey(columns.Value(key_nr, at), key_nr, expected);
      if (key.size() != expected_length ||
          std::memcmp(key.data(), expected, expected_length) != 0) {
        result.fault = what + " holds record " + std::to_string(ref) + " under the key \"" + key +
                       "\", which is not its key.";
        return result;
      }
      // Keys compare byte by byte, as unsigned characters; equal keys by
      // record number.
      if (entries > 1) {
        const int order =
            std::string_view(key).compare(std::string_view(previous_key, previous_length));
        if (order < 0 || (order == 0 && ref <= previous_ref)) {
          result.fault =
              what + " holds its entries out of order at record " + std::to_string(ref) + ".";
          return result;
        }
      }
      previous_length = std::min(key.size(), sizeof previous_key);
      std::memcpy(previous_key, key.data(), previous_length);
      previous_ref = ref;
    }
    if (entries != live) {
      result.fault = what + " holds " + WithThousands(entries) + " entries for " +
                     WithThousands(live) + " sightings.";
      return result;
    }
  }
  result.sound = true;
  if (progress) progress(total, total);
  return result;
}

}  // namespace quillo
