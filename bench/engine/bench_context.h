#pragma once
// What every workload shares: the rows, the folder the stores live in, the
// answers each query must give, and one ready-made store of all rows per kind
// (built on first use) that the reading workloads query and the writing ones
// copy.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/sighting_data.h"
#include "bench/engine/sighting_store.h"

namespace quillo::bench {

// SQLite with its defaults and in three tuned configurations (sqlite_store.h).
enum class StoreKind { kEngine, kSqlite, kSqliteWalMap, kSqliteWal, kSqliteTruncate };
const char* NameOf(StoreKind kind);

class BenchContext {
 public:
  BenchContext(int records, std::filesystem::path root);

  int records() const { return static_cast<int>(rows_.size()); }
  const std::vector<SightingRow>& rows() const { return rows_; }
  const std::vector<int16_t>& species_queries() const { return species_queries_; }
  // Every tenth row: the victims of the delete-and-add-again workload.
  const std::vector<size_t>& victims() const { return victims_; }

  // Expected answers, counted from the rows themselves.
  int64_t SightingsOf(int16_t species) const;
  int64_t SightingsInYear(int year) const;
  int64_t DistinctSpecies() const { return static_cast<int64_t>(per_species_.size()); }

  // A new store of this kind in its own empty folder `label`.
  std::unique_ptr<SightingStore> NewStore(StoreKind kind, const std::string& label);
  // The store holding every row, built once; nullptr (with `error`) on failure.
  SightingStore* Base(StoreKind kind, std::string& error);
  // A copy of the base store's files in folder `label`, knowing its rows.
  std::unique_ptr<SightingStore> CopyOfBase(StoreKind kind, const std::string& label,
                                            std::string& error);

 private:
  std::filesystem::path root_;
  std::vector<SightingRow> rows_;
  std::vector<int16_t> species_queries_;
  std::vector<size_t> victims_;
  std::map<int16_t, int64_t> per_species_;
  std::map<int, int64_t> per_year_;
  std::map<StoreKind, std::unique_ptr<SightingStore>> bases_;
};

}  // namespace quillo::bench
