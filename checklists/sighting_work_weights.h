#pragma once
// The shares of one meter that the stages of long work over the sighting
// file take (WaitWork): what each stage costs, in microseconds, for the
// size of the file, as measured through the program's own path at 1,000,000
// sightings (bench/longwork). Only their ratios matter: with them the meter
// moves at about the same speed through every stage.
#include <cstdint>
#include <filesystem>

namespace quillo {

struct SightingWorkSize {
  int64_t records = 0;  // the records the data file has room for
  uint64_t bytes = 0;   // the data file and its index, as the copies take them
};

// The sighting file of `data_dir` as it is on disk.
SightingWorkSize SizeOfSightingWork(const std::filesystem::path& data_dir);

// The copy of the data file and its index before the first write.
int64_t CopyWeight(const SightingWorkSize& size);
// Every record read and written again (renumbering, the update).
int64_t RewriteWeight(const SightingWorkSize& size);
// The rebuild of the three indexes.
int64_t ReindexWeight(const SightingWorkSize& size);
// The walks of the checklist marks (the species index, each record read)
// and of the seen marks (the species index alone).
int64_t ChecklistMarksWeight(const SightingWorkSize& size);
int64_t SeenMarksWeight(const SightingWorkSize& size);
// The mass place change: the place index walked to the place's records,
// and each record moved (its place key out and in, the record written).
int64_t FindPlaceRecordsWeight(const SightingWorkSize& size);
int64_t MoveRecordsWeight(int64_t moves);

}  // namespace quillo
