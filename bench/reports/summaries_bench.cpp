// The state, world and county summaries against SQLite GROUP BY queries that
// give the same numbers, on a data set made by the program-folder builder.
//
//   summaries_bench --data-set=FOLDER [--alternate[=ROUNDS]] [Google Benchmark flags]
//
// FOLDER is a data-set folder inside its program folder. Ours is the whole
// count of a run as the program makes it: the pass over the sighting file,
// the tallies, the summary lines and the temporary file written whole. The
// sightings are copied once into an SQLite database set up as for a desktop
// program (WAL, exclusive locking, an 8 MB cache, a 256 MB memory map; the
// faster of the configurations in bench/engine), with indexes on species,
// place and date and small lookup tables a developer would add: the state of
// each place, the county of each place of the chosen state, the ABA-area
// species and the region bits. SQLite's side is only its queries. Before
// timing, both must give the same counts; the two then take turns within
// each round, the order reversed every other round, and the table at the end
// gives the medians and SQLite's time divided by ours.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/files/master_file.h"
#include "core/files/nation_table.h"
#include "core/files/places_file.h"
#include "core/files/sighting_file.h"
#include "core/files/states.h"
#include "core/io/file_names.h"
#include "core/rules/taxon_lists.h"
#include "engine/isam.h"
#include "reports/county_summary.h"
#include "reports/state_summary.h"
#include "reports/world_summary.h"

namespace quillo::bench {
namespace {

namespace fs = std::filesystem;

class QuietUi : public UiServices {
 public:
  std::string last;

 protected:
  void PresentMessage(const std::string& text) override { last = text; }
  void PresentInfo(const std::string& text) override { last = text; }
  bool PresentConfirm(const std::string&, bool) override { return true; }
  void PresentAttention(const std::string&) override {}
  int PresentChoice(ChoiceSetup&) override { return 0; }
  bool PresentRetry(const std::string&) override { return false; }
  void PresentBusy(bool) override {}
  void PresentMeter(bool, int) override {}
};

// Counts by key (a state index, a nation code or region bit, a county
// place); "*" is the number of species in all.
using Counts = std::map<std::string, int64_t>;

// One SQLite file set up as for a desktop program: exclusive locking, a cache_size of -8192 (a
// negative size is in KiB, so 8 MB), a 256 MB memory map, WAL and synchronous=FULL. Any failed
// open, statement or prepare prints SQLite's message and ends the program with status 1.
class Database {
 public:
  explicit Database(const fs::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) Fail("open");
    Exec("PRAGMA locking_mode=EXCLUSIVE");
    Exec("PRAGMA cache_size=-8192");
    Exec("PRAGMA mmap_size=268435456");
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
  }
  ~Database() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  void Exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
  }
  sqlite3_stmt* Prepared(const std::string& sql) {
    // The map reference adds a null entry the first time a text is seen, so each distinct SQL text
    // is prepared once, with SQLITE_PREPARE_PERSISTENT, and reused on later calls; the destructor
    // finalizes them all. A failed prepare exits, so a null statement is never returned.
    sqlite3_stmt*& statement = statements_[sql];
    if (!statement && sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                                         &statement, nullptr) != SQLITE_OK)
      Fail(sql);
    return statement;
  }
  // Rows of (key, count) into `counts`, keys prefixed with `prefix`.
  void Collect(const std::string& sql, const std::string& prefix, Counts& counts) {
    sqlite3_stmt* statement = Prepared(sql);
    // Reset so that a statement cached by an earlier Collect starts again from its first row;
    // these queries bind no parameters.
    sqlite3_reset(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      // The key is column 0 read as text, so state 3 becomes "3" and the key "s3", matching the
      // keys the Ours functions build with std::to_string. A NULL key reads as empty, so a query
      // that selects '' with prefix "*" stores its count under "*".
      counts[prefix + (key ? key : "")] = sqlite3_column_int64(statement, 1);
    }
  }

 private:
  void Fail(const std::string& what) {
    std::fprintf(stderr, "SQLite: %s: %s\n", what.c_str(), sqlite3_errmsg(db_));
    std::exit(1);
  }
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

// Shared by main, the benchmark runs and the comparison. county_state is the place number picked
// by ChooseCountyState (0 until then); seconds maps workload, then store, to the time of each
// timed run.
struct Context {
  AppState state;
  QuietUi ui;
  std::unique_ptr<SightingFile> file;
  std::unique_ptr<Database> db;
  int county_state = 0;
  std::string county_state_name;
  std::map<std::string, std::map<std::string, std::vector<double>>> seconds;
};
// Set by main before any benchmark is registered; Run reaches the context only through it.
Context* g_context = nullptr;

// These names also form the first part of each benchmark name and are the keys of
// Context::seconds. Ours treats any name other than the first two as the county summary.
const char* const kWorkloads[] = {"state_summary", "world_summary", "county_summary"};

// Ours: the run's count, lines and file; the counts for the comparison.
Counts OursStateSummary(Context& c) {
  // The state summary tallies over the NA list. Each entry of tally.seen is a bit mask of states,
  // bit s-1 for state s. For example, a mask of 0b101 adds one to "s1" and one to "s3". A state
  // with no species gets no key, as GROUP BY gives it no row.
  c.state.ListHead = c.state.NAList.head();
  SummaryTest test;
  test.kind = 14;
  const SpeciesColumns list(c.state.ListHead);
  const SpeciesColumns world(c.state.WorldList.head());
  StateSummaryTally tally;
  SightingFileScan scan(*c.file);
  std::string error;
  if (!TallyStateSummary(StatesOfPlaces(c.state), list, world, scan, test, tally, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  StateSummaryLayout layout;
  StateSummaryHeaders(14, true, {}, layout);
  const std::vector<std::string> lines =
      StateSummaryLines(c.state.ListHead, list, tally,
                        StateChecklistCounts(c.state.WorldList.head()), c.state.StateNames, layout);
  // Writing the summary file is part of the timed work, as in the program. A failed write ends the
  // program with status 1 and prints nothing.
  if (!WriteSummaryFile(c.state.DataDir / "SUMTEMP.TXT", lines, error)) std::exit(1);
  Counts counts;
  for (uint64_t seen : tally.seen)
    for (int s = 1; s <= kStateCount; ++s)
      if (seen >> (s - 1) & 1) ++counts["s" + std::to_string(s)];
  return counts;
}

// The world summary keys nations "n" plus the code, region bits "r" plus the region, and the
// species total "*". Only counts above zero are kept, again matching GROUP BY, which has no empty
// groups.
Counts OursWorldSummary(Context& c) {
  c.state.ListHead = c.state.WorldList.head();
  WorldSummaryTally tally;
  SightingFileScan scan(*c.file);
  std::string error;
  if (!TallyWorldSummary(c.state.NationTable, c.state.ListHead, scan, SummaryTest{}, tally,
                         error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  if (!WriteSummaryFile(c.state.DataDir / "WORLDSUM.TMP", WorldSummaryLines(tally), error))
    std::exit(1);
  Counts counts;
  // When a nation code appears more than once in the tally, the first entry with a count above
  // zero is the one kept.
  for (const NationTallyType& nation : tally.nations)
    if (nation.count > 0 && !counts.count("n" + nation.code))
      counts["n" + nation.code] = nation.count;
  for (const AreaTallyType& area : tally.areas)
    if (area.count > 0) counts["r" + std::to_string(area.region)] = area.count;
  counts["*"] = tally.species_total;
  return counts;
}

// One line for each county of county_state; total receives the species count of the whole run.
// ticks is filled by CountySummaryLines but is not compared. Counties are keyed "c" plus their
// place number.
Counts OursCountySummary(Context& c) {
  c.state.ListHead = c.state.WorldList.head();
  std::vector<CountyTallyType> lines = MakeCountyLines(c.state.Places, c.county_state, nullptr);
  SightingFileScan scan(*c.file);
  int total = 0;
  std::string error;
  if (!TallyCountySummary(c.state.Places, c.state.ListHead, scan, SummaryTest{}, lines, total,
                          error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  int ticks = 0;
  if (!WriteSummaryFile(c.state.DataDir / "COUNTY.TMP", CountySummaryLines(lines, ticks), error))
    std::exit(1);
  Counts counts;
  for (const CountyTallyType& line : lines)
    if (line.count > 0) counts["c" + std::to_string(line.place_number)] = line.count;
  counts["*"] = total;
  return counts;
}

Counts Ours(Context& c, const std::string& workload) {
  if (workload == "state_summary") return OursStateSummary(c);
  if (workload == "world_summary") return OursWorldSummary(c);
  return OursCountySummary(c);
}

// SQLite's side builds the same key families from queries alone. Joining aba keeps only the
// species listed in that table. The nation join leaves out sightings whose code is not in the
// nation table. The region join puts a sighting under every bit 0–18 that is set in its regions,
// so regions = 5 counts under bits 0 and 2.
Counts Theirs(Context& c, const std::string& workload) {
  Counts counts;
  Database& db = *c.db;
  if (workload == "state_summary") {
    db.Collect(
        "SELECT p.state, COUNT(DISTINCT s.species) FROM sighting s "
        "JOIN place_state p ON p.place = s.place JOIN aba a ON a.species = s.species "
        "GROUP BY p.state",
        "s", counts);
  } else if (workload == "world_summary") {
    db.Collect(
        "SELECT s.nation, COUNT(DISTINCT s.species) FROM sighting s "
        "JOIN nation n ON n.code = s.nation GROUP BY s.nation",
        "n", counts);
    db.Collect(
        "SELECT r.bit, COUNT(DISTINCT s.species) FROM sighting s "
        "JOIN region_bit r ON (s.regions >> r.bit) & 1 GROUP BY r.bit",
        "r", counts);
    // The constant '' key with prefix "*" gives the key "*", the same key the Ours functions use
    // for their total.
    db.Collect("SELECT '', COUNT(DISTINCT species) FROM sighting", "*", counts);
  } else {
    db.Collect(
        "SELECT p.county, COUNT(DISTINCT s.species) FROM sighting s "
        "JOIN place_county p ON p.place = s.place GROUP BY p.county",
        "c", counts);
    db.Collect("SELECT '', COUNT(DISTINCT species) FROM sighting", "*", counts);
  }
  return counts;
}

// The sightings are copied through the same SightingFileScan the summaries read, with ids numbered
// from 1 in scan order; the comment text is not copied. All rows go in within one transaction. The
// indexes are built after the bulk insert, and ANALYZE then gathers statistics for the query
// planner.
void CopyToSqlite(Context& c) {
  Database& db = *c.db;
  db.Exec(
      "CREATE TABLE sighting(id INTEGER PRIMARY KEY, species INTEGER, place INTEGER, "
      "nation TEXT, regions INTEGER, date INTEGER)");
  db.Exec("CREATE TABLE place_state(place INTEGER PRIMARY KEY, state INTEGER)");
  db.Exec("CREATE TABLE place_county(place INTEGER PRIMARY KEY, county INTEGER)");
  db.Exec("CREATE TABLE aba(species INTEGER PRIMARY KEY)");
  db.Exec("CREATE TABLE nation(code TEXT PRIMARY KEY)");
  db.Exec("CREATE TABLE region_bit(bit INTEGER PRIMARY KEY)");
  db.Exec("BEGIN");
  sqlite3_stmt* add = db.Prepared("INSERT INTO sighting VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  SightingFileScan scan(*c.file);
  SightingRecType r;
  std::string error;
  int64_t id = 0;
  // The copy stops at the first false from Next; the error text is not examined.
  while (scan.Next(r, error)) {
    sqlite3_reset(add);
    sqlite3_bind_int64(add, 1, ++id);
    sqlite3_bind_int(add, 2, r.species);
    sqlite3_bind_int(add, 3, r.place);
    sqlite3_bind_text(add, 4, r.nation.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(add, 5, r.regions);
    sqlite3_bind_int(add, 6, r.date);
    sqlite3_step(add);
  }
  const std::vector<int> states = StatesOfPlaces(c.state);
  // states is indexed by place number; entry 0 and places with state 0 get no row.
  for (int p = 1; p < static_cast<int>(states.size()); ++p)
    if (states[p])
      db.Exec("INSERT INTO place_state VALUES(" + std::to_string(p) + "," +
              std::to_string(states[p]) + ")");
  // County rows have to come from the same MakeCountyLines call as OursCountySummary, so
  // ChooseCountyState must run before this copy. Places whose row is negative belong to no county
  // and are skipped.
  const std::vector<CountyTallyType> counties =
      MakeCountyLines(c.state.Places, c.county_state, nullptr);
  const std::vector<int> rows = CountyRowsOfPlaces(c.state.Places, counties);
  for (int p = 1; p < static_cast<int>(rows.size()); ++p)
    if (rows[p] >= 0)
      db.Exec("INSERT INTO place_county VALUES(" + std::to_string(p) + "," +
              std::to_string(counties[rows[p]].place_number) + ")");
  // OR IGNORE drops repeats, because species and code are primary keys.
  for (SpeciesNode* n = c.state.NAList.head(); n; n = n->next)
    if (!n->record.IsFamily() && n->record.aba_species)
      db.Exec("INSERT OR IGNORE INTO aba VALUES(" + std::to_string(n->record.species_number) + ")");
  for (const NationRecType& nation : c.state.NationTable)
    db.Exec("INSERT OR IGNORE INTO nation VALUES('" + nation.code + "')");
  for (int bit = 0; bit <= 18; ++bit)
    db.Exec("INSERT INTO region_bit VALUES(" + std::to_string(bit) + ")");
  db.Exec("COMMIT");
  db.Exec("CREATE INDEX sighting_species ON sighting(species)");
  db.Exec("CREATE INDEX sighting_place ON sighting(place)");
  db.Exec("CREATE INDEX sighting_date ON sighting(date)");
  db.Exec("ANALYZE");
}

// The state with the most counties.
void ChooseCountyState(Context& c) {
  // Walks the level-4 slots and skips empty ones. The strict > keeps the first state when several
  // tie, and county_state stays 0 if no state has a county.
  int best = 0;
  for (int slot = LevelFirstSlot(4); slot <= LevelLastSlot(4); ++slot) {
    const PlaceRecType& place = c.state.Places[slot];
    if (place.Empty()) continue;
    const int n = CountCountiesOf(c.state.Places, place.place_number);
    if (n > best) {
      best = n;
      c.county_state = place.place_number;
      c.county_state_name = place.name;
    }
  }
}

// Each iteration is timed here with steady_clock, and its seconds are stored in Context::seconds.
// The closing table reads those times, not the library's report.
void Run(benchmark::State& run, const std::string& workload, const std::string& store) {
  Context& c = *g_context;
  for (auto _ : run) {
    const auto start = std::chrono::steady_clock::now();
    const Counts counts = store == "quillo" ? Ours(c, workload) : Theirs(c, workload);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(counts.size());
    c.seconds[workload][store].push_back(took.count());
  }
}

// Sorts a copy. An even count takes the upper of the two middle values, so {1,2,3,4} gives 3; an
// empty vector gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace
}  // namespace quillo::bench

int main(int argc, char** argv) {
  using namespace quillo;
  using namespace quillo::bench;
  std::string data_set;
  int rounds = 1;
  // argv[0] goes first, because benchmark::Initialize expects the program name there.
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--data-set=", 0) == 0) {
      data_set = arg.substr(11);
    } else if (arg == "--alternate") {
      rounds = 3;
    } else if (arg.rfind("--alternate=", 0) == 0) {
      // --alternate with no number means 3 rounds. A number that is zero, negative or not a number
      // is raised to 1.
      rounds = std::max(1, std::atoi(arg.c_str() + 12));
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (data_set.empty()) {
    std::fprintf(stderr, "usage: summaries_bench --data-set=FOLDER [--alternate[=ROUNDS]]\n");
    return 2;
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());

  Context context;
  g_context = &context;
  AppState& state = context.state;
  // Made absolute so that parent_path gives the program folder even for a relative argument such
  // as "data".
  state.DataDir = fs::absolute(data_set);
  state.ProgDir = state.DataDir.parent_path();
  // The loads stop at the first one that fails, and ui.last then holds its message.
  if (!LoadPlaces(state, context.ui) || !LoadStateNames(state, context.ui) ||
      !LoadIsoNations(state, context.ui) || !LoadMaster(state, context.ui)) {
    std::fprintf(stderr, "Cannot load %s: %s\n", data_set.c_str(), context.ui.last.c_str());
    return 1;
  }
  BuildStateIndex(state);
  SetWorldMode(state);
  ChooseCountyState(context);
  // The ISAM engine is started before the sighting file is opened and stopped only after the file
  // is closed.
  engine::IsamStart(0, 24);
  context.file = std::make_unique<SightingFile>(
      context.ui, (state.DataDir / file_names::kSightings).string());
  if (!context.file->OpenSF()) {
    std::fprintf(stderr, "Cannot open the sighting file of %s\n", data_set.c_str());
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  // The process id in the folder name keeps runs that happen at the same time from sharing a
  // database.
  const fs::path folder =
      fs::path(tmp ? tmp : "/tmp") / ("summaries_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  context.db = std::make_unique<Database>(folder / "desktop.db");
  CopyToSqlite(context);
  std::printf("county summary of %s (%d counties)\n", context.county_state_name.c_str(),
              CountCountiesOf(state.Places, context.county_state));

  // The counts must agree before anything is timed.
  bool equal = true;
  for (const char* w : kWorkloads) {
    // This check also writes the summary files. Maps compare equal only with the same keys and
    // counts. On a mismatch, each key of ours that SQLite lacks or counts differently is printed,
    // with -1 for a missing key; keys found only on SQLite's side are not listed.
    const Counts ours = Ours(context, w), theirs = Theirs(context, w);
    std::printf("%-16s %4zu counts%s\n", w, ours.size(), ours == theirs ? "" : "  DIFFERENT");
    if (ours != theirs)
      for (const auto& [key, n] : ours)
        if (!theirs.count(key) || theirs.at(key) != n)
          std::printf("  %s ours %lld sqlite %lld\n", key.c_str(), static_cast<long long>(n),
                      theirs.count(key) ? static_cast<long long>(theirs.at(key)) : -1LL);
    equal = equal && ours == theirs;
  }
  if (!equal) return 1;

  for (int round = 0; round < rounds; ++round) {
    for (const char* w : kWorkloads) {
      std::vector<std::string> stores = {"quillo", "sqlite"};
      // Odd rounds run SQLite first, so neither side always runs on the cache the other just
      // warmed.
      if (round % 2) std::reverse(stores.begin(), stores.end());
      for (const std::string& store : stores) {
        const std::string workload = w;
        // The name is workload/store/round, and the lambda captures copies of both strings because
        // w and store go out of scope before the runs. One iteration gives one time per registered
        // run.
        benchmark::RegisterBenchmark(
            (workload + "/" + store + "/" + std::to_string(round)).c_str(),
            [workload, store](benchmark::State& run) { Run(run, workload, store); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\n%-16s %12s %12s %10s\n", "workload", "quillo ms", "sqlite ms", "sqlite/us");
  for (const char* w : kWorkloads) {
    auto& s = context.seconds[w];
    // A workload that was never run (for example one left out by --benchmark_filter) has no times
    // and is skipped.
    if (s["quillo"].empty()) continue;
    const double ours = Median(s["quillo"]), theirs = Median(s["sqlite"]);
    // The last column is SQLite's median divided by ours; 40 ms against 20 ms prints 2.00.
    std::printf("%-16s %12.2f %12.2f %10.2f\n", w, ours * 1e3, theirs * 1e3, theirs / ours);
  }
  // The database is closed before its folder is removed, so SQLite is done with its files first.
  context.db.reset();
  context.file->CloseSF();
  engine::IsamStop();
  fs::remove_all(folder);
  return 0;
}
