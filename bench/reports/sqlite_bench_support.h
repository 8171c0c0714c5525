#pragma once
// What the report benches against SQLite share: a quiet set of dialogs, a
// database opened with SQLite's defaults or set up as for a desktop program,
// the command line, and the medians of the alternating rounds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/silent_ui.h"
#include "core/rules/place_lists.h"
#include "core/ui/ui_services.h"

namespace quillo::bench {

// Answers Yes to every question (lifers: yes).
using QuietUi = SilentUi;

// One database file: SQLite's defaults (WAL, synchronous=FULL), or with
// `desktop` also exclusive locking, an 8 MB cache and a 256 MB memory map.
// Statements are prepared once and kept.
class SqliteDatabase {
 public:
  SqliteDatabase(const std::filesystem::path& file, bool desktop) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) Fail("open");
    if (desktop) {
      Exec("PRAGMA locking_mode=EXCLUSIVE");
      Exec("PRAGMA cache_size=-8192");
      Exec("PRAGMA mmap_size=268435456");
    }
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
  }
  ~SqliteDatabase() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  void Exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
  }
  sqlite3_stmt* Prepared(const std::string& sql) {
    sqlite3_stmt*& statement = statements_[sql];
    if (!statement && sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                         &statement, nullptr) != SQLITE_OK)
      Fail(sql);
    return statement;
  }
  sqlite3* get() { return db_; }

 private:
  void Fail(const std::string& what) {
    std::fprintf(stderr, "SQLite: %s: %s\n", what.c_str(), sqlite3_errmsg(db_));
    std::exit(1);
  }
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

// A place list as SQL: "(1,2,3)".
inline std::string InList(const PlaceList& places) {
  std::string text = "(";
  for (int16_t place : places) text += (text.size() > 1 ? "," : "") + std::to_string(place);
  return text + ")";
}

inline int32_t Code(int year, int month, int day) {
  return (year - 1930) * 10000 + month * 100 + day;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// workload -> store -> seconds per run, one entry per round
using RoundSeconds = std::map<std::string, std::map<std::string, std::vector<double>>>;

// Prints as the console does and keeps each run's time under the workload
// and store of its name ("workload/store/round").
class RoundCollector : public benchmark::ConsoleReporter {
 public:
  explicit RoundCollector(RoundSeconds& seconds) : seconds_(seconds) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const size_t a = name.find('/'), b = name.find('/', a + 1);
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      seconds_[name.substr(0, a)][name.substr(a + 1, b - a - 1)].push_back(seconds);
    }
  }

 private:
  RoundSeconds& seconds_;
};

// --data-set=FOLDER and --alternate[=ROUNDS]; the rest goes to Google Benchmark.
struct BenchArguments {
  std::string data_set;
  int rounds = 1;
  std::vector<char*> rest;
};
inline BenchArguments ParseBenchArguments(int argc, char** argv) {
  BenchArguments a;
  a.rest.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--data-set=", 0) == 0)
      a.data_set = arg.substr(11);
    else if (arg == "--alternate")
      a.rounds = 3;
    else if (arg.rfind("--alternate=", 0) == 0)
      a.rounds = std::max(1, std::atoi(arg.c_str() + 12));
    else
      a.rest.push_back(argv[i]);
  }
  return a;
}

}  // namespace quillo::bench
