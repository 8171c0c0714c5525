#pragma once
// The sighting rows in SQLite, as a careful SQLite user would keep them: one
// table with the record's 111 bytes and its three key columns, a secondary
// index per key, prepared statements, one transaction for bulk work, ANALYZE
// once the store is filled, and one of four configurations:
// - the defaults: journal_mode=WAL and synchronous=FULL, SQLite's own cache.
//   FULL makes every commit durable before it returns;
// - SQLite at its fastest for a single-user program that survives a killed
//   process and syncs at checkpoints: WAL with synchronous=NORMAL, exclusive
//   locking, a 64 MiB page cache and a 1 GiB memory map;
// - the same without the map (what a cold open costs without one);
// - a rollback journal truncated at each commit (journal_mode=TRUNCATE) with
//   synchronous=NORMAL, exclusive locking, the same cache and map.
#include <filesystem>
#include <memory>

#include "bench/engine/sighting_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quillo::bench {

enum class SqliteTuning {
  kDefaults,       // WAL, synchronous=FULL, SQLite's own cache (2 MB)
  kWalNormalMap,   // WAL, synchronous=NORMAL, EXCLUSIVE, cache 64 MiB, mmap 1 GiB
  kWalNormal,      // the same without the map
  kTruncateNormal  // TRUNCATE, synchronous=NORMAL, EXCLUSIVE, cache 64 MiB, mmap 1 GiB
};

class SqliteStore : public SightingStore {
 public:
  SqliteStore(std::filesystem::path folder, SqliteTuning tuning);
  ~SqliteStore() override;

  bool Create() override;
  bool CreateUnindexed() override;
  bool Open() override;
  bool Close() override;
  std::vector<std::filesystem::path> Files() const override;

  bool BulkAdd(const std::vector<SightingRow>& rows, IndexUpkeep upkeep) override;
  bool AddOne(const SightingRow& row) override;
  bool LoadThenIndex(const std::vector<SightingRow>& rows) override;
  bool Analyze() override;
  int64_t FindSpecies(int16_t species) override;
  int64_t WalkIndex(int key_number, bool with_records) override;
  int64_t DateRange(int32_t from, int32_t to) override;
  int64_t DistinctSpecies(DistinctWay way) override;
  bool DeleteAndAddAgain(const std::vector<SightingRow>& rows, const std::vector<size_t>& victims,
                         IndexUpkeep upkeep) override;
  bool Reindex() override;
  bool Rebuild() override;

  // The steps of SQLite's virtual machine in the last query that counted its
  // rows (FindSpecies, DateRange, DistinctSpecies, a walk): a walk of an index
  // takes several for every entry, a seek past a run of entries a few for the
  // run, so they tell a query that walks from one that seeks.
  int64_t MachineSteps() const { return machine_steps_; }

 private:
  class Statement;
  bool Exec(const char* sql);
  bool Fail(const char* what);
  bool Insert(Statement& insert, const SightingRow& row, int64_t& rowid);
  bool CreateTable(bool with_indexes);
  int64_t CountRows(Statement& query, bool read_blob);
  Statement& Prepared(int which, const char* sql);

  std::filesystem::path file_;
  SqliteTuning tuning_;
  sqlite3* db_ = nullptr;
  std::vector<std::unique_ptr<Statement>> statements_;
  int64_t machine_steps_ = 0;
};

}  // namespace quillo::bench
