#pragma once
// One way of keeping the sighting rows: our record-file engine or SQLite. The
// benchmark runs every workload through both with the same rows and the same
// questions, so each method here does the same work in either store.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/engine/sighting_data.h"

namespace quillo::bench {

// How a store keeps its three indexes through a large change.
enum class IndexUpkeep {
  // Every key change goes into its index as it comes: the engine's tree
  // insert or removal per key (the program's way for a single add or delete,
  // and for a run of adds too small against the file for a key batch);
  // SQLite's row changes on a table with its indexes.
  kOneByOne,
  // The indexes are written anew from sorted entries at the end of the
  // change: the engine's key batch (BeginKeyBatch); SQLite's indexes dropped
  // before the change and made again with CREATE INDEX after it, in the same
  // transaction.
  kBatched,
};

// How the different species are found.
enum class DistinctWay {
  // One search of the species index per species, for the first key above
  // the last one found: the engine's NextDiffKey, SQLite's skip-ahead for
  // SELECT DISTINCT on an analyzed store.
  kSeekEach,
  // Every entry of the species index in turn, handed to the caller, which
  // counts where the key changes: the engine's NextKey to the end, SQLite's
  // rows of the index in key order.
  kWalkIndex,
};

class SightingStore {
 public:
  virtual ~SightingStore() = default;

  // Makes an empty store (files, three indexes) in the store's folder.
  virtual bool Create() = 0;
  virtual bool Open() = 0;
  virtual bool Close() = 0;
  // The files that make up the store, for sizes and copying.
  virtual std::vector<std::filesystem::path> Files() const = 0;

  // Adds the rows with their three keys in one open (opens and closes itself),
  // remembering where each row went; the store is empty.
  virtual bool BulkAdd(const std::vector<SightingRow>& rows, IndexUpkeep upkeep) = 0;
  // The program's own pattern: open, add one record with its keys, close.
  virtual bool AddOne(const SightingRow& row) = 0;
  // An empty store for LoadThenIndex: SQLite's table without its indexes;
  // the engine's file as Create makes it (its indexes stay empty until built).
  virtual bool CreateUnindexed() { return Create(); }
  // Adds the rows without keys in one open, closes, then builds the three
  // indexes from the records; remembers where each row went.
  virtual bool LoadThenIndex(const std::vector<SightingRow>& rows) = 0;
  // Once, after the store was filled and before it is queried: what a careful
  // user of the store does after a large load (SQLite gathers the statistics
  // of its query planner; the engine has nothing of the kind).
  virtual bool Analyze() { return true; }

  // The store is open for these; each returns the number of entries it met,
  // or -1 on a failure.
  // Every sighting of one species, reading each record.
  virtual int64_t FindSpecies(int16_t species) = 0;
  // The whole index 1, 2 or 3 in key order, with or without the records.
  virtual int64_t WalkIndex(int key_number, bool with_records) = 0;
  // Every sighting dated from..to (date codes, inclusive), reading each record.
  virtual int64_t DateRange(int32_t from, int32_t to) = 0;
  // The number of different species.
  virtual int64_t DistinctSpecies(DistinctWay way) = 0;
  // Deletes the given rows (keys and records), then adds them again, with
  // the file open.
  virtual bool DeleteAndAddAgain(const std::vector<SightingRow>& rows,
                                 const std::vector<size_t>& victims, IndexUpkeep upkeep) = 0;

  // Closed store: rebuilds every index from the records.
  virtual bool Reindex() = 0;
  // Closed store: rewrites the whole store compacted, then its indexes.
  virtual bool Rebuild() = 0;

  // Where BulkAdd put each row (record number or row id); a store made by
  // copying another's files takes over its locations.
  std::vector<int64_t> locations;
  // The last failure, for the benchmark's error line.
  std::string error;
};

}  // namespace quillo::bench
