/*
 * Builds the benchmark rows from a seeded generator so every call with one seed yields identical
 * data. One shared species table turns uniform draws into a 1/rank skew over shuffled species
 * numbers. MakeSightings draws each row's fields in a fixed order, packs the record and keeps its
 * key fields beside the bytes. SightingKey rebuilds keys from those fields.
 */
#include "bench/engine/sighting_data.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quillo::bench {
namespace {

// A small generator of our own (splitmix64), so the rows do not depend on how
// a standard library implements its distributions.
class Random {
 public:
  // The state starts at the seed, so equal seeds give equal sequences.
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A value in 0..n-1; n must be positive.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  // The top 53 bits times 2^-53 give a double in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t state_;
};

// Zipf-like frequency over species ranks (weight 1 / rank), with the ranks
// handed out to species numbers in a fixed shuffled order so that common
// species are spread over the whole number range, as in a real checklist.
class SpeciesDraw {
 public:
  // Running sums of 1/(rank+1), then scaled so the last is 1; with three ranks the sums 1, 1.5,
  // 1.833 become 0.545, 0.818, 1.0.
  SpeciesDraw() : cumulative_(kSpeciesCount), number_of_rank_(kSpeciesCount) {
    double sum = 0;
    for (int rank = 0; rank < kSpeciesCount; ++rank) {
      sum += 1.0 / (rank + 1);
      cumulative_[rank] = sum;
    }
    for (double& c : cumulative_) c /= sum;
    // Numbers 1..kSpeciesCount, shuffled from the back with a generator of its own, so the
    // rank-to-number order never depends on a row seed.
    std::iota(number_of_rank_.begin(), number_of_rank_.end(), int16_t{1});
    Random shuffle(kDataSeed ^ 0x5EC1E5ull);
    for (int i = kSpeciesCount - 1; i > 0; --i) {
      std::swap(number_of_rank_[i], number_of_rank_[shuffle.Below(i + 1)]);
    }
  }
  // The first rank whose running sum reaches the draw: with the three-rank example, 0.7 picks rank
  // 1; min keeps rounding from stepping past the end.
  int16_t Draw(Random& random) const {
    auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), random.Unit());
    auto rank = std::min<size_t>(it - cumulative_.begin(), kSpeciesCount - 1);
    return number_of_rank_[rank];
  }

 private:
  std::vector<double> cumulative_;
  std::vector<int16_t> number_of_rank_;
};

// Built once on first use and shared by rows and queries.
const SpeciesDraw& Species() {
  static const SpeciesDraw draw;
  return draw;
}

// February gets 29 in leap years, so 2000 is leap and 1900 is not.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string CommentFor(Random& random) {
  static const char* const kWords[] = {"flock",   "singing", "juvenile", "pair", "heard",
                                       "flyover", "nest",    "feeding",  "male", "female"};
  std::string text;
  int words = random.Below(6);
  for (int i = 0; i < words; ++i) {
    if (!text.empty()) text += ' ';
    text += kWords[random.Below(10)];
  }
  return text;
}

}  // namespace

// DateCode(1987, 6, 5) = 57 * 10000 + 600 + 5 = 570605; the codes sort in calendar order.
int32_t DateCode(int year, int month, int day) {
  return (year - kFirstYear) * 10000 + month * 100 + day;
}

// Each row draws its fields in one fixed order from one generator, so row i depends only on the
// seed and the rows before it; any change to that order changes every later row.
std::vector<SightingRow> MakeSightings(int count, uint64_t seed) {
  Random random(seed);
  std::vector<SightingRow> rows(static_cast<size_t>(count));
  for (SightingRow& row : rows) {
    SightingRecType record;
    record.species = Species().Draw(random);
    record.place = static_cast<int16_t>(1 + random.Below(kPlaceCount));
    int year = kFirstYear + random.Below(kLastYear - kFirstYear + 1);
    int month = 1 + random.Below(12);
    int day = 1 + random.Below(DaysIn(year, month));
    record.date = DateCode(year, month, day);
    record.nation = "US";
    // Exactly one bit set, in bits 0 to 18.
    record.regions = 1u << random.Below(19);
    record.comment = CommentFor(random);
    record.quantity = static_cast<uint16_t>(1 + random.Below(20));
    // Key fields are kept unpacked so keys and table columns need no unpacking.
    row.species = record.species;
    row.place = record.place;
    row.date = record.date;
    PackSighting(record, row.bytes.data());
  }
  return rows;
}

std::vector<int16_t> MakeSpeciesQueries(int count, uint64_t seed) {
  Random random(seed);
  std::vector<int16_t> queries(static_cast<size_t>(count));
  for (int16_t& species : queries) species = Species().Draw(random);
  return queries;
}

// Only the three key fields are set; the rest of the record keeps its defaults.
std::string SightingKey(const SightingRow& row, int key_number) {
  SightingRecType record;
  record.species = row.species;
  record.place = row.place;
  record.date = row.date;
  std::string key;
  BuildSightingKey(record, key_number, key);
  return key;
}

}  // namespace quillo::bench
