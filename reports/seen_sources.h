#pragma once
// Sources of sightings for the species seen and not seen walk when the
// criteria look into the records. Each gathers one matching record for every
// species it meets and hands them out in species order, so WalkSeenSpecies
// marks exactly what the full walk of the species index would:
//  - a place and its sub-places holding a small share of the file: only the
//    records the place index lists for those places are read;
//  - a key word, attributes, a nation, a region, a season, or a place list
//    holding much of the file: every record is read, but in the data file's
//    order, in blocks, and a record of a species already met is passed on its
//    species number alone. The full walk in species order reads every record
//    of each species that has no match, out of order, and unpacks each.
// Records on the engine's free chain are never taken.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reports/checklist_report.h"

namespace quillo {

class SightingFile;

// What a walk of the seen report says when the sighting index `key_nr`
// stopped before its end with an error: which index of which file is
// damaged, and that nothing is printed.
std::string SeenIndexFault(const SightingFile& sightings, int key_nr);

// Whether `record` passes every criterion of `setup`, as WalkSeenSpecies
// asks it.
bool SeenRecordMatches(const SightingRecType& record, const SeenWalkSetup& setup);

// One matching record for each species, gathered at the first Next and then
// handed out in species order.
class GatheredSeenSpecies : public SpeciesOrderedSightings {
 public:
  bool Next(int skip_species, SightingRecType& record, std::string& error) override;

 protected:
  GatheredSeenSpecies(SightingFile& sightings, const SeenWalkSetup& setup);
  // Reads the records; Consider each one.
  virtual bool Gather(std::string& error) = 0;
  // Keeps the packed record `bytes` when it is live, its species has no
  // record yet and it passes the criteria.
  void Consider(const uint8_t* bytes);

  SightingFile& sightings_;
  SeenWalkSetup setup_;

 private:
  bool Cheaply(const uint8_t* bytes) const;
  bool gathered_ = false;
  std::vector<uint8_t> taken_;  // by species number as 16 bits
  std::vector<SightingRecType> found_;
  std::vector<std::pair<int16_t, uint32_t>> order_;  // species, index in found_
  size_t at_ = 0;
  std::string upper_word_;       // the key word in capitals, empty when none
  bool check_places_ = false;    // the criteria take a plain place list:
  std::vector<uint8_t> places_;  // its places, by place number as 16 bits
};

// Whether the criteria's place is a plain list of places (not a nation or a
// region) that RecordMeetsCriteria looks up.
bool SeenPlaceListApplies(const SeenWalkSetup& setup);

// The place criterion through the place index. Only for a plain place list
// whose numbers all fit the index's key.
class SightingFilePlaceSpecies : public GatheredSeenSpecies {
 public:
  SightingFilePlaceSpecies(SightingFile& sightings, const SeenWalkSetup& setup)
      : GatheredSeenSpecies(sightings, setup) {}
  static bool Serves(const SeenWalkSetup& setup);

 protected:
  bool Gather(std::string& error) override;
};

// Every record in the data file's order.
class SightingFileRecordOrderSpecies : public GatheredSeenSpecies {
 public:
  SightingFileRecordOrderSpecies(SightingFile& sightings, const SeenWalkSetup& setup)
      : GatheredSeenSpecies(sightings, setup) {}

 protected:
  bool Gather(std::string& error) override;
};

// The share of live records at the list's places, from records spread
// evenly over the data file (all of them in a small file).
double SampledPlaceShare(SightingFile& sightings, const SeenWalkSetup& setup);

// The source of one of these for `setup`, or none when it has no place, key
// word, attribute or seasonal criterion: the place index for a place list
// that holds a small share of the records, else the data file's order. The
// file is open.
std::unique_ptr<SpeciesOrderedSightings> RecordCriteriaSeenSource(SightingFile& sightings,
                                                                  const SeenWalkSetup& setup);

}  // namespace quillo
