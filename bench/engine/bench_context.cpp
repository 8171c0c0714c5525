/*
 * Builds the state every workload shares: it generates the rows and species queries once, then
 * counts sightings per species and per year so each query's answer can be checked. Stores live in
 * folders named root/kind/label, emptied before use. Base loads one store per kind with every row
 * on its first call and keeps it. CopyOfBase then copies that store's files into a new folder and
 * passes on the row locations, so a writing workload can work on the copy and leave the base as it
 * was. If the build fails, the map entry stays null and the next call tries again.
 */
#include "bench/engine/bench_context.h"

#include "bench/engine/bench_files.h"
#include "bench/engine/engine_store.h"
#include "bench/engine/sqlite_store.h"

namespace quillo::bench {

// Also the name of each kind's folder under the root; "?" is returned only for a value outside the
// enum.
const char* NameOf(StoreKind kind) {
  switch (kind) {
    case StoreKind::kEngine:
      return "engine";
    case StoreKind::kSqlite:
      return "sqlite";
    case StoreKind::kSqliteWalMap:
      return "sqlite_wal_map";
    case StoreKind::kSqliteWal:
      return "sqlite_wal";
    case StoreKind::kSqliteTruncate:
      return "sqlite_truncate";
  }
  return "?";
}

BenchContext::BenchContext(int records, std::filesystem::path root)
    : root_(std::move(root)),
      rows_(MakeSightings(records)),
      species_queries_(MakeSpeciesQueries(1000, kDataSeed + 1)) {
  // Row indices 0, 10, 20 and so on; 25 rows give three victims: 0, 10 and 20.
  for (size_t i = 0; i < rows_.size(); i += 10) victims_.push_back(i);
  for (const SightingRow& row : rows_) {
    ++per_species_[row.species];
    // The date's ten-thousands give the year offset: a date of 30512 counts toward kFirstYear + 3.
    ++per_year_[kFirstYear + row.date / 10000];
  }
}

int64_t BenchContext::SightingsOf(int16_t species) const {
  auto it = per_species_.find(species);
  // find rather than operator[], so an unknown species gives 0 without adding a map entry that
  // would change DistinctSpecies.
  return it == per_species_.end() ? 0 : it->second;
}

int64_t BenchContext::SightingsInYear(int year) const {
  auto it = per_year_.find(year);
  return it == per_year_.end() ? 0 : it->second;
}

std::unique_ptr<SightingStore> BenchContext::NewStore(StoreKind kind, const std::string& label) {
  std::filesystem::path folder = root_ / NameOf(kind) / label;
  // Clears whatever an earlier run left there, so Create and the copies start from an empty
  // folder.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  if (kind == StoreKind::kEngine) return std::make_unique<EngineStore>(folder);
  // Any kind not named here, that is kSqlite, gets SQLite's defaults.
  SqliteTuning tuning = kind == StoreKind::kSqliteWalMap     ? SqliteTuning::kWalNormalMap
                        : kind == StoreKind::kSqliteWal      ? SqliteTuning::kWalNormal
                        : kind == StoreKind::kSqliteTruncate ? SqliteTuning::kTruncateNormal
                                                             : SqliteTuning::kDefaults;
  return std::make_unique<SqliteStore>(folder, tuning);
}

SightingStore* BenchContext::Base(StoreKind kind, std::string& error) {
  // operator[] inserts a null entry on the first call for a kind, which the check below fills.
  auto& base = bases_[kind];
  if (!base) {
    auto store = NewStore(kind, "base");
    // Both stores load the way each loads fastest, with the indexes made from
    // sorted entries at the end, so their index pages are packed alike.
    if (!store->Create() || !store->BulkAdd(rows_, IndexUpkeep::kBatched) || !store->Analyze()) {
      // The half-built store is destroyed on return, and the entry stays null.
      error = "building the base store: " + store->error;
      return nullptr;
    }
    base = std::move(store);
  }
  return base.get();
}

std::unique_ptr<SightingStore> BenchContext::CopyOfBase(StoreKind kind, const std::string& label,
                                                        std::string& error) {
  SightingStore* base = Base(kind, error);
  if (!base) return nullptr;
  auto copy = NewStore(kind, label);
  // The same folder NewStore has just emptied, into which the base's files are copied.
  std::filesystem::path folder = root_ / NameOf(kind) / label;
  CopyFilesTo(base->Files(), folder);
  // The row-to-record mapping; DeleteAndAddAgain looks up each victim's record through it.
  copy->locations = base->locations;
  return copy;
}

}  // namespace quillo::bench
