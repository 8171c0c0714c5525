/*
 * Builds old-format data set files in memory so tests can write exact bytes to disk. It covers
 * sighting records with their header, 27-byte place records laid into 2350 version 5 slots, and a
 * whole small version 5 folder. Strings go through PutShortString as a length byte followed by
 * their capacity, so each field's size fixes where the next field begins. FolderSnapshot reads a
 * folder back as a sorted map so whole folders can be compared.
 */
#pragma once
// Hand-made files of a version 4 or 5 data set, byte by byte.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/text/bytes.h"

namespace quillo::test {

// bytes must already reach offset + capacity + 1, because the string is written in place and never
// grown.
inline void PutOldString(std::string& bytes, size_t offset, size_t capacity,
                         const std::string& text) {
  PutShortString(reinterpret_cast<uint8_t*>(bytes.data()) + offset, capacity, text);
}

// The defaults give a usable record, so a test sets only the fields it checks.
struct OldSighting {
  int16_t species = 1;
  int32_t note = 0;
  int32_t date = 750101;
  int16_t place = 1;
  std::string nation = "US";
  uint8_t dir = 2;
  uint32_t regions = 0x030201;  // three low bytes
  uint32_t carried = 0x0A0B0C0D;
  std::string comment;
  int32_t link = 0;
};

// 76-byte layout: link 0, species 4, note 6, date 10, place 14, nation 16 (length byte plus 2),
// dir 19, regions 20 to 22, carried 23, and comment 27 (length byte plus 48) to the end.
inline std::string OldSightingBytes(const OldSighting& s) {
  std::string bytes(76, '\0');
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  PutI32(p, s.link);
  PutI16(p + 4, s.species);
  PutI32(p + 6, s.note);
  PutI32(p + 10, s.date);
  PutI16(p + 14, s.place);
  PutShortString(p + 16, 2, s.nation);
  p[19] = s.dir;
  // Regions are stored as three bytes, low byte first, so any high byte is dropped.
  p[20] = s.regions & 0xFF;
  p[21] = (s.regions >> 8) & 0xFF;
  p[22] = (s.regions >> 16) & 0xFF;
  PutU32(p + 23, s.carried);
  PutShortString(p + 27, 48, s.comment);
  return bytes;
}

// Header record (first free, deleted count, last, 76) and the records.
inline std::string OldSightingFileBytes(const std::vector<OldSighting>& records,
                                        int32_t first_free = -1, int32_t deleted = 0) {
  // The header is one record long, so record n, counting from 1, starts at n * 76.
  std::string bytes(76, '\0');
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  // The default of -1 is the same chain end mark that the chain tests use.
  PutI32(p, first_free);
  PutI32(p + 4, deleted);
  PutI32(p + 8, static_cast<int32_t>(records.size()));
  PutI32(p + 12, 76);
  p[16] = 3;
  for (const OldSighting& s : records) bytes += OldSightingBytes(s);
  return bytes;
}

struct OldPlace {
  int16_t number = 0;
  int32_t value = 0;
  std::string name;
  int16_t parent = 0;
};

// 27 bytes: number 0, value 2, name 6 (length byte plus 18), parent 25.
inline std::string OldPlaceBytes(const OldPlace& place) {
  std::string bytes(27, '\0');
  auto* p = reinterpret_cast<uint8_t*>(bytes.data());
  PutI16(p, place.number);
  PutI32(p + 2, place.value);
  PutShortString(p + 6, 18, place.name);
  PutI16(p + 25, place.parent);
  return bytes;
}

// 2350 slots; `places` fill the slots given with them.
inline std::string Version5PlacesBytes(const std::vector<std::pair<int, OldPlace>>& places) {
  std::string bytes(2350 * 27, '\0');
  // Slots count from 1. Slots not named stay all zero, which the places reader returns as number
  // 0.
  for (const auto& [slot, place] : places) bytes.replace((slot - 1) * 27, 27, OldPlaceBytes(place));
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  // Binary mode keeps \r\n bytes exactly as given. Truncation means a shorter rewrite of the same
  // path leaves no old tail behind, which the refusal test needs when it reuses one file name.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under a folder with its bytes, by its path inside the folder.
inline std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  // The map sorts by relative path, so two snapshots compare equal whatever order the directory
  // walk takes. Folders map to a marker, so empty ones still appear.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    files[name] = entry.is_directory() ? std::string("<folder>") : ReadBytes(entry.path());
  }
  return files;
}

// A small version 5 data set: master, places (a site under a state under a
// nation), sightings with number comments, trips, stored reports and listings.
inline void WriteVersion5Set(const std::filesystem::path& folder, int sightings = 6) {
  std::filesystem::create_directories(folder);
  WriteBytes(folder / "MASTER.QLO", std::string(300, 'M'));
  // Home Pond 1 has parent Ohio 1351, then United States 1801, then North America 2251. Each sits
  // at its level's first slot, with its number equal to its slot.
  WriteBytes(folder / "PLACES.QLO", Version5PlacesBytes({{1, {1, 0, "Home Pond", 1351}},
                                                         {1351, {1351, 0, "Ohio", 1801}},
                                                         {1801, {1801, 0, "United States", 2251}},
                                                         {2251, {2251, 0, "North America", 0}}}));
  std::vector<OldSighting> records;
  // The comments repeat every six records and cover a plain quantity, a quantity with a comma, an
  // invalid zero, no number, an empty comment and a bare number.
  const char* comments[] = {"12 Mallards", "1,250 over the lake", "0 seen", "Pair", "", "7"};
  for (int i = 0; i < sightings; ++i) {
    OldSighting s;
    s.species = static_cast<int16_t>(10 + i);
    s.date = 750101 + i;
    s.comment = comments[i % 6];
    records.push_back(s);
  }
  WriteBytes(folder / "SIGHTING.DAT", OldSightingFileBytes(records));
  // One 195-byte trip record: place at 0, name at 2, description at 146.
  std::string trip(195, '\0');
  PutI16(reinterpret_cast<uint8_t*>(trip.data()), 1);
  PutOldString(trip, 2, 18, "Home Pond");
  PutOldString(trip, 146, 48, "Spring count");
  WriteBytes(folder / "TRIPS.QLO", trip);
  std::string report(287, '\0');
  PutOldString(report, 0, 36, "My report");
  WriteBytes(folder / "REPORTS.STO", report);
  std::string listing(314, '\0');
  PutOldString(listing, 0, 36, "My listing");
  WriteBytes(folder / "LISTINGS.STO", listing);
  // Plain text that follows none of the record layouts above; its \r\n is written as given.
  WriteBytes(folder / "NOTES.TXT", "kept as it is\r\n");
}

}  // namespace quillo::test
