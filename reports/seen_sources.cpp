#include "reports/seen_sources.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/files/sighting_file.h"
#include "core/text/bytes.h"
#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "engine/isam.h"

namespace quillo {

namespace {
// The fields of the packed record (core/files/sighting_record.h) read before
// the record is unpacked.
constexpr size_t kLinkAt = 0, kSpeciesAt = 4, kDateAt = 10, kPlaceAt = 14, kCommentAt = 28;
// Records read from the data file at a time: about 56 KB.
constexpr int32_t kBlockRecords = 512;
// Records looked at to judge a place list's share of the file.
constexpr int32_t kPlaceSamples = 256;
// Up to this share of the records the place index is quicker: each of its
// entries costs a key step and a read out of order, about as much as passing
// twenty records in file order (measured: 2% of the file twice as quick by
// the index, 8% quicker in file order).
constexpr double kPlaceIndexShare = 1.0 / 20;

std::string ReadError() {
  return "Unexpected no record - Reports - MasterReport";
}

// The capital letters of the 256 bytes, as UpperCp1252 gives them.
const std::array<uint8_t, 256>& UpperTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = UpperCp1252(static_cast<unsigned char>(b));
    return t;
  }();
  return table;
}

uint16_t Slot(int16_t number) {
  return static_cast<uint16_t>(number);
}
}  // namespace

bool SeenRecordMatches(const SightingRecType& record, const SeenWalkSetup& setup) {
  return ReportDateMatches(record.date, setup.criteria, setup.date_from, setup.date_to) &&
         RecordMeetsCriteria(record, setup.criteria, setup.kind, setup.places);
}

bool SeenPlaceListApplies(const SeenWalkSetup& setup) {
  const ReportCritType& c = setup.criteria;
  // The summaries apply their place elsewhere: every record passes here.
  return c.place_set && !c.nation_set && !c.region_set && setup.kind != kStateSummaryKind &&
         setup.kind != kCountySummaryKind;
}

GatheredSeenSpecies::GatheredSeenSpecies(SightingFile& sightings, const SeenWalkSetup& setup)
    : sightings_(sightings), setup_(setup), taken_(65536, 0) {
  if (setup.criteria.key_word_set) upper_word_ = UpperCp1252(setup.criteria.key_word);
  check_places_ = SeenPlaceListApplies(setup);
  if (check_places_) {
    places_.assign(65536, 0);
    for (int16_t place : setup.places) places_[Slot(place)] = 1;
  }
}

// The date, the place and the key word straight from the bytes, so that most
// records are passed without unpacking them. Never refuses a record the
// criteria take: the key word is looked for as RecordMeetsCriteria does, in
// the comment between two blanks, both in capitals.
bool GatheredSeenSpecies::Cheaply(const uint8_t* bytes) const {
  if (check_places_ && !places_[Slot(GetI16(bytes + kPlaceAt))]) return false;
  if (!ReportDateMatches(GetI32(bytes + kDateAt), setup_.criteria, setup_.date_from,
                         setup_.date_to))
    return false;
  if (upper_word_.empty()) return true;
  const std::array<uint8_t, 256>& upper = UpperTable();
  const size_t length = std::min<size_t>(bytes[kCommentAt], kCommentMax);
  char text[kCommentMax + 2];
  text[0] = ' ';
  for (size_t i = 0; i < length; ++i)
    text[i + 1] = static_cast<char>(upper[bytes[kCommentAt + 1 + i]]);
  text[length + 1] = ' ';
  return std::string_view(text, length + 2).find(upper_word_) != std::string_view::npos;
}

void GatheredSeenSpecies::Consider(const uint8_t* bytes) {
  // A record on the free chain carries the link to the next deleted one.
  if (GetI32(bytes + kLinkAt) != 0) return;
  const int16_t species = GetI16(bytes + kSpeciesAt);
  if (taken_[Slot(species)] || !Cheaply(bytes)) return;
  SightingRecType record = UnpackSighting(bytes);
  if (!SeenRecordMatches(record, setup_)) return;
  taken_[Slot(species)] = 1;
  order_.emplace_back(species, static_cast<uint32_t>(found_.size()));
  found_.push_back(std::move(record));
}

bool GatheredSeenSpecies::Next(int skip_species, SightingRecType& record, std::string& error) {
  if (!gathered_) {
    gathered_ = true;
    if (!Gather(error)) {
      found_.clear();
      order_.clear();
      return false;
    }
    std::sort(order_.begin(), order_.end());
    at_ = 0;
  }
  while (at_ < order_.size() && skip_species != 0 && order_[at_].first == skip_species) ++at_;
  if (at_ >= order_.size()) return false;
  record = found_[order_[at_++].second];
  return true;
}

std::string SeenIndexFault(const SightingFile& sightings, int key_nr) {
  return SightingIndexWalkFault(sightings, key_nr, -1, engine::IsamError) +
         "\n\rThe report would be incomplete and is not printed. " + kRebuildIndexesAdvice;
}

bool SightingFilePlaceSpecies::Serves(const SeenWalkSetup& setup) {
  if (!SeenPlaceListApplies(setup)) return false;
  // A place whose key is longer than the index's could not be found there.
  return std::all_of(setup.places.begin(), setup.places.end(), [](int16_t place) {
    return RightAligned(place, kPlaceKeyLength).size() == kPlaceKeyLength;
  });
}

bool SightingFilePlaceSpecies::Gather(std::string& error) {
  engine::IsamFile file = sightings_.SightFile();
  std::vector<int16_t> places = setup_.places;
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  // The record numbers first, then the records in file order: one pass
  // forward through the data file instead of a jump for every key.
  std::vector<int32_t> refs;
  for (int16_t place : places) {
    const std::string wanted = RightAligned(place, kPlaceKeyLength);
    int32_t ref = 0;
    engine::FindKey(file, kPlaceKey, ref, wanted);
    if (!engine::IsamOK) {
      if (engine::IsamError == engine::kErrKeyNotFound) continue;
      error = SeenIndexFault(sightings_, kPlaceKey);
      return false;
    }
    std::string key = wanted;
    while (key == wanted) {
      refs.push_back(ref);
      engine::NextKey(file, kPlaceKey, ref, key);
      if (!engine::IsamOK) {
        if (engine::IsamError == engine::kErrNoNextKey) break;
        error = SeenIndexFault(sightings_, kPlaceKey);
        return false;
      }
    }
  }
  std::sort(refs.begin(), refs.end());
  std::array<uint8_t, kSightingRecSize> bytes{};
  for (int32_t ref : refs) {
    engine::GetRec(file, ref, bytes);
    if (!engine::IsamOK) {
      error = ReadError();
      return false;
    }
    Consider(bytes.data());
  }
  return true;
}

bool SightingFileRecordOrderSpecies::Gather(std::string& error) {
  engine::IsamFile file = sightings_.SightFile();
  const int32_t last = engine::FileLen(file) - 1;
  std::vector<uint8_t> block(kSightingRecSize * kBlockRecords);
  for (int32_t ref = 1; ref <= last;) {
    const int32_t count = engine::GetRecs(file, ref, block);
    if (!engine::IsamOK || count <= 0) {
      error = ReadError();
      return false;
    }
    for (int32_t i = 0; i < count; ++i) Consider(block.data() + i * kSightingRecSize);
    ref += count;
  }
  return true;
}

double SampledPlaceShare(SightingFile& sightings, const SeenWalkSetup& setup) {
  engine::IsamFile file = sightings.SightFile();
  const int64_t last = engine::FileLen(file) - 1;
  if (last <= 0) return 0;
  std::vector<uint8_t> listed(65536, 0);
  for (int16_t place : setup.places) listed[Slot(place)] = 1;
  const int64_t samples = std::min<int64_t>(last, kPlaceSamples);
  int live = 0, at_places = 0;
  std::array<uint8_t, kSightingRecSize> bytes{};
  for (int64_t i = 0; i < samples; ++i) {
    engine::GetRec(file, static_cast<int32_t>(1 + i * last / samples), bytes);
    if (!engine::IsamOK || GetI32(bytes.data() + kLinkAt) != 0) continue;
    ++live;
    if (listed[Slot(GetI16(bytes.data() + kPlaceAt))]) ++at_places;
  }
  return live ? static_cast<double>(at_places) / live : 0;
}

std::unique_ptr<SpeciesOrderedSightings> RecordCriteriaSeenSource(SightingFile& sightings,
                                                                  const SeenWalkSetup& setup) {
  const ReportCritType& c = setup.criteria;
  if (SightingFilePlaceSpecies::Serves(setup) &&
      SampledPlaceShare(sightings, setup) <= kPlaceIndexShare)
    return std::make_unique<SightingFilePlaceSpecies>(sightings, setup);
  if (c.place_set || c.key_word_set || c.attributes_set || (c.date_set && c.seasonal))
    return std::make_unique<SightingFileRecordOrderSpecies>(sightings, setup);
  return nullptr;
}

}  // namespace quillo
