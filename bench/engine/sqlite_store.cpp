#include "bench/engine/sqlite_store.h"

#include <sqlite3.h>

#include <system_error>

namespace quillo::bench {

// A prepared statement that finalizes itself.
class SqliteStore::Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

namespace {

enum StatementId {
  kInsert,
  kSpecies,
  kWalkKeys1,
  kWalkKeys2,
  kWalkKeys3,
  kWalkRecords1,
  kWalkRecords2,
  kWalkRecords3,
  kDateRange,
  kDistinctSeek,
  kDistinctWalk,
  kDelete,
  kStatementCount
};

constexpr const char* kInsertSql =
    "INSERT INTO sighting(id, species, place, date, rec) VALUES (?1, ?2, ?3, ?4, ?5)";

// Each walk names its index, so SQLite never swaps the index walk for a table
// scan and a sort: the same work as walking our index.
constexpr const char* kWalkKeysSql[] = {
    "SELECT species, id FROM sighting INDEXED BY sighting_species ORDER BY species, id",
    "SELECT place, id FROM sighting INDEXED BY sighting_place ORDER BY place, id",
    "SELECT date, id FROM sighting INDEXED BY sighting_date ORDER BY date, id"};
constexpr const char* kWalkRecordsSql[] = {
    "SELECT rec FROM sighting INDEXED BY sighting_species ORDER BY species, id",
    "SELECT rec FROM sighting INDEXED BY sighting_place ORDER BY place, id",
    "SELECT rec FROM sighting INDEXED BY sighting_date ORDER BY date, id"};

// The different species by one search of the index per species: SQLite's
// skip-ahead for DISTINCT, which after each species seeks the first entry
// above it instead of stepping through the species' run, as NextDiffKey does.
// SQLite takes it when ANALYZE found the index's keys repeating, 12 or more
// entries a key on the average (the base store is analyzed); else it steps
// through every entry.
constexpr const char* kDistinctSeekSql =
    "SELECT DISTINCT species FROM sighting INDEXED BY sighting_species ORDER BY species";
// Every entry of the species index in key order, handed over one by one as
// NextKey hands ours; the caller counts where the species changes.
constexpr const char* kDistinctWalkSql =
    "SELECT species FROM sighting INDEXED BY sighting_species ORDER BY species";

}  // namespace

SqliteStore::SqliteStore(std::filesystem::path folder, SqliteTuning tuning)
    : file_(std::move(folder) / "sighting.db"), tuning_(tuning), statements_(kStatementCount) {}

SqliteStore::~SqliteStore() {
  Close();
}

std::vector<std::filesystem::path> SqliteStore::Files() const {
  std::vector<std::filesystem::path> files{file_};
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path extra = file_;
    extra += suffix;
    if (std::filesystem::exists(extra)) files.push_back(extra);
  }
  return files;
}

bool SqliteStore::Fail(const char* what) {
  error = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no database");
  return false;
}

bool SqliteStore::Exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(sql);
  return true;
}

SqliteStore::Statement& SqliteStore::Prepared(int which, const char* sql) {
  auto& slot = statements_[static_cast<size_t>(which)];
  if (!slot) slot = std::make_unique<Statement>(db_, sql);
  return *slot;
}

bool SqliteStore::Open() {
  if (db_) return true;
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    Fail("open");
    Close();
    return false;
  }
  // The journal mode is kept in the file; the rest is per connection.
  // Exclusive locking is set first, so WAL keeps its index in memory instead
  // of a -shm file.
  if (tuning_ == SqliteTuning::kDefaults) {
    return Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=FULL");
  }
  if (!(Exec("PRAGMA locking_mode=EXCLUSIVE") && Exec("PRAGMA cache_size=-65536"))) return false;
  if (tuning_ != SqliteTuning::kWalNormal && !Exec("PRAGMA mmap_size=1073741824")) return false;
  return Exec(tuning_ == SqliteTuning::kTruncateNormal ? "PRAGMA journal_mode=TRUNCATE"
                                                       : "PRAGMA journal_mode=WAL") &&
         Exec("PRAGMA synchronous=NORMAL");
}

bool SqliteStore::Close() {
  for (auto& statement : statements_) statement.reset();
  if (db_ && sqlite3_close(db_) != SQLITE_OK) return Fail("close");
  db_ = nullptr;
  return true;
}

bool SqliteStore::Create() {
  return CreateTable(true);
}

bool SqliteStore::CreateUnindexed() {
  return CreateTable(false);
}

namespace {
constexpr const char* kCreateIndexesSql =
    "CREATE INDEX sighting_species ON sighting(species);"
    "CREATE INDEX sighting_place ON sighting(place);"
    "CREATE INDEX sighting_date ON sighting(date)";
// SQLite's way of taking a large change with its indexes made anew from
// sorted entries at the end: drop them first, make them again after.
constexpr const char* kDropIndexesSql =
    "DROP INDEX sighting_species;"
    "DROP INDEX sighting_place;"
    "DROP INDEX sighting_date";
}  // namespace

bool SqliteStore::CreateTable(bool with_indexes) {
  Close();
  std::error_code ignored;
  for (const auto& file : Files()) std::filesystem::remove(file, ignored);
  locations.clear();
  return Open() &&
         Exec(
             "CREATE TABLE sighting(id INTEGER PRIMARY KEY, species INTEGER NOT NULL, "
             "place INTEGER NOT NULL, date INTEGER NOT NULL, rec BLOB NOT NULL)") &&
         (!with_indexes || Exec(kCreateIndexesSql)) && Close();
}

bool SqliteStore::Insert(Statement& insert, const SightingRow& row, int64_t& rowid) {
  sqlite3_stmt* s = insert.get();
  if (!s) return Fail("prepare insert");
  if (rowid > 0) {
    sqlite3_bind_int64(s, 1, rowid);
  } else {
    sqlite3_bind_null(s, 1);
  }
  sqlite3_bind_int(s, 2, row.species);
  sqlite3_bind_int(s, 3, row.place);
  sqlite3_bind_int(s, 4, row.date);
  sqlite3_bind_blob(s, 5, row.bytes.data(), static_cast<int>(row.bytes.size()), SQLITE_STATIC);
  bool done = sqlite3_step(s) == SQLITE_DONE;
  sqlite3_reset(s);
  if (!done) return Fail("insert");
  rowid = sqlite3_last_insert_rowid(db_);
  return true;
}

bool SqliteStore::BulkAdd(const std::vector<SightingRow>& rows, IndexUpkeep upkeep) {
  const bool batched = upkeep == IndexUpkeep::kBatched;
  if (!Open() || !Exec("BEGIN")) return false;
  if (batched && !Exec(kDropIndexesSql)) return false;
  Statement& insert = Prepared(kInsert, kInsertSql);
  locations.resize(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // Row ids 1..n in row order, the record numbers our engine gives a new file.
    locations[i] = static_cast<int64_t>(i + 1);
    if (!Insert(insert, rows[i], locations[i])) return false;
  }
  if (batched && !Exec(kCreateIndexesSql)) return false;
  return Exec("COMMIT") && Close();
}

bool SqliteStore::LoadThenIndex(const std::vector<SightingRow>& rows) {
  // The rows into the bare table in one transaction, then the three indexes
  // in another, as the engine's load and reindex.
  return BulkAdd(rows, IndexUpkeep::kOneByOne) && Open() && Exec("BEGIN") &&
         Exec(kCreateIndexesSql) && Exec("COMMIT") && Close();
}

bool SqliteStore::Analyze() {
  return Open() && Exec("ANALYZE") && Close();
}

bool SqliteStore::AddOne(const SightingRow& row) {
  if (!Open()) return false;
  int64_t rowid = 0;
  bool added = Insert(Prepared(kInsert, kInsertSql), row, rowid);
  return Close() && added;
}

int64_t SqliteStore::CountRows(Statement& query, bool read_blob) {
  sqlite3_stmt* s = query.get();
  if (!s) return Fail("prepare query"), -1;
  int64_t count = 0;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (read_blob && sqlite3_column_bytes(s, 0) != static_cast<int>(kSightingRecSize)) break;
    if (read_blob && !sqlite3_column_blob(s, 0)) break;
    ++count;
  }
  machine_steps_ = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return Fail("step"), -1;
  return count;
}

int64_t SqliteStore::FindSpecies(int16_t species) {
  Statement& query = Prepared(kSpecies, "SELECT rec FROM sighting WHERE species = ?1");
  sqlite3_bind_int(query.get(), 1, species);
  return CountRows(query, true);
}

int64_t SqliteStore::WalkIndex(int key_number, bool with_records) {
  int index = key_number - 1;
  if (with_records) return CountRows(Prepared(kWalkRecords1 + index, kWalkRecordsSql[index]), true);
  sqlite3_stmt* s = Prepared(kWalkKeys1 + index, kWalkKeysSql[index]).get();
  if (!s) return Fail("prepare walk"), -1;
  // Keys only: read the key and the row id of each entry, as NextKey returns them.
  int64_t count = 0, sum = 0;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    sum += sqlite3_column_int(s, 0) + sqlite3_column_int64(s, 1);
    ++count;
  }
  machine_steps_ = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE || sum < 0) return Fail("walk"), -1;
  return count;
}

int64_t SqliteStore::DateRange(int32_t from, int32_t to) {
  Statement& query =
      Prepared(kDateRange, "SELECT rec FROM sighting WHERE date BETWEEN ?1 AND ?2 ORDER BY date");
  sqlite3_bind_int(query.get(), 1, from);
  sqlite3_bind_int(query.get(), 2, to);
  return CountRows(query, true);
}

int64_t SqliteStore::DistinctSpecies(DistinctWay way) {
  if (way == DistinctWay::kSeekEach)
    return CountRows(Prepared(kDistinctSeek, kDistinctSeekSql), false);
  sqlite3_stmt* s = Prepared(kDistinctWalk, kDistinctWalkSql).get();
  if (!s) return Fail("prepare walk"), -1;
  int64_t count = 0;
  int last = 0;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const int species = sqlite3_column_int(s, 0);
    if (count == 0 || species != last) {
      ++count;
      last = species;
    }
  }
  machine_steps_ = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_VM_STEP, 1);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return Fail("walk"), -1;
  return count;
}

bool SqliteStore::DeleteAndAddAgain(const std::vector<SightingRow>& rows,
                                    const std::vector<size_t>& victims, IndexUpkeep upkeep) {
  const bool batched = upkeep == IndexUpkeep::kBatched;
  if (!Exec("BEGIN")) return false;
  if (batched && !Exec(kDropIndexesSql)) return false;
  Statement& remove = Prepared(kDelete, "DELETE FROM sighting WHERE id = ?1");
  for (size_t victim : victims) {
    sqlite3_bind_int64(remove.get(), 1, locations[victim]);
    bool done = sqlite3_step(remove.get()) == SQLITE_DONE && sqlite3_changes(db_) == 1;
    sqlite3_reset(remove.get());
    if (!done) return Fail("delete");
  }
  Statement& insert = Prepared(kInsert, kInsertSql);
  for (size_t victim : victims) {
    locations[victim] = 0;  // a new row id, as a new record number from the engine
    if (!Insert(insert, rows[victim], locations[victim])) return false;
  }
  if (batched && !Exec(kCreateIndexesSql)) return false;
  return Exec("COMMIT");
}

bool SqliteStore::Reindex() {
  return Open() && Exec("REINDEX sighting") && Close();
}

bool SqliteStore::Rebuild() {
  return Open() && Exec("VACUUM") && Close();
}

}  // namespace quillo::bench
