// The listings' record selection against SQLite, on a data set made by the
// program-folder builder.
//
//   listing_bench --data-set=FOLDER [--alternate[=ROUNDS]] [Google Benchmark flags]
//
// FOLDER is a data-set folder (holding SIGHTING.DAT/.IX and PLACES.QLO). The
// sightings are copied once into two SQLite databases in a new folder under
// $TMPDIR (or /tmp): one with SQLite's defaults (WAL, synchronous=FULL) and
// one set up as for a desktop program (also exclusive locking, an 8 MB cache
// and a 256 MB memory map). Each row keeps the record's number as its rowid,
// with indexes on species, place and date. Every workload is asked of our
// listing and of both databases, which must give the same record numbers in
// the same order; the stores take turns within each round. The table at the
// end gives the median time of each and SQLite's faster time divided by ours.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/files/places_file.h"
#include "core/files/sighting_file.h"
#include "core/io/file_names.h"
#include "core/rules/place_helpers.h"
#include "core/rules/place_lists.h"
#include "core/rules/regions.h"
#include "engine/isam.h"
#include "reports/listing_selection.h"
#include "bench/reports/sqlite_bench_support.h"

namespace quillo::bench {
namespace {

namespace fs = std::filesystem;

// One workload: the criteria our listing is given and the query a developer
// would write for SQLite, with its parameters.
struct Workload {
  // Each workload is asked twice: of our listing through the selection, and of SQLite through the
  // query. The numbers bind in order from ?1, and the text, when given, binds at the next index.
  Workload(std::string workload_name, ListingSelection workload_selection, std::string query,
           std::vector<int64_t> numbers, std::string text = {})
      : name(std::move(workload_name)),
        selection(std::move(workload_selection)),
        sql(std::move(query)),
        parameters(std::move(numbers)),
        text_parameter(std::move(text)) {}
  std::string name;
  ListingSelection selection;
  std::string sql;
  std::vector<int64_t> parameters;
  std::string text_parameter;  // bound after the numbers, when not empty
};

// Statements come from the base class's Prepared, and the constructor's flag chooses the store. In
// main, false opens the plain "sqlite" store and true opens "sqlite_desktop".
class Database : public SqliteDatabase {
 public:
  using SqliteDatabase::SqliteDatabase;
  std::vector<int32_t> Query(const Workload& workload) {
    sqlite3_stmt* statement = Prepared(workload.sql);
    // A statement may be left mid-step by an earlier run, so it is reset first. Every binding is
    // then written again, so no value from the previous workload carries over.
    sqlite3_reset(statement);
    int k = 1;
    for (int64_t value : workload.parameters) sqlite3_bind_int64(statement, k++, value);
    // With no numbers the text lands at ?1, as in key_word_by_date. With four numbers it lands at
    // ?5, as in season_key_word_by_date. SQLITE_STATIC means SQLite does not copy the text, so the
    // workload's string must stay alive while the rows are stepped.
    if (!workload.text_parameter.empty())
      sqlite3_bind_text(statement, k, workload.text_parameter.c_str(), -1, SQLITE_STATIC);
    std::vector<int32_t> ids;
    // Column 0 is the id, which is the record number, so the result can be compared directly with
    // our listing's records.
    while (sqlite3_step(statement) == SQLITE_ROW)
      ids.push_back(static_cast<int32_t>(sqlite3_column_int64(statement, 0)));
    return ids;
  }
};

// The sighting file's live records into a new database file.
void CopySightings(SightingFile& file, const fs::path& db_file) {
  // An old file is removed first so that CREATE TABLE starts on an empty database.
  fs::remove(db_file);
  Database db(db_file, false);
  db.Exec(
      "CREATE TABLE sighting(id INTEGER PRIMARY KEY, species INTEGER, place INTEGER, "
      "date INTEGER, nation TEXT, regions INTEGER, comment TEXT, quantity INTEGER, "
      "note INTEGER)");
  // All inserts share one transaction, so the load makes a single commit rather than one per row.
  db.Exec("BEGIN");
  sqlite3_stmt* insert = db.Prepared("INSERT INTO sighting VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
  // Records 1 to FileLen-1 are walked by number. Those that fail to read or have a nonzero link
  // are skipped, so only live records become rows.
  const int32_t last = engine::FileLen(file.SightFile()) - 1;
  std::array<uint8_t, kSightingRecSize> bytes{};
  for (int32_t ref = 1; ref <= last; ++ref) {
    engine::GetRec(file.SightFile(), ref, bytes);
    const SightingRecType r = UnpackSighting(bytes.data());
    if (!engine::IsamOK || r.link != 0) continue;
    sqlite3_reset(insert);
    sqlite3_bind_int64(insert, 1, ref);
    sqlite3_bind_int(insert, 2, r.species);
    sqlite3_bind_int(insert, 3, r.place);
    sqlite3_bind_int(insert, 4, r.date);
    // The text uses SQLITE_TRANSIENT because r is rebuilt on every pass and its strings would not
    // outlive the insert.
    sqlite3_bind_text(insert, 5, r.nation.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 6, r.regions);
    sqlite3_bind_text(insert, 7, r.comment.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 8, r.quantity);
    sqlite3_bind_int(insert, 9, r.note_number);
    sqlite3_step(insert);
  }
  db.Exec("COMMIT");
  // The indexes are built after the rows are in, rather than kept up to date on each insert.
  // ANALYZE then gives the planner statistics for choosing among them.
  db.Exec("CREATE INDEX sighting_species ON sighting(species)");
  db.Exec("CREATE INDEX sighting_place ON sighting(place)");
  db.Exec("CREATE INDEX sighting_date ON sighting(date)");
  db.Exec("ANALYZE");
}

struct Context {
  AppState state;
  QuietUi ui;
  std::unique_ptr<SightingFile> file;
  std::unique_ptr<Database> sqlite, desktop;
  std::vector<Workload> workloads;
  // workload -> store -> seconds per run of each round
  RoundSeconds seconds;
};

Context* g_context = nullptr;

// The most common species, the busiest state and its places.
std::vector<Workload> MakeWorkloads(Context& c) {
  std::map<int, int> per_species, per_place;
  std::array<uint8_t, kSightingRecSize> bytes{};
  // The bounds start crossed, so the first record sets both. Years come from date / 10000 counted
  // from 1930. For example, date 650315 gives 1930 + 65 = 1995.
  int first_year = 2029, last_year = 1930;
  const int32_t last = engine::FileLen(c.file->SightFile()) - 1;
  for (int32_t ref = 1; ref <= last; ++ref) {
    engine::GetRec(c.file->SightFile(), ref, bytes);
    const SightingRecType r = UnpackSighting(bytes.data());
    if (r.link != 0) continue;
    ++per_species[r.species];
    ++per_place[r.place];
    first_year = std::min(first_year, 1930 + r.date / 10000);
    last_year = std::max(last_year, 1930 + r.date / 10000);
  }
  // max_element keeps the first of equal counts. Because std::map is ordered by key, a tie goes to
  // the lowest species or place number.
  auto most = [](const std::map<int, int>& counts) {
    return std::max_element(counts.begin(), counts.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
  };
  const int species = most(per_species);
  const int busiest_place = most(per_place);
  const PlaceChainType chain =
      MakePlaceChain(c.state.Places, FindPlace(c.state.Places, busiest_place));
  // The state is the one holding the busiest place. When chain[4] is zero, the busiest place's own
  // slot is used instead.
  const int state_slot = chain[4] ? chain[4] : FindPlace(c.state.Places, busiest_place);
  const int16_t state_place = c.state.Places[state_slot].place_number;
  // These places feed the SQL IN list, so both sides select the same set of places.
  const PlaceList state_places = PlaceListSort(c.state.Places, state_place);
  const int year = last_year;
  // The season covers at most the last ten years. For example, years 1995–2024 give a season from
  // 2015 to 2024.
  const int season_last = last_year, season_first = std::max(first_year, last_year - 9);
  std::printf("species %d (%d sightings); state %s with %zu places; years %d-%d\n", species,
              per_species[species], c.state.Places[state_slot].name.c_str(), state_places.size(),
              first_year, last_year);

  std::vector<Workload> list;
  {
    Workload w{"species_by_species",
               {},
               "SELECT id FROM sighting WHERE species = ?1 ORDER BY id",
               {species}};
    w.selection.sequence = kBySpecies;
    w.selection.criteria.species_set = true;
    w.selection.criteria.species = static_cast<int16_t>(species);
    list.push_back(w);
  }
  {
    // The ORDER BY includes id so that sightings on the same date come out in record order. The
    // check in main requires exactly that order.
    Workload w{"year_by_date",
               {},
               "SELECT id FROM sighting WHERE date BETWEEN ?1 AND ?2 ORDER BY date, id",
               {Code(year, 1, 1), Code(year, 12, 31)}};
    w.selection.sequence = kByDate;
    w.selection.criteria.date_set = true;
    w.selection.criteria.date_from = Code(year, 1, 1);
    w.selection.criteria.date_to = Code(year, 12, 31);
    list.push_back(w);
  }
  {
    Workload w{
        "state_by_place",
        {},
        "SELECT id FROM sighting WHERE place IN " + InList(state_places) + " ORDER BY place, id",
        {}};
    w.selection.sequence = kByPlace;
    w.selection.criteria.place_set = true;
    w.selection.criteria.place = state_place;
    list.push_back(w);
  }
  {
    // The SQL side tests the lowest bit of regions. The agreement check in main holds it to the
    // listing's special area with code 0.
    Workload w{"aba_area_by_species",
               {},
               "SELECT id FROM sighting WHERE regions & 1 ORDER BY species, id",
               {}};
    w.selection.sequence = kBySpecies;
    w.selection.criteria.place_set = w.selection.criteria.special_area = true;
    w.selection.criteria.area_code = 0;
    w.selection.criteria.place_name = "[ABA Area]";
    list.push_back(w);
  }
  const char* kWord = "SINGING";
  {
    // upper() makes the match ignore case, since the bound word is already upper case.
    Workload w{"key_word_by_date",
               {},
               "SELECT id FROM sighting WHERE instr(' ' || upper(comment) || ' ', ?1) > 0 "
               "ORDER BY date, id",
               {},
               kWord};
    w.selection.sequence = kByDate;
    w.selection.criteria.key_word_set = true;
    w.selection.criteria.key_word = kWord;
    list.push_back(w);
  }
  {
    // The Nov 1 – Feb 29 season wraps the new year. The first year counts from 1101, the last year
    // up to 229, and the years between count on either side. For example, with ?3=85 and ?4=94,
    // Dec 5 2015 (851205) passes the first branch.
    Workload w{"season_key_word_by_date",
               {},
               "SELECT id FROM sighting WHERE date BETWEEN ?1 AND ?2 AND "
               "((date / 10000 = ?3 AND date % 10000 >= 1101) OR "
               " (date / 10000 = ?4 AND date % 10000 <= 229) OR "
               " (date / 10000 > ?3 AND date / 10000 < ?4 AND "
               "  (date % 10000 >= 1101 OR date % 10000 <= 229))) AND "
               "instr(' ' || upper(comment) || ' ', ?5) > 0 ORDER BY date, id",
               {Code(season_first, 11, 1), Code(season_last, 2, 28), season_first - 1930,
                season_last - 1930},
               kWord};
    ListCritType& cr = w.selection.criteria;
    w.selection.sequence = kByDate;
    cr.date_set = cr.seasonal = cr.wraps = true;
    cr.date_from = Code(season_first, 11, 1);
    cr.date_to = Code(season_last, 2, 28);
    cr.start_year = season_first - 1930;
    cr.end_year = season_last - 1930;
    cr.start_month_day = 1101;
    cr.end_month_day = 229;
    cr.key_word_set = true;
    cr.key_word = kWord;
    list.push_back(w);
  }
  {
    // ROW_NUMBER over species ordered by date and id numbers each species' earliest sighting 1,
    // with ties broken by record number.
    Workload w{"first_sightings",
               {},
               "SELECT id FROM (SELECT id, species, ROW_NUMBER() OVER "
               "(PARTITION BY species ORDER BY date, id) AS n FROM sighting) "
               "WHERE n = 1 ORDER BY species",
               {}};
    w.selection.criteria.first = true;
    list.push_back(w);
  }
  {
    // Comments containing '/?' are dropped before numbering, so such a record is never counted as
    // a species' first. The date and place filters apply after numbering, so a species first seen
    // before the range or elsewhere is not listed.
    Workload w{"first_chrono_lifers",
               {},
               "SELECT id FROM (SELECT id, species, date, place, ROW_NUMBER() OVER "
               "(PARTITION BY species ORDER BY date, id) AS n FROM sighting "
               "WHERE instr(comment, '/?') = 0) "
               "WHERE n = 1 AND date BETWEEN ?1 AND ?2 AND place IN " +
                   InList(state_places) + " ORDER BY date, species",
               {Code(first_year + 2, 1, 1), Code(last_year, 12, 31)}};
    ListCritType& cr = w.selection.criteria;
    cr.first_chrono = true;
    cr.date_set = true;
    cr.date_from = Code(first_year + 2, 1, 1);
    cr.date_to = Code(last_year, 12, 31);
    cr.place_set = true;
    cr.place = state_place;
    list.push_back(w);
  }
  return list;
}

std::vector<int32_t> RunOurs(Context& c, const Workload& w) {
  ListingResult result;
  BuildListing(c.state, c.ui, *c.file, w.selection, result);
  return result.records;
}

// Rows are taken from the last iteration. DoNotOptimize keeps the result from being discarded. The
// round appears only in the registered name.
void Run(benchmark::State& run, const Workload* w, const std::string& store, int round) {
  Context& c = *g_context;
  size_t rows = 0;
  for (auto _ : run) {
    std::vector<int32_t> ids = store == "quillo"   ? RunOurs(c, *w)
                               : store == "sqlite" ? c.sqlite->Query(*w)
                                                   : c.desktop->Query(*w);
    rows = ids.size();
    benchmark::DoNotOptimize(ids.data());
  }
  run.counters["rows"] = static_cast<double>(rows);
  (void)round;
}

}  // namespace
}  // namespace quillo::bench

int main(int argc, char** argv) {
  using namespace quillo;
  using namespace quillo::bench;
  BenchArguments arguments = ParseBenchArguments(argc, argv);
  const std::string data_set = arguments.data_set;
  const int rounds = arguments.rounds;
  std::vector<char*>& rest = arguments.rest;
  // Without a data set the run exits with status 2 before any benchmark flag is read.
  if (data_set.empty()) {
    std::fprintf(stderr, "usage: listing_bench --data-set=FOLDER [--alternate[=ROUNDS]]\n");
    return 2;
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());

  Context context;
  g_context = &context;
  context.state.DataDir = data_set;
  // The places are read before the engine starts, from DataDir set just above.
  if (!LoadPlaces(context.state, context.ui)) {
    std::fprintf(stderr, "Cannot read the places of %s: %s\n", data_set.c_str(),
                 context.ui.last.c_str());
    return 1;
  }
  engine::IsamStart(0, 24);
  context.file = std::make_unique<SightingFile>(
      context.ui, (fs::path(data_set) / file_names::kSightings).string());
  if (!context.file->OpenSF()) {
    std::fprintf(stderr, "Cannot open the sighting file of %s\n", data_set.c_str());
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  // The process id in the folder name keeps concurrent runs from sharing databases.
  const fs::path folder =
      fs::path(tmp ? tmp : "/tmp") / ("listing_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  CopySightings(*context.file, folder / "sqlite.db");
  // The desktop store is a byte copy made after the load and ANALYZE, so both stores hold the same
  // rows, indexes and statistics.
  fs::copy_file(folder / "sqlite.db", folder / "desktop.db");
  context.sqlite = std::make_unique<Database>(folder / "sqlite.db", false);
  context.desktop = std::make_unique<Database>(folder / "desktop.db", true);
  context.workloads = MakeWorkloads(context);

  // The answers must agree, in order, before anything is timed.
  bool equal = true;
  // Every workload must give identical record numbers in identical order from all three stores.
  // One difference ends the run with status 1 before anything is registered.
  for (const Workload& w : context.workloads) {
    const std::vector<int32_t> ours = RunOurs(context, w);
    const std::vector<int32_t> theirs = context.sqlite->Query(w);
    const std::vector<int32_t> desktop = context.desktop->Query(w);
    std::printf("%-26s %8zu rows%s\n", w.name.c_str(), ours.size(),
                ours == theirs && ours == desktop ? "" : "  DIFFERENT from SQLite");
    equal = equal && ours == theirs && ours == desktop;
  }
  if (!equal) return 1;

  for (int round = 0; round < rounds; ++round) {
    for (const Workload& w : context.workloads) {
      std::vector<std::string> stores = {"quillo", "sqlite", "sqlite_desktop"};
      // Odd rounds reverse the order, so no store always runs first or last within a workload.
      if (round % 2) std::reverse(stores.begin(), stores.end());
      for (const std::string& store : stores) {
        // Each lambda keeps a pointer into context.workloads, so that vector must not change after
        // registration.
        benchmark::RegisterBenchmark(
            (w.name + "/" + store + "/" + std::to_string(round)).c_str(),
            [w = &w, store, round](benchmark::State& run) { Run(run, w, store, round); })
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  RoundCollector collector(context.seconds);
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\n%-26s %12s %12s %16s %10s\n", "workload", "quillo ms", "sqlite ms",
              "sqlite_desk ms", "sqlite/us");
  for (const Workload& w : context.workloads) {
    auto& s = context.seconds[w.name];
    // A benchmark filter can leave a workload with no times, and it is then left out of the table.
    if (s["quillo"].empty()) continue;  // left out by a filter
    const double ours = Median(s["quillo"]), plain = Median(s["sqlite"]),
                 desk = Median(s["sqlite_desktop"]);
    // The last column is the faster SQLite median divided by ours, so values above 1 mean ours is
    // faster. For example, 2 ms against 5 and 4 ms gives 2.00.
    std::printf("%-26s %12.3f %12.3f %16.3f %10.2f\n", w.name.c_str(), ours * 1e3, plain * 1e3,
                desk * 1e3, std::min(plain, desk) / ours);
  }
  // The databases are closed before their folder is removed. The sighting file is closed before
  // the engine stops.
  context.sqlite.reset();
  context.desktop.reset();
  context.file->CloseSF();
  engine::IsamStop();
  fs::remove_all(folder);
  return 0;
}
