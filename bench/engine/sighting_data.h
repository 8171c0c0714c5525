#pragma once
// The benchmark's data: a deterministic set of sighting records shaped like a
// long-kept life list. About 10,000 species with a skewed frequency (a few
// common birds make up most sightings), 2,350 places, dates from 1930 to 2029.
// The same seed always gives the same rows, so every run and both stores see
// identical data.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files/sighting_record.h"

namespace quillo::bench {

constexpr int kSpeciesCount = 10000;
constexpr int kPlaceCount = 2350;
constexpr int kFirstYear = 1930;
constexpr int kLastYear = 2029;
constexpr uint64_t kDataSeed = 20261212;

struct SightingRow {
  int16_t species = 0;
  int16_t place = 0;
  int32_t date = 0;                               // (year - 1930) * 10000 + month * 100 + day
  std::array<uint8_t, kSightingRecSize> bytes{};  // the packed record, link 0
};

// Rows 0 .. count-1; row i is the same whatever the count.
std::vector<SightingRow> MakeSightings(int count, uint64_t seed = kDataSeed);

// Species numbers drawn with the same skew as the rows, for lookups that hit
// common species more often than rare ones, as a user's do.
std::vector<int16_t> MakeSpeciesQueries(int count, uint64_t seed);

// The key texts of the sighting file's three indexes (1 species, 2 place,
// 3 date), built exactly as the program builds them.
std::string SightingKey(const SightingRow& row, int key_number);

int32_t DateCode(int year, int month, int day);

}  // namespace quillo::bench
