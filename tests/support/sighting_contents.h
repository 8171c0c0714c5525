#pragma once
// What a closed sighting file holds, read the way the program reads it: the
// note number of every record each index leads to, for tests that give each
// sighting its own note number.
#include <array>
#include <map>
#include <string>

#include "core/files/sighting_file.h"

namespace quillo::test {

struct SightingContents {
  bool opened = false;
  std::string fault;  // why the walk stopped early; empty when it went through
  // For each index (1 to 3): how many entries lead to each note number.
  std::array<std::map<int32_t, int>, 4> by_index;
};

inline SightingContents ReadSightingContents(SightingFile& sightings) {
  SightingContents contents;
  if (!sightings.OpenSF()) {
    contents.fault = "open refused: " + std::to_string(engine::IsamError);
    return contents;
  }
  contents.opened = true;
  for (int key_nr = 1; key_nr <= 3 && contents.fault.empty(); ++key_nr) {
    engine::ClearKey(sightings.SightFile(), key_nr);
    int32_t ref = 0;
    engine::IsamKeyStr key;
    for (;;) {
      engine::NextKey(sightings.SightFile(), key_nr, ref, key);
      if (!engine::IsamOK) {
        if (engine::IsamError != engine::kErrNoNextKey) {
          contents.fault = "walk of index " + std::to_string(key_nr) +
                           " stopped: " + std::to_string(engine::IsamError);
        }
        break;
      }
      std::array<uint8_t, kSightingRecSize> bytes{};
      engine::GetRec(sightings.SightFile(), ref, bytes);
      if (!engine::IsamOK) {
        contents.fault = "record " + std::to_string(ref) + " unreadable";
        break;
      }
      SightingRecType record = UnpackSighting(bytes.data());
      std::string built;
      BuildSightingKey(record, key_nr, built);
      if (built != key) {
        contents.fault = "record " + std::to_string(ref) + " under a key not its own";
        break;
      }
      contents.by_index[static_cast<size_t>(key_nr)][record.note_number] += 1;
    }
  }
  sightings.CloseSF();
  return contents;
}

}  // namespace quillo::test
