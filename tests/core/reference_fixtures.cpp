/*
 * Helpers the core tests share: raw byte reads and writes, a way to make saving a file fail, and
 * builders for place slots and master records. SetPlace and ClearPlaces write straight into
 * AppState::Places and check neither level nor order.
 */
#include "tests/core/reference_fixtures.h"

#include <fstream>
#include <sstream>

#include "core/files/place_types.h"

namespace quillo::test {

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  // A file that cannot be opened gives no bytes, so a missing file reads as an empty string.
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void BlockWriting(const std::filesystem::path& file) {
  std::filesystem::path temp = file;
  temp += ".new~";
  std::filesystem::create_directories(temp / "blocker");
}

void SetPlace(AppState& state, int slot, int number, const std::string& name, int parent) {
  PlaceRecType& place = state.Places[slot];
  place.place_number = static_cast<int16_t>(number);
  place.name = name;
  place.parent = static_cast<int16_t>(parent);
}

void ClearPlaces(AppState& state) {
  for (int slot = 1; slot <= kPlaceSlots; ++slot) state.Places[slot] = EmptyPlace();
}

MasterRecType Species(int number, const std::string& name, bool north_american) {
  MasterRecType record;
  record.species_number = static_cast<int16_t>(number);
  record.english_name = name;
  record.genus = "Genus";
  record.epithet = "epithet";
  record.aba_species = north_american ? 1 : 0;
  return record;
}

MasterRecType Family(const std::string& english, const std::string& order,
                     const std::string& family) {
  MasterRecType record;
  record.english_name = english;
  // Family rows keep the order name in genus and the family name in epithet.
  record.genus = order;
  record.epithet = family;
  return record;
}

std::string MasterBytes(const std::vector<MasterRecType>& records) {
  std::string bytes(records.size() * kMasterRecSize, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    PackMasterRec(records[i], reinterpret_cast<uint8_t*>(bytes.data()) + i * kMasterRecSize);
  return bytes;
}

}  // namespace quillo::test
