#pragma once
// The sighting rows in our record-file engine, kept the way the program keeps
// its sighting file: SIGHTING.DAT of 111-byte records and SIGHTING.IX with the
// species, place and date indexes, all allowing duplicates.
#include <filesystem>
#include <string>

#include "bench/engine/sighting_store.h"
#include "engine/isam.h"

namespace quillo::bench {

class EngineStore : public SightingStore {
 public:
  explicit EngineStore(const std::filesystem::path& folder);
  ~EngineStore() override;

  bool Create() override;
  bool Open() override;
  bool Close() override;
  std::vector<std::filesystem::path> Files() const override;

  bool BulkAdd(const std::vector<SightingRow>& rows, IndexUpkeep upkeep) override;
  bool AddOne(const SightingRow& row) override;
  bool LoadThenIndex(const std::vector<SightingRow>& rows) override;
  int64_t FindSpecies(int16_t species) override;
  int64_t WalkIndex(int key_number, bool with_records) override;
  int64_t DateRange(int32_t from, int32_t to) override;
  int64_t DistinctSpecies(DistinctWay way) override;
  bool DeleteAndAddAgain(const std::vector<SightingRow>& rows, const std::vector<size_t>& victims,
                         IndexUpkeep upkeep) override;
  bool Reindex() override;
  bool Rebuild() override;

 private:
  bool Fail(const char* what);
  // AddRec and the three keys, as the program adds a sighting.
  bool AddWithKeys(const SightingRow& row, int32_t& ref_nr);
  // The rows in blocks of about 64 KB (one write each), with their keys or
  // without; the file is open.
  bool AddInBlocks(const std::vector<SightingRow>& rows, bool with_keys);

  std::string name_;  // the folder and "SIGHTING", without extension
  engine::IsamFile file_ = engine::IsamFile::Nil;
};

// Starts the engine, once per process, with the program's 24 page buffers and
// budgets unless told otherwise (to see what a larger cache would give).
bool StartEngine(int page_buffers = 24, const engine::IsamOptions& options = {});
// Stops and starts the engine again with the same buffers and budgets (no file
// may be open), so that a workload's memory counts what the engine's caches
// take.
bool RestartEngine();

}  // namespace quillo::bench
